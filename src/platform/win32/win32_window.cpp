#include "platform/win32/win32_window.h"

// clang-format off: windows.h must come first
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include <algorithm>
#include <string>
#include <vector>

#include "platform/control_state.h"
#include "platform/win32/win32_controls.h"
#include "platform/win32/win32_form.h"
#include "platform/win32/win32_text.h"

namespace orvane::win32 {

namespace {

int systemDpi() {
    const WindowDc screen(nullptr);
    const int dpi = GetDeviceCaps(screen.get(), LOGPIXELSY);
    return dpi > 0 ? dpi : 96;
}

}  // namespace

TwipRect Win32Window::absoluteRect(const ControlLayout& control) const {
    TwipRect rect = control.rect;
    for (const ControlLayout* container = layoutOf(control.container); container;
         container = layoutOf(container->container)) {
        rect.left += container->rect.left;
        rect.top += container->rect.top;
    }
    return rect;
}

const ControlLayout* Win32Window::layoutOf(std::string_view name) const {
    const auto row = rowNamed(layout_, name);
    return row ? &layout_.controls[*row] : nullptr;
}

RECT Win32Window::placeOf(const ControlLayout& control) const {
    const TwipRect rect = absoluteRect(control);
    const int left = pixels(rect.left);
    const int top = pixels(rect.top);
    return RECT{left, top, left + pixels(rect.width), top + pixels(rect.height)};
}

Win32Window::Control* Win32Window::find(std::string_view name) {
    for (Control& control : controls_)
        if (control.layout->name == name) return &control;
    return nullptr;
}

const Win32Window::Control* Win32Window::find(std::string_view name) const {
    for (const Control& control : controls_)
        if (control.layout->name == name) return &control;
    return nullptr;
}

Win32Window::Control* Win32Window::findById(int id) {
    for (Control& control : controls_)
        if (control.id == id) return &control;
    return nullptr;
}

Win32Window::Control* Win32Window::findByWindow(HWND window) {
    for (Control& control : controls_)
        if (control.window == window) return &control;
    return nullptr;
}

HWND Win32Window::windowOf(std::string_view name) const {
    if (name.empty()) return window_;
    const Control* control = find(name);
    return control ? control->window : nullptr;
}

// A name the layout does not have is a mistake in the program, as on every platform;
// a closed window's controls are gone, and what is asked of them does nothing.
Win32Window::Control* Win32Window::rendered(std::string_view name) {
    return find(controlRow(layout_, name).name);
}

const Win32Window::Control* Win32Window::rendered(std::string_view name) const {
    return find(controlRow(layout_, name).name);
}

HWND Win32Window::handleOf(std::string_view name) const {
    if (name.empty()) return window_;
    const Control* control = rendered(name);
    return control ? control->window : nullptr;
}

const FontPair& Win32Window::fontsFor(const FontSpec* wanted) {
    auto known = fonts_.find(wanted);
    if (known != fonts_.end()) return known->second;
    return fonts_.emplace(wanted, makeFonts(wanted, dpi_)).first->second;
}

Status Win32Window::create() {
    if (!registerWindowClass()) return Failure{"win32: RegisterClassExW failed"};
    dpi_ = systemDpi();

    // No WS_CLIPCHILDREN: a frame does not paint its inside, the window beneath it does.
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    DWORD exStyle = WS_EX_CONTROLPARENT;
    if (layout_.border == Border::FixedDialog) {
        style |= DS_MODALFRAME;
        exStyle |= WS_EX_DLGMODALFRAME;
    } else {
        style |= WS_BORDER;
    }
    RECT frame{0, 0, pixels(layout_.clientWidth), pixels(layout_.clientHeight)};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    int x = CW_USEDEFAULT;
    int y = CW_USEDEFAULT;
    if (layout_.fixedPosition) {
        // The client area's top-left corner lies at the given point of the screen.
        x = pixels(layout_.fixedPosition->left) + frame.left;
        y = pixels(layout_.fixedPosition->top) + frame.top;
    }
    // A window that is owned does not appear in the taskbar. A hidden owner keeps the
    // normal caption, which WS_EX_TOOLWINDOW would shrink.
    if (!layout_.showInTaskbar) {
        hiddenOwner_.reset(
            CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance(), nullptr));
        if (!hiddenOwner_) return Failure{"win32: cannot create the hidden owner window"};
    }
    HWND created = CreateWindowExW(exStyle, kWindowClass, toWideLossy(layout_.caption).c_str(), style, x, y,
                                   frame.right - frame.left, frame.bottom - frame.top, hiddenOwner_.get(), nullptr,
                                   instance(), this);
    if (!created) {
        window_ = nullptr;
        hiddenOwner_.reset();
        return Failure{"win32: CreateWindowExW failed (error " + std::to_string(GetLastError()) + ")"};
    }
    // The caption shows the small icon; Alt+Tab the large one. A dialog frame shows
    // an icon only when it is set on the window itself.
    SendMessageW(window_, WM_SETICON, ICON_BIG, GetClassLongPtrW(window_, GCLP_HICON));
    SendMessageW(window_, WM_SETICON, ICON_SMALL, GetClassLongPtrW(window_, GCLP_HICONSM));

