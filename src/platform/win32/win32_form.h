#pragma once
// The Win32 window behind a NativeWindow, shared by the two files that make it: the
// window with its controls (win32_window.cpp) and its messages turned into window
// events (win32_window_events.cpp). Private to the Win32 backend.

// clang-format off: windows.h must come first
#include <windows.h>
// clang-format on

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/win32/win32_dialog.h"
#include "platform/win32/win32_fonts.h"
#include "platform/win32/win32_handle.h"

namespace orvane::win32 {

inline constexpr wchar_t kWindowClass[] = L"OrvaneWindow";

inline HINSTANCE instance() { return GetModuleHandleW(nullptr); }

// The program's own window class, registered on first use; false when it cannot be.
bool registerWindowClass();
LRESULT CALLBACK controlProcedure(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                  DWORD_PTR data);

class Win32Window final : public NativeWindow {
public:
    Win32Window(const WindowLayout& layout, WindowEventSink& events) : layout_(layout), events_(events) {}
    // The fonts (members) go after the window and its controls that use them.
    ~Win32Window() override { destroy(); }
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
    std::vector<std::string> items(std::string_view control) const override;
    int chosenIndex(std::string_view control) const override;
    void choose(std::string_view control, int index) override;

    // Messages arrive before CreateWindowExW returns: the handle is taken from the first.
    // Counted open from here; WM_NCDESTROY, which also follows a failed creation, counts it closed.
    void attach(HWND window);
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
    // The rendered control of a name the layout has, nullptr once the window is
    // closed; throws std::out_of_range for a name the layout does not have.
    Control* rendered(std::string_view name);
    const Control* rendered(std::string_view name) const;
    Control* find(std::string_view name);
    const Control* find(std::string_view name) const;
    Control* findById(int id);
    Control* findByWindow(HWND window);
    HWND windowOf(std::string_view name) const;
    // The native window of a control the layout has, or of the window itself for "";
    // nullptr once the window is closed. Throws for a name the layout does not have.
    HWND handleOf(std::string_view name) const;
    // Where the row stands in the window's client area, in pixels.
    RECT placeOf(const ControlLayout& control) const;
    const FontPair& fontsFor(const FontSpec* wanted);
    Status createControl(const ControlLayout& control, int id);
    std::string_view controlAt(POINT point) const;
    void emit(WindowEventKind kind, std::string_view control, MouseButton button = MouseButton::Left);
    void onCommand(int id, int code);
    void onListChoice(Control& list);
    HBRUSH colourStatic(HDC dc, HWND control);

    WindowLayout layout_;
    WindowEventSink& events_;
    // Not an owner: the window's own WM_NCDESTROY clears it, however it was destroyed;
    // its controls are its children and go with it.
    HWND window_ = nullptr;
    UniqueWindow hiddenOwner_;
    int dpi_ = 96;
    std::vector<Control> controls_;
    std::map<const FontSpec*, FontPair> fonts_;
    bool destroying_ = false;
};

// The window object of one of our windows; nullptr from WM_NCDESTROY on.
Win32Window* windowFrom(HWND window);

}  // namespace orvane::win32
