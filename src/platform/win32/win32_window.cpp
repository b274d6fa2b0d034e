#include "platform/win32/win32_window.h"

// clang-format off: windows.h must come first
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/win32/win32_controls.h"
#include "platform/win32/win32_dialog.h"
#include "platform/win32/win32_fonts.h"
#include "platform/win32/win32_resource.h"
#include "platform/win32/win32_text.h"

namespace orvane::win32 {

namespace {

constexpr wchar_t kWindowClass[] = L"OrvaneWindow";

int openWindows = 0;

HINSTANCE instance() { return GetModuleHandleW(nullptr); }

int systemDpi() {
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

// --- the window ----------------------------------------------------------------

class Win32Window;

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK controlProcedure(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data);

bool registerClass() {
    static bool registered = false;
    if (registered) return true;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProcedure;
    // A dialog class of the program's own: its messages end in DefDlgProcW, which needs
    // these bytes, and so the system's dialog manager runs the keys of the window.
    windowClass.cbWndExtra = DLGWINDOWEXTRA;
    windowClass.hInstance = instance();
    windowClass.hIcon = static_cast<HICON>(LoadImageW(instance(), MAKEINTRESOURCEW(ORVANE_ICON), IMAGE_ICON,
                                                      GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance(), MAKEINTRESOURCEW(ORVANE_ICON), IMAGE_ICON,
                                                        GetSystemMetrics(SM_CXSMICON),
                                                        GetSystemMetrics(SM_CYSMICON), 0));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    registered = RegisterClassExW(&windowClass) != 0;
    return registered;
}

MouseButton buttonOf(UINT message) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: return MouseButton::Left;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK: return MouseButton::Right;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK: return MouseButton::Middle;
        default: return MouseButton::Other;
    }
}

bool isButtonDown(UINT message) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_XBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
        case WM_XBUTTONDBLCLK: return true;
        default: return false;
    }
}

class Win32Window final : public NativeWindow {
public:
    Win32Window(const WindowLayout& layout, WindowEventSink& events) : layout_(layout), events_(events) {}
    ~Win32Window() override {
        destroy();
        for (auto& [wanted, fonts] : fonts_) {
            DeleteObject(fonts.plain);
            DeleteObject(fonts.underlined);
        }
    }
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    Status create();

    WindowHandle handle() const override { return reinterpret_cast<WindowHandle>(window_); }
    Status show() override;
    Status close() override {
        destroy();
        return succeeded();
    }
    bool isOpen() const override { return window_ != nullptr; }

    std::string text(std::string_view control) const override;
    void setText(std::string_view control, std::string_view text) override;
    bool isEnabled(std::string_view control) const override;
    void setEnabled(std::string_view control, bool enabled) override;
    bool isChecked(std::string_view control) const override;
    void setChecked(std::string_view control, bool checked) override;
    bool isUnderlined(std::string_view control) const override;
    void setUnderlined(std::string_view control, bool underlined) override;

    // Messages arrive before CreateWindowExW returns: the handle is taken from the first.
    // Counted open from here; WM_NCDESTROY, which also follows a failed creation, counts it closed.
    void attach(HWND window) {
        window_ = window;
        ++openWindows;
    }
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handleControl(HWND control, UINT message, WPARAM wParam, LPARAM lParam);
    // Arrow keys on an option button move the selection within its group.
    bool handleArrowKey(const MSG& message) { return moveInOptionGroup(controls_, message); }

private:
    using Control = RenderedControl;

    void destroy();
    int pixels(int twips) const { return MulDiv(twips, dpi_, 1440); }
    TwipRect absoluteRect(const ControlLayout& control) const;
    const ControlLayout* layoutOf(std::string_view name) const;
    Control* find(std::string_view name);
    const Control* find(std::string_view name) const;
    Control* findById(int id);
    Control* findByWindow(HWND window);
    HWND windowOf(std::string_view name) const;
    const FontPair& fontsFor(const FontSpec* wanted);
    Status createControl(const ControlLayout& control, int id);
    std::string_view controlAt(POINT point) const;
    void emit(WindowEventKind kind, std::string_view control, MouseButton button = MouseButton::Left);
    void onCommand(int id, int code);
    HBRUSH colourStatic(HDC dc, HWND control);

    WindowLayout layout_;
    WindowEventSink& events_;
    HWND window_ = nullptr;
    HWND hiddenOwner_ = nullptr;
    int dpi_ = 96;
    std::vector<Control> controls_;
    std::map<const FontSpec*, FontPair> fonts_;
    bool destroying_ = false;
};