    // Creation order is tab order (and the dialog keys follow it): frames and labels
    // first, frames before what they hold, then the controls that take the focus in
    // the order of their tab index.
    std::vector<const ControlLayout*> order;
    for (const ControlLayout& control : layout_.controls)
        if (control.kind == ControlKind::Frame) order.push_back(&control);
    for (const ControlLayout& control : layout_.controls)
        if (control.kind != ControlKind::Frame && control.tabIndex < 0) order.push_back(&control);
    std::vector<const ControlLayout*> focusable;
    for (const ControlLayout& control : layout_.controls)
        if (control.kind != ControlKind::Frame && control.tabIndex >= 0) focusable.push_back(&control);
    std::stable_sort(focusable.begin(), focusable.end(),
                     [](const ControlLayout* a, const ControlLayout* b) { return a->tabIndex < b->tabIndex; });
    order.insert(order.end(), focusable.begin(), focusable.end());

    controls_.reserve(order.size());
    for (const ControlLayout* control : order) {
        auto row = static_cast<int>(control - layout_.controls.data());
        Status made = createControl(*control, kFirstControlId + row);
        if (!made) {
            destroy();
            return made;
        }
    }
    for (const Control& control : controls_)
        if (control.layout->kind == ControlKind::OptionButton)
            updateOptionTabStops(controls_, control.layout->container);
    // Enter presses this one when no push button has the focus.
    if (const Control* button = find(layout_.defaultButton))
        SendMessageW(window_, DM_SETDEFID, static_cast<WPARAM>(button->id), 0);
    return succeeded();
}

Status Win32Window::createControl(const ControlLayout& control, int id) {
    const RECT place = placeOf(control);
    HWND window = createNativeControl(control, place, window_, id, control.name == layout_.defaultButton,
                                      fontsFor(control.font).plain.get());
    if (!window)
        return Failure{"win32: cannot create control " + std::string(control.name) + " (error " +
                       std::to_string(GetLastError()) + ")"};
    controls_.push_back(Control{&control, window, id, false, control.items.empty() ? -1 : 0});
    // Pointer moves and presses on controls that take the mouse themselves.
    if (control.kind != ControlKind::Label && control.kind != ControlKind::Frame)
        SetWindowSubclass(window, controlProcedure, 1, reinterpret_cast<DWORD_PTR>(this));
    return succeeded();
}

void Win32Window::destroy() {
    if (!window_ || destroying_) return;
    destroying_ = true;
    HWND window = window_;
    DestroyWindow(window);  // WM_NCDESTROY clears window_
    hiddenOwner_.reset();
    destroying_ = false;
}

