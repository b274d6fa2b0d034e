/*
 * Plays a test's user on one fake window. Clicks and picks go through the window's control states,
 * and only those the states accept are reported to the event sink. Pointer moves, presses and the
 * close box are always reported. show() and close() are first recorded with the platform, which
 * may fail them.
 */
#include "platform/fake/fake_window.h"

#include <algorithm>

#include "platform/fake/fake_platform.h"

namespace orvane {

FakeWindow::FakeWindow(FakePlatform& platform, const WindowLayout& layout, WindowEventSink& events,
                       WindowHandle handle)
    : platform_(platform), events_(events), handle_(handle), controls_(layout) {}

// Takes this window out of the platform's list of windows.
FakeWindow::~FakeWindow() { std::erase(platform_.windows_, this); }

void FakeWindow::report(WindowEventKind kind, std::string_view control, MouseButton button) {
    events_.onWindowEvent({kind, control, button});
}

void FakeWindow::click(std::string_view control) {
    // Reported only when the control states accept the click.
    if (controls_.click(control)) report(WindowEventKind::Click, control);
}

void FakeWindow::moveOver(std::string_view control) {
    if (!control.empty()) (void)controlRow(layout(), control);  // a control the window has
    report(WindowEventKind::MouseMove, control);
}

void FakeWindow::press(std::string_view control, MouseButton button) {
    if (!control.empty()) (void)controlRow(layout(), control);
    report(WindowEventKind::MouseDown, control, button);
}

void FakeWindow::pick(std::string_view control, int index) {
    // Reported only when the user's pick is accepted by the control states.
    if (controls_.userChoice(control, index)) report(WindowEventKind::ChoiceChanged, control);
}

void FakeWindow::closeBox() { report(WindowEventKind::CloseRequested, {}); }

Status FakeWindow::show() {
    // When the platform fails the recorded call, the window stays hidden and timesShown() is not
    // counted.
    if (platform_.record("showWindow", {std::string(layout().name)})) return platform_.failure("showWindow");
    visible_ = true;
    ++timesShown_;
    return succeeded();
}

Status FakeWindow::close() {
    if (platform_.record("closeWindow", {std::string(layout().name)})) return platform_.failure("closeWindow");
    // A closed window is also hidden, but the object lives on until it is destroyed.
    open_ = false;
    visible_ = false;
    return succeeded();
}

}  // namespace orvane
