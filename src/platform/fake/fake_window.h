#pragma once
// A rendered window of the fake platform: its controls hold their state as the real
// toolkits do (platform/control_state.h), and a test plays the user through click(),
// type(), moveOver(), press() and closeBox().

#include <string>
#include <string_view>
#include <vector>

#include "platform/control_state.h"
#include "platform/platform.h"

namespace orvane {

class FakePlatform;

class FakeWindow : public NativeWindow {
public:
    FakeWindow(FakePlatform& platform, const WindowLayout& layout, WindowEventSink& events, WindowHandle handle);
    ~FakeWindow() override;

    const WindowLayout& layout() const { return controls_.layout(); }
    bool isVisible() const { return visible_; }
    int timesShown() const { return timesShown_; }

    // The user, who can only do what the window lets them: a click on an enabled push
    // button, option button (selects it) or check box (toggles it) reaches the window's
    // reactions; on a disabled control, a label, a frame or a text box it does nothing.
    void click(std::string_view control);
    void type(std::string_view control, std::string_view text) { (void)controls_.type(control, text); }
    void moveOver(std::string_view control);  // "" is the background
    void press(std::string_view control, MouseButton button = MouseButton::Left);
    void closeBox();
    // The user choosing the list's item at the index (by the mouse or the arrow keys):
    // a change of an enabled list's choice reaches the window's reactions.
    void pick(std::string_view control, int index);

    // --- NativeWindow
    WindowHandle handle() const override { return handle_; }
    Status show() override;
    Status close() override;
    bool isOpen() const override { return open_; }
    std::string text(std::string_view control) const override { return controls_.text(control); }
    void setText(std::string_view control, std::string_view text) override { controls_.setText(control, text); }
    bool isEnabled(std::string_view control) const override { return controls_.isEnabled(control); }
    void setEnabled(std::string_view control, bool enabled) override { controls_.setEnabled(control, enabled); }
    bool isChecked(std::string_view control) const override { return controls_.isChecked(control); }
    void setChecked(std::string_view control, bool checked) override { controls_.setChecked(control, checked); }
    bool isUnderlined(std::string_view control) const override { return controls_.isUnderlined(control); }
    void setUnderlined(std::string_view control, bool underlined) override {
        controls_.setUnderlined(control, underlined);
    }
    std::vector<std::string> items(std::string_view control) const override { return controls_.items(control); }
    int chosenIndex(std::string_view control) const override { return controls_.chosenIndex(control); }
    void choose(std::string_view control, int index) override { controls_.choose(control, index); }

private:
    void report(WindowEventKind kind, std::string_view control, MouseButton button = MouseButton::Left);

    FakePlatform& platform_;
    WindowEventSink& events_;
    WindowHandle handle_;
    ControlStates controls_;
    bool open_ = true;
    bool visible_ = false;
    int timesShown_ = 0;
};

}  // namespace orvane
