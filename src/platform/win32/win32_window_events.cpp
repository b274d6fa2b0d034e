/*
 * Drives the Win32 windows built from a layout. windowProcedure sends each window's messages to
 * its Win32Window, and controlProcedure sends each subclassed control's messages to handleControl;
 * both turn clicks, list choices, mouse moves, presses and close requests into WindowEvent values
 * for the sink. A window's object is tied to its handle at WM_NCCREATE through GWLP_USERDATA and
 * untied at WM_NCDESTROY, and openWindows counts the windows between the two. runWin32EventLoop
 * pumps messages while that count is above zero, offering each key first to the window's arrow
 * handling and then to the dialog manager.
 */
#include "platform/win32/win32_window.h"

// clang-format off: windows.h must come first
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include <string>

#include "platform/win32/win32_form.h"
#include "platform/win32/win32_resource.h"

namespace orvane::win32 {

namespace {

// Raised in attach and lowered at WM_NCDESTROY, so the event loop ends once the last window is
// destroyed.
int openWindows = 0;

// Presses and double clicks of a button map alike; the X buttons and any other message give Other.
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

// Double clicks count as presses, so a second click that arrives as a double-click message still
// reports MouseDown.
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

// Only windows of the program's own class get the arrow and dialog key handling; a null handle or
// a failed lookup gives false.
bool isOurWindow(HWND window) {
    wchar_t name[64] = {};
    return window && GetClassNameW(window, name, 64) && std::wstring_view(name) == kWindowClass;
}

}  // namespace

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Registers once per process; a failed registration leaves the flag false, so the next call tries
// again.
bool registerWindowClass() {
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
    // A system colour index plus one stands for that colour's brush in a window class.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    registered = RegisterClassExW(&windowClass) != 0;
    return registered;
}

// Null before WM_NCCREATE stores the object and after WM_NCDESTROY clears it.
Win32Window* windowFrom(HWND window) {
    return reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void Win32Window::attach(HWND window) {
    window_ = window;
    ++openWindows;
}

// The screen rectangle is mapped into client coordinates to match the point. Example: with a check
// box inside a frame under the point, the frame's name is only remembered, and the check box's
// name is returned whatever their order in the table; nothing under the point gives "", the
// background.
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

// The user's choice in a drop-down list (the mouse, or the arrow keys on the closed
// or the open list): reported when it changed the choice.
void Win32Window::onListChoice(Control& list) {
    // list.chosen holds the index last reported, so a notification that leaves the choice as it
    // was sends no event.
    const int chosen = chosenIndex(list.layout->name);
    if (chosen == list.chosen) return;
    list.chosen = chosen;
    emit(WindowEventKind::ChoiceChanged, list.layout->name);
}

// Drop-down lists take only CBN_SELCHANGE. For buttons, IDOK and IDCANCEL are turned into the
// default and cancel buttons' names, and a Click goes out only when that button exists and is
// enabled, so Enter with a disabled default button does nothing.
void Win32Window::onCommand(int id, int code) {
    if (Control* control = findById(id); control && control->layout->kind == ControlKind::DropDownList) {
        if (code == CBN_SELCHANGE) onListChoice(*control);
        return;
    }
    if (code != BN_CLICKED) return;
    std::string_view target;
    if (id == IDCANCEL) {
        target = layout_.cancelButton;  // Esc
    } else if (id == IDOK) {
        target = layout_.defaultButton;  // Enter, with no push button focused
    } else if (Control* control = findById(id)) {
        // The group is updated before the event, so the sink already sees the new selection.
        if (control->layout->kind == ControlKind::OptionButton) selectOption(controls_, *control);
        // These kinds can send a notification with BN_CLICKED's value, but none of them is
        // reported as a click.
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
    // Null lets the default painting handle controls without a text colour; coloured ones get the
    // button-face background that matches the class brush.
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
            // The casts to short keep coordinates left of or above the client area negative
            // instead of large.
            POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            emit(WindowEventKind::MouseMove, controlAt(point));
            return 0;
        }
        case WM_CLOSE:
            emit(WindowEventKind::CloseRequested, "");
            return 0;
        case WM_NCDESTROY: {
            // The handle is kept locally because window_ and the controls are cleared before the
            // final default processing.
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
        // The subclass id 1 must match the one the control was subclassed with.
        RemoveWindowSubclass(window, controlProcedure, 1);
        return DefSubclassProc(window, message, wParam, lParam);
    }
    // The control does its own work first; the event comes after, since the sink may
    // close the window.
    LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    if (message == WM_SETFOCUS) {
        // Runs after the control has taken the focus, so the default button is chosen from the
        // control now focused.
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
        // lpCreateParams carries the Win32Window, stored before anything else so that windowFrom
        // finds it for every later message.
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        static_cast<Win32Window*>(create->lpCreateParams)->attach(window);
    }
    Win32Window* owner = windowFrom(window);
    // Messages that come before WM_NCCREATE, such as WM_GETMINMAXINFO, reach no object.
    if (!owner) return DefDlgProcW(window, message, wParam, lParam);
    // From WM_NCDESTROY on the window no longer reaches its object.
    if (message == WM_NCDESTROY) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    return owner->onMessage(message, wParam, lParam);
}

LRESULT CALLBACK controlProcedure(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                  DWORD_PTR data) {
    // data is the Win32Window given when the control was subclassed.
    return reinterpret_cast<Win32Window*>(data)->handleControl(control, message, wParam, lParam);
}



int runWin32EventLoop() {
    MSG message;
    while (openWindows > 0) {
        BOOL got = GetMessageW(&message, nullptr, 0, 0);
        // WM_QUIT ends the loop with its exit code; a GetMessageW failure gives 1.
        if (got == 0) return static_cast<int>(message.wParam);
        if (got == -1) return 1;
        // Keys go to a focused control, so the top-level ancestor is what the dialog handling
        // needs.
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