Win32Window* windowFrom(HWND window) {
    return reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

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
    if (name.empty()) return nullptr;
    for (const ControlLayout& control : layout_.controls)
        if (control.name == name) return &control;
    return nullptr;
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

const FontPair& Win32Window::fontsFor(const FontSpec* wanted) {
    auto known = fonts_.find(wanted);
    if (known != fonts_.end()) return known->second;
    return fonts_.emplace(wanted, makeFonts(wanted, dpi_)).first->second;
}

Status Win32Window::create() {
    if (!registerClass()) return Failure{"win32: RegisterClassExW failed"};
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
        hiddenOwner_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance(), nullptr);
        if (!hiddenOwner_) return Failure{"win32: cannot create the hidden owner window"};
    }
    HWND created = CreateWindowExW(exStyle, kWindowClass, toWideLossy(layout_.caption).c_str(), style, x, y,
                                   frame.right - frame.left, frame.bottom - frame.top, hiddenOwner_, nullptr,
                                   instance(), this);
    if (!created) {
        window_ = nullptr;
        if (hiddenOwner_) DestroyWindow(hiddenOwner_);
        hiddenOwner_ = nullptr;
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
    const TwipRect rect = absoluteRect(control);
    const int left = pixels(rect.left);
    const int top = pixels(rect.top);
    const RECT place{left, top, left + pixels(rect.width), top + pixels(rect.height)};
    HWND window = createNativeControl(control, place, window_, id, control.name == layout_.defaultButton,
                                      fontsFor(control.font).plain);
    if (!window)
        return Failure{"win32: cannot create control " + std::string(control.name) + " (error " +
                       std::to_string(GetLastError()) + ")"};
    controls_.push_back(Control{&control, window, id, false});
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
    if (hiddenOwner_) DestroyWindow(hiddenOwner_);
    hiddenOwner_ = nullptr;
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
    HWND window = windowOf(control);
    if (!window) return {};
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return toUtf8(text);
}

void Win32Window::setText(std::string_view name, std::string_view text) {
    HWND window = windowOf(name);
    if (!window) return;
    SetWindowTextW(window, toWideLossy(text).c_str());
    if (Control* control = find(name); control && control->layout->autoSize) fitLabelToText(control->window);
}

bool Win32Window::isEnabled(std::string_view control) const {
    HWND window = windowOf(control);
    return window && IsWindowEnabled(window);
}

void Win32Window::setEnabled(std::string_view control, bool enabled) {
    if (HWND window = windowOf(control)) EnableWindow(window, enabled);
}