Status Win32Window::show() {
    if (!window_) return Failure{"win32: the window is closed"};
    bool first = !IsWindowVisible(window_);
    ShowWindow(window_, IsIconic(window_) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(window_);
    if (first) {
        // Through the dialog manager, which then keeps this focus while the window is
        // inactive and draws the default button by it.
        HWND focus = windowOf(layout_.initialFocus);
        if (focus && focus != window_) SendMessageW(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(focus), TRUE);
    }
    return succeeded();
}

std::string Win32Window::text(std::string_view control) const {
    HWND window = handleOf(control);
    if (!window) return {};
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return toUtf8(text);
}

void Win32Window::setText(std::string_view name, std::string_view text) {
    HWND window = handleOf(name);
    if (!window) return;
    SetWindowTextW(window, toWideLossy(text).c_str());
    if (name.empty()) return;  // the caption
    if (const Control* control = rendered(name); control && control->layout->autoSize)
        fitLabelToText(control->window, control->layout->align, placeOf(*control->layout));
}

bool Win32Window::isEnabled(std::string_view control) const {
    HWND window = handleOf(control);
    return window && IsWindowEnabled(window);
}

void Win32Window::setEnabled(std::string_view control, bool enabled) {
    if (HWND window = handleOf(control)) EnableWindow(window, enabled);
}

bool Win32Window::isChecked(std::string_view name) const {
    const Control* control = rendered(name);
    return control && SendMessageW(control->window, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Win32Window::setChecked(std::string_view name, bool checked) {
    Control* control = rendered(name);
    if (!control) return;
    if (checked && control->layout->kind == ControlKind::OptionButton) {
        selectOption(controls_, *control);
        return;
    }
    SendMessageW(control->window, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    if (control->layout->kind == ControlKind::OptionButton) updateOptionTabStops(controls_, control->layout->container);
}

bool Win32Window::isUnderlined(std::string_view name) const {
    const Control* control = rendered(name);
    return control && control->underlined;
}

void Win32Window::setUnderlined(std::string_view name, bool underlined) {
    Control* control = rendered(name);
    if (!control || control->underlined == underlined) return;
    control->underlined = underlined;
    // Underlining is a font of its own: switch the label to it.
    const FontPair& fonts = fontsFor(control->layout->font);
    SendMessageW(control->window, WM_SETFONT,
                 reinterpret_cast<WPARAM>(underlined ? fonts.underlined.get() : fonts.plain.get()), TRUE);
    InvalidateRect(control->window, nullptr, TRUE);
}

std::vector<std::string> Win32Window::items(std::string_view name) const {
    const Control* control = rendered(name);
    if (!control || control->layout->kind != ControlKind::DropDownList) return {};
    std::vector<std::string> shown;
    const auto count = static_cast<int>(SendMessageW(control->window, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        const auto length = SendMessageW(control->window, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
        std::wstring item(static_cast<size_t>(std::max<LRESULT>(length, 0)) + 1, L'\0');
        SendMessageW(control->window, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item.data()));
        item.resize(static_cast<size_t>(std::max<LRESULT>(length, 0)));
        shown.push_back(toUtf8(item));
    }
    return shown;
}

int Win32Window::chosenIndex(std::string_view name) const {
    const Control* control = rendered(name);
    if (!control || control->layout->kind != ControlKind::DropDownList) return -1;
    const auto chosen = SendMessageW(control->window, CB_GETCURSEL, 0, 0);
    return chosen == CB_ERR ? -1 : static_cast<int>(chosen);
}

// CB_SETCURSEL sends no CBN_SELCHANGE: the program's choice is reported to no one.
// An index out of range chooses none, as Windows documents CB_SETCURSEL; Wine keeps
// the old choice for an index past the last, so it is asked for none outright.
void Win32Window::choose(std::string_view name, int index) {
    Control* control = rendered(name);
    if (!control || control->layout->kind != ControlKind::DropDownList) return;
    const auto count = static_cast<int>(SendMessageW(control->window, CB_GETCOUNT, 0, 0));
    const int chosen = index >= 0 && index < count ? index : -1;
    SendMessageW(control->window, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
    control->chosen = chosenIndex(name);
}

Outcome<std::unique_ptr<NativeWindow>> createWin32Window(const WindowLayout& layout, WindowEventSink& events) {
    auto window = std::make_unique<Win32Window>(layout, events);
    Status created = window->create();
    if (!created) return created.failure();
    return std::unique_ptr<NativeWindow>(std::move(window));
}

}  // namespace orvane::win32
