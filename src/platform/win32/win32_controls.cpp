#include "platform/win32/win32_controls.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/control_state.h"
#include "platform/win32/win32_handle.h"
#include "platform/win32/win32_text.h"

namespace orvane::win32 {

namespace {

struct NativeKind {
    const wchar_t* className = L"BUTTON";
    DWORD style = 0;
    DWORD exStyle = 0;
};

// Each control is a group of its own for the dialog keys; option buttons are grouped
// by their frame instead (moveInOptionGroup), so that the controls between them in
// the tab order do not break the group.
NativeKind nativeKindOf(const ControlLayout& control, bool isDefaultButton) {
    switch (control.kind) {
        case ControlKind::Label:
            // No SS_NOTIFY: the label lets the pointer through to the window, which
            // tells by position which label it is over.
            return {L"STATIC",
                    DWORD(SS_NOPREFIX) | (control.align == TextAlign::Centre ? SS_CENTER : SS_LEFTNOWORDWRAP)};
        case ControlKind::Frame: return {L"BUTTON", BS_GROUPBOX};
        case ControlKind::OptionButton: return {L"BUTTON", BS_AUTORADIOBUTTON | BS_MULTILINE | WS_GROUP};
        case ControlKind::CheckBox: return {L"BUTTON", BS_AUTOCHECKBOX | BS_MULTILINE | WS_GROUP | WS_TABSTOP};
        case ControlKind::TextBox:
            return {L"EDIT", ES_AUTOHSCROLL | ES_LEFT | WS_GROUP | WS_TABSTOP, WS_EX_CLIENTEDGE};
        case ControlKind::PushButton:
            return {L"BUTTON", DWORD(isDefaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_GROUP | WS_TABSTOP};
        case ControlKind::DropDownList:
            return {L"COMBOBOX", DWORD(CBS_DROPDOWNLIST) | WS_VSCROLL | WS_GROUP | WS_TABSTOP};
    }
    return {};
}

}  // namespace

HWND createNativeControl(const ControlLayout& control, const RECT& place, HWND parent, int id, bool isDefaultButton,
                         HFONT font) {
    const NativeKind kind = nativeKindOf(control, isDefaultButton);
    DWORD style = WS_CHILD | WS_VISIBLE | kind.style;
    if (!control.enabled) style |= WS_DISABLED;
    HWND window = CreateWindowExW(kind.exStyle, kind.className, toWideLossy(control.caption).c_str(), style,
                                  place.left, place.top, place.right - place.left, place.bottom - place.top, parent,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                                  nullptr);
    if (!window) return nullptr;
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if ((control.kind == ControlKind::OptionButton || control.kind == ControlKind::CheckBox) && control.checked)
        SendMessageW(window, BM_SETCHECK, BST_CHECKED, 0);
    if (control.kind == ControlKind::Label && control.autoSize) fitLabelToText(window, control.align, place);
    if (control.kind == ControlKind::DropDownList) fillList(window, control, place);
    return window;
}

// A drop-down list's window height is its open list's too: the closed list as the
// table gives it, and below it room for every item, so that none hides behind a
// scroll bar. The first item is chosen.
void fillList(HWND list, const ControlLayout& control, const RECT& place) {
    for (std::string_view item : control.items)
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(toWideLossy(item).c_str()));
    const auto itemHeight = static_cast<int>(SendMessageW(list, CB_GETITEMHEIGHT, 0, 0));
    const int closed = place.bottom - place.top;
    const int open = static_cast<int>(control.items.size()) * std::max(itemHeight, 1) + 4 * GetSystemMetrics(SM_CYBORDER);
    SetWindowPos(list, nullptr, 0, 0, place.right - place.left, closed + open,
                 SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    if (!control.items.empty()) SendMessageW(list, CB_SETCURSEL, 0, 0);
}

namespace {

// The size of one line of text in the label's font.
RECT measuredInFontOf(HWND label, const std::wstring& text) {
    const WindowDc dc(label);
    HGDIOBJ previous = SelectObject(dc.get(), reinterpret_cast<HGDIOBJ>(SendMessageW(label, WM_GETFONT, 0, 0)));
    RECT measured{0, 0, 0, 0};
    DrawTextW(dc.get(), text.c_str(), -1, &measured, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc.get(), previous);
    return measured;
}

}  // namespace

void fitLabelToText(HWND label, TextAlign align, const RECT& table) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(label)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(label, text.data(), static_cast<int>(text.size()))));
    const RECT measured = measuredInFontOf(label, text.empty() ? L" " : text);
    const int width = text.empty() ? 0 : measured.right;
    SetWindowPos(label, nullptr, anchoredLeft(align, table.left, table.right - table.left, width), table.top, width,
                 measured.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace orvane::win32