bool Win32Window::isChecked(std::string_view name) const {
    const Control* control = find(name);
    return control && SendMessageW(control->window, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Win32Window::setChecked(std::string_view name, bool checked) {
    Control* control = find(name);
    if (!control) return;
    if (checked && control->layout->kind == ControlKind::OptionButton) {
        selectOption(controls_, *control);
        return;
    }
    SendMessageW(control->window, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    if (control->layout->kind == ControlKind::OptionButton) updateOptionTabStops(controls_, control->layout->container);
}

bool Win32Window::isUnderlined(std::string_view name) const {
    const Control* control = find(name);
    return control && control->underlined;
}

void Win32Window::setUnderlined(std::string_view name, bool underlined) {
    Control* control = find(name);
    if (!control || control->underlined == underlined) return;
    control->underlined = underlined;
    // Underlining is a font of its own: switch the label to it.
    const FontPair& fonts = fontsFor(control->layout->font);
    SendMessageW(control->window, WM_SETFONT,
                 reinterpret_cast<WPARAM>(underlined ? fonts.underlined : fonts.plain), TRUE);
    InvalidateRect(control->window, nullptr, TRUE);
}

std::string_view Win32Window::controlAt(POINT point) const {
    // Controls inside a frame lie on top of it: a frame counts only where nothing else is.
    std::string_view frame;
    for (const Control& control : controls_) {
        if (!IsWindowVisible(control.window)) continue;
        RECT rect;
        GetWindowRect(control.window, &rect);
        MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&rect), 2);
        if (!PtInRect(&rect, point)) continue;
        if (control.layout->kind != ControlKind::Frame) return control.layout->name;
        frame = control.layout->name;
    }
    return frame;
}

void Win32Window::emit(WindowEventKind kind, std::string_view control, MouseButton button) {
    // The sink may close or even delete this window: nothing here touches it afterwards.
    events_.onWindowEvent(WindowEvent{kind, control, button});
}

void Win32Window::onCommand(int id, int code) {
    if (code != BN_CLICKED) return;
    std::string_view target;
    if (id == IDCANCEL) {
        target = layout_.cancelButton;  // Esc
    } else if (id == IDOK) {
        target = layout_.defaultButton;  // Enter, with no push button focused
    } else if (Control* control = findById(id)) {
        if (control->layout->kind == ControlKind::OptionButton) selectOption(controls_, *control);
        if (control->layout->kind == ControlKind::TextBox || control->layout->kind == ControlKind::Label ||
            control->layout->kind == ControlKind::Frame)
            return;
        target = control->layout->name;
    }
    if (target.empty()) return;
    HWND button = windowOf(target);
    if (!button || !IsWindowEnabled(button)) return;
    emit(WindowEventKind::Click, target);
}

HBRUSH Win32Window::colourStatic(HDC dc, HWND window) {
    Control* control = findByWindow(window);
    if (!control || !control->layout->textColour) return nullptr;
    const Rgb& colour = *control->layout->textColour;
    SetTextColor(dc, RGB(colour.red, colour.green, colour.blue));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return GetSysColorBrush(COLOR_BTNFACE);
}

LRESULT Win32Window::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            onCommand(LOWORD(wParam), HIWORD(wParam));
            return 0;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            if (HBRUSH brush = colourStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)))
                return reinterpret_cast<LRESULT>(brush);
            break;
        case WM_MOUSEMOVE: {
            POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            emit(WindowEventKind::MouseMove, controlAt(point));
            return 0;
        }
        case WM_CLOSE:
            emit(WindowEventKind::CloseRequested, "");
            return 0;
        case WM_NCDESTROY: {
            HWND self = window_;
            window_ = nullptr;
            controls_.clear();
            --openWindows;
            return DefDlgProcW(self, message, wParam, lParam);
        }
        default:
            if (isButtonDown(message)) {
                POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
                emit(WindowEventKind::MouseDown, controlAt(point), buttonOf(message));
                return 0;
            }
            break;
    }
    return DefDlgProcW(window_, message, wParam, lParam);
}

LRESULT Win32Window::handleControl(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(window, controlProcedure, 1);
        return DefSubclassProc(window, message, wParam, lParam);
    }
    // The control does its own work first; the event comes after, since the sink may
    // close the window.
    LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    if (message == WM_SETFOCUS) {
        defaultFollowsFocus(controls_, window, windowOf(layout_.defaultButton));
        return result;
    }
    if (message == WM_MOUSEMOVE || isButtonDown(message)) {
        Control* control = findByWindow(window);
        if (control) {
            std::string_view name = control->layout->name;
            if (message == WM_MOUSEMOVE)
                emit(WindowEventKind::MouseMove, name);
            else
                emit(WindowEventKind::MouseDown, name, buttonOf(message));
        }
    }
    return result;
}

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        static_cast<Win32Window*>(create->lpCreateParams)->attach(window);
    }
    Win32Window* owner = windowFrom(window);
    if (!owner) return DefDlgProcW(window, message, wParam, lParam);
    // From WM_NCDESTROY on the window no longer reaches its object.
    if (message == WM_NCDESTROY) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    return owner->onMessage(message, wParam, lParam);
}

LRESULT CALLBACK controlProcedure(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                  DWORD_PTR data) {
    return reinterpret_cast<Win32Window*>(data)->handleControl(control, message, wParam, lParam);
}

bool isOurWindow(HWND window) {
    wchar_t name[64] = {};
    return window && GetClassNameW(window, name, 64) && std::wstring_view(name) == kWindowClass;
}

}  // namespace

Outcome<std::unique_ptr<NativeWindow>> createWin32Window(const WindowLayout& layout, WindowEventSink& events) {
    auto window = std::make_unique<Win32Window>(layout, events);
    Status created = window->create();
    if (!created) return created.failure();
    return std::unique_ptr<NativeWindow>(std::move(window));
}

int runWin32EventLoop() {
    MSG message;
    while (openWindows > 0) {
        BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) return static_cast<int>(message.wParam);
        if (got == -1) return 1;
        HWND root = message.hwnd ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
        if (isOurWindow(root)) {
            Win32Window* window = windowFrom(root);
            if (window && window->handleArrowKey(message)) continue;
            // Tab, Enter, Esc and the arrows, as in a dialog.
            if (IsDialogMessageW(root, &message)) continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

}  // namespace orvane::win32
