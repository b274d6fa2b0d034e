// The driver's eyes and hands on the running program: its windows found and read from
// outside (message boxes, the folder dialog, the Wine trash question), and real input
// through the system's queue.
#include "driver.h"

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

namespace driver {

namespace {

// EnumChildWindows walks every descendant, not only direct children; the vector travels through
// the LPARAM as a pointer, which stays valid because the enumeration finishes before the call
// returns.
std::vector<HWND> children(HWND parent) {
    std::vector<HWND> found;
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM list) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}


// GetDlgItem finds a child by control id, so an IDYES button is what marks the recycle
// confirmation apart from a plain message box.
bool hasChildWithId(HWND window, int id) { return GetDlgItem(window, id) != nullptr; }

// Message boxes and the folder dialog share the #32770 class; only the folder dialog holds a tree
// view, so one SysTreeView32 anywhere beneath the window is enough to tell them apart.
bool isFolderDialog(HWND window) {
    for (HWND child : children(window))
        if (className(child) == L"SysTreeView32") return true;
    return false;
}

}  // namespace

// --- windows

std::vector<HWND> topLevelWindows(DWORD processId, const wchar_t* wantedClass, bool visibleOnly) {
    // The lambda must stay captureless to convert to the callback pointer EnumWindows takes, so
    // the filter and the result list reach it through the LPARAM.
    struct Query {
        DWORD processId;
        const wchar_t* wantedClass;
        bool visibleOnly;
        std::vector<HWND> found;
    } query{processId, wantedClass, visibleOnly, {}};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto& q = *reinterpret_cast<Query*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner != q.processId) return TRUE;
            if (q.visibleOnly && !IsWindowVisible(window)) return TRUE;
            if (q.wantedClass && className(window) != q.wantedClass) return TRUE;
            q.found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&query));
    return query.found;
}

HWND waitForWindow(DWORD processId, const wchar_t* wantedClass, const std::wstring& caption,
                   std::chrono::milliseconds limit) {
    HWND found = nullptr;
    eventually(
        [&] {
            // When several windows match, the last one in EnumWindows order is kept; found stays
            // null when none matched.
            for (HWND window : topLevelWindows(processId, wantedClass))
                if (windowText(window) == caption) found = window;
            return found != nullptr;
        },
        limit);
    return found;
}

std::wstring windowText(HWND window) {
    // WM_GETTEXT crosses processes; GetWindowText would not read another program's
    // controls. With a time limit, since a program blocked in a wait answers nothing.
    DWORD_PTR length = 0;
    // A timeout or a hung window yields "", which waitForMessageBox treats as a box not ready yet
    // and polls again.
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return {};
    // One extra character for the terminating null WM_GETTEXT writes; got excludes it, so resize
    // trims it off. Example: length 5 gives a buffer of 6, got is 5, the result has 5 characters.
    // Text that grew between the two messages is cut to the buffer.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    DWORD_PTR got = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(text.data()),
                             SMTO_ABORTIFHUNG, 5000, &got))
        return {};
    text.resize(static_cast<size_t>(got));
    return text;
}

std::wstring className(HWND window) {
    // A failed GetClassNameW leaves the zeroed buffer, so the name is "" and matches no wanted
    // class.
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

std::optional<MessageBoxView> waitForMessageBox(DWORD processId, std::chrono::milliseconds limit) {
    std::optional<MessageBoxView> view;
    eventually(
        [&] {
            for (HWND window : topLevelWindows(processId, L"#32770")) {
                // Dialogs with a Yes button are the recycle confirmation and tree-view dialogs are
                // the folder dialog; both are left to their own waits.
                if (hasChildWithId(window, IDYES) || isFolderDialog(window)) continue;
                // A box still being built has no caption or buttons yet; under load the
                // driver can see it in that state. It is read once it is shown.
                if (!IsWindowVisible(window)) continue;
                MessageBoxView box;
                box.window = window;
                box.caption = utf8(windowText(window));
                for (HWND child : children(window)) {
                    std::wstring kind = className(child);
                    // The style tells an icon Static (SS_ICON) from a text Static; both share the
                    // class name.
                    LONG style = GetWindowLongW(child, GWL_STYLE);
                    if (kind == L"Button") {
                        box.buttons.push_back(utf8(windowText(child)));
                    } else if (kind == L"Static") {
                        if ((style & SS_TYPEMASK) == SS_ICON) {
                            if (IsWindowVisible(child) && SendMessageW(child, STM_GETICON, 0, 0)) box.hasIcon = true;
                        } else if (std::wstring text = windowText(child); !text.empty()) {
                            // When several text Statics hold text, the last one seen becomes the
                            // box's text.
                            box.text = utf8(text);
                        }
                    }
                }
                // A box whose caption or buttons read back empty is not taken; the next poll tries
                // again.
                if (box.caption.empty() || box.buttons.empty()) continue;
                view = box;
                return true;
            }
            return false;
        },
        limit);
    return view;
}

void pressOk(const MessageBoxView& box) {
    // A posted WM_COMMAND with IDOK and BN_CLICKED is what the dialog gets from a click on OK;
    // posting avoids waiting on the other process. The wait after it keeps the next
    // waitForMessageBox from finding this same box again.
    PostMessageW(box.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box.window, IDOK)));
    eventually([&] { return !IsWindow(box.window) || !IsWindowVisible(box.window); });
}

