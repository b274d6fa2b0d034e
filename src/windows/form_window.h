#pragma once
// A window of the program as its reactions see it: the native window made from the
// window's layout, with its controls addressed through the window's enum of them, so
// that a control the window does not have does not compile. The enum lists the
// layout's rows in their order (each table checks its length against the enum; the
// layout test checks that each enumerator names its own row).
//
// The seam itself addresses controls by their layout names; the names come from the
// table here, never from a literal in a reaction.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace orvane {

template <class Control>
class FormWindow {
public:
    FormWindow(Platform& platform, const WindowLayout& layout) : platform_(platform), layout_(layout) {}
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    // Creates the window hidden when none is open; true when it did, and the caller
    // then loads it. Events go to the sink until it closes.
    Outcome<bool> create(WindowEventSink& events) {
        if (isOpen()) return false;
        // A closed window is never reused; its object is released here rather than
        // inside its own event, where it may still be on the call stack.
        window_.reset();
        auto created = platform_.createWindow(layout_, events);
        if (!created) return created.failure();
        window_ = std::move(created).value();
        return true;
    }
    bool isOpen() const { return window_ && window_->isOpen(); }
    // Closing a window that is not open does nothing.
    Status close() { return isOpen() ? window_->close() : succeeded(); }

    // Only while the window exists (after create).
    Status show() { return window_->show(); }
    WindowHandle handle() const { return window_->handle(); }
    void setCaption(std::string_view text) { window_->setText({}, text); }

    std::string text(Control control) const { return window_->text(name(control)); }
    void setText(Control control, std::string_view text) { window_->setText(name(control), text); }
    bool isEnabled(Control control) const { return window_->isEnabled(name(control)); }
    void setEnabled(Control control, bool enabled) { window_->setEnabled(name(control), enabled); }
    bool isChecked(Control control) const { return window_->isChecked(name(control)); }
    void setChecked(Control control, bool checked) { window_->setChecked(name(control), checked); }
    void setUnderlined(Control control, bool underlined) { window_->setUnderlined(name(control), underlined); }
    int chosenIndex(Control control) const { return window_->chosenIndex(name(control)); }
    void choose(Control control, int index) { window_->choose(name(control), index); }

    // The control an event concerns; nothing when it concerns the window's own
    // background or the window as a whole (its close box).
    std::optional<Control> controlOf(const WindowEvent& event) const {
        if (const auto row = rowNamed(layout_, event.control)) return static_cast<Control>(*row);
        return std::nullopt;
    }

private:
    std::string_view name(Control control) const { return layout_.controls[static_cast<std::size_t>(control)].name; }

    Platform& platform_;
    const WindowLayout& layout_;
    std::unique_ptr<NativeWindow> window_;
};

}  // namespace orvane
