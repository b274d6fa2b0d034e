#pragma once
// One contract for the windows of every backend: the same table of cases runs against
// the fake platform, Qt (with a display and without one) and Win32 (under Wine). Each
// test program links window_contract.cpp and defines makeContractBackend() for its
// backend: how it makes a window, how a user clicks there, and where it drew a control.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace orvane::contract {

// A rectangle in pixels, in the control's container.
struct PixelRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

class Backend {
public:
    virtual ~Backend() = default;

    // Creates the window from the layout and, where the backend can, shows it.
    virtual Outcome<std::unique_ptr<NativeWindow>> create(const WindowLayout& layout, WindowEventSink& events) = 0;
    // Whether a user can act on the window at all: no one can click a window that is
    // not shown anywhere (Qt without a display).
    virtual bool hasUser() const = 0;
    // The user's left click in the middle of the control. Returns once the window has
    // handled it, so that whatever it reports has been reported.
    virtual void click(NativeWindow& window, std::string_view control) = 0;
    // The user's choice of a drop-down list's item with the arrow keys, moving from the
    // chosen item to the given one. Returns once the window has handled every key.
    virtual void pick(NativeWindow& window, std::string_view control, int index) = 0;
    // Where the control is drawn; nothing when the backend draws nothing.
    virtual std::optional<PixelRect> place(NativeWindow& window, std::string_view control) = 0;
};

// Defined once by each test program.
std::unique_ptr<Backend> makeContractBackend();

}  // namespace orvane::contract