bool answerRecycleConfirmation(DWORD processId, bool yes, std::chrono::milliseconds limit) {
    HWND confirmation = nullptr;
    eventually(
        [&] {
            for (HWND window : topLevelWindows(processId, L"#32770"))
                if (hasChildWithId(window, IDYES)) confirmation = window;
            return confirmation != nullptr;
        },
        limit);
    // False when no Yes/No dialog appeared before the limit.
    if (!confirmation) return false;
    int answer = yes ? IDYES : IDNO;
    PostMessageW(confirmation, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(confirmation, answer)));
    eventually([&] { return !IsWindow(confirmation) || !IsWindowVisible(confirmation); });
    return true;
}

HWND waitForFolderDialog(DWORD processId, std::chrono::milliseconds limit) {
    HWND dialog = nullptr;
    eventually(
        [&] {
            for (HWND window : topLevelWindows(processId, L"#32770"))
                if (isFolderDialog(window)) dialog = window;
            return dialog != nullptr;
        },
        limit);
    return dialog;
}

void answerFolderDialog(HWND dialog, bool ok) {
    int answer = ok ? IDOK : IDCANCEL;
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, answer)));
    eventually([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); });
}

std::wstring selectedFolderName(HWND dialog) {
    HWND tree = nullptr;
    for (HWND child : children(dialog))
        if (className(child) == L"SysTreeView32") tree = child;
    if (!tree) return {};
    // TVGN_CARET asks for the selected item; null when nothing is selected.
    auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    if (!item) return {};
    // The item's text lives in the dialog's process: the request and its buffer go there.
    DWORD processId = 0;
    GetWindowThreadProcessId(tree, &processId);
    // TVM_GETITEMW fills a structure and a text buffer through pointers, which must point into the
    // tree's own process: one block there holds the TVITEMW followed by the text, and pszText
    // points just past the structure.
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (!process) return {};
    constexpr int kChars = 520;
    // With 520 characters, the block is the structure plus 1040 bytes of text.
    SIZE_T size = sizeof(TVITEMW) + kChars * sizeof(wchar_t);
    auto* remote = static_cast<char*>(VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE));
    std::wstring name;
    if (remote) {
        TVITEMW request{};
        request.mask = TVIF_TEXT;
        request.hItem = item;
        request.pszText = reinterpret_cast<wchar_t*>(remote + sizeof(TVITEMW));
        request.cchTextMax = kChars;
        wchar_t text[kChars] = {};
        if (WriteProcessMemory(process, remote, &request, sizeof request, nullptr) &&
            SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(remote)) &&
            ReadProcessMemory(process, remote + sizeof(TVITEMW), text, sizeof text, nullptr)) {
            // Ensures termination even when the item text filled the whole buffer.
            text[kChars - 1] = L'\0';
            name = text;
        }
        // The remote block is released whether or not the request succeeded.
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    }
    CloseHandle(process);
    return name;
}

// --- input

void moveMouseTo(POINT screen) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    // Absolute input is scaled to 0..65535 across the primary screen; dividing by width minus one
    // maps the last pixel to 65535. Example: on a 1024-pixel-wide screen x 1023 gives 65535 and x
    // 512 gives 32800.
    input.mi.dx = MulDiv(screen.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = MulDiv(screen.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof input);
    // The system has the pointer there once it reports it there; what the window does
    // about it, the caller waits for.
    eventually(
        [&] {
            POINT now{};
            // Polls for up to 5 s until the system reports the pointer at exactly the target
            // pixel.
            return GetCursorPos(&now) && now.x == screen.x && now.y == screen.y;
        },
        std::chrono::seconds(5));
}

void moveMouseOver(HWND control) {
    RECT rect;
    GetWindowRect(control, &rect);
    // The centre of the control's rectangle in screen coordinates.
    moveMouseTo(POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
}

void click(HWND control, DWORD downFlag, DWORD upFlag) {
    moveMouseOver(control);
    INPUT input[2]{};
    input[0].type = input[1].type = INPUT_MOUSE;
    // Down and up go in one SendInput call, so no other input is queued between them; neither
    // carries a position, so the click lands where moveMouseOver left the pointer.
    input[0].mi.dwFlags = downFlag;
    input[1].mi.dwFlags = upFlag;
    // X-button events need mouseData to say which X button; it is set only when the down flag is
    // MOUSEEVENTF_XDOWN.
    if (downFlag == MOUSEEVENTF_XDOWN) input[0].mi.mouseData = input[1].mi.mouseData = XBUTTON1;
    SendInput(2, input, sizeof(INPUT));
}

void pressKey(WORD virtualKey) {
    INPUT input[2]{};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = virtualKey;
    // Down then up for the same virtual key, given by key code only with no scan code.
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
}

void bringToFront(HWND window) {
    SetForegroundWindow(window);
    // SetForegroundWindow may be refused; the wait gives it up to 5 s to take effect and does not
    // retry.
    eventually([&] { return GetForegroundWindow() == window; }, std::chrono::seconds(5));
}

HWND focusOf(DWORD threadId) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    // Null when the call fails or the thread has no focused window.
    if (!GetGUIThreadInfo(threadId, &info)) return nullptr;
    return info.hwndFocus;
}

}  // namespace driver
