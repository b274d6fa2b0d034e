#pragma once
// What the Linux platform asks of the GUI toolkit, with no toolkit type in sight.
//
// Qt 6 Widgets and everything it loads (ICU among others) cost the program more at
// start than it adds to a conversion otherwise, and a conversion without a completion
// action never needs it. So the Qt side lives in a module of its own beside the
// program, which LinuxPlatform loads on the first operation that needs it, through
// the one factory function declared at the end.

#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace orvane {

class GuiToolkit {
public:
    virtual ~GuiToolkit() = default;

    // Starts the toolkit when it is not running yet and a display can be reached;
    // true when it runs afterwards. The operations marked "running" are only called
    // after this has returned true.
    virtual bool start() = 0;

    // Running: the desktop opens a link (mailto:, http:, https:) or a local file or
    // folder by its absolute path; handed over, not waited for.
    virtual void openLink(const std::string& url) = 0;
    virtual void openFile(const std::string& absolutePath) = 0;

    // The freedesktop trash; needs no display.
    enum class TrashMove {
        Moved,
        NotMoved,          // the file stays where it is (it is not there, say)
        TrashUnavailable,  // the account's trash cannot be made or written
    };
    virtual TrashMove moveToTrash(const std::string& path) = 0;

    // Running: the name of the Qt platform in use ("xcb", "wayland", "offscreen", ...);
    // it decides which clipboard keeper serves the session.
    virtual std::string platformName() const = 0;

    // The dialogs below close by themselves (the folder chooser as if cancelled) once
    // `closeWhenReadable` (-1: none) can be read: the stop signals' pipe, so that a
    // signal that comes while one is open ends the run instead of waiting for the person.

    // Running: OK only, no icon; blocks until closed. An owner (0: none) is blocked meanwhile.
    virtual void messageBox(const std::string& caption, const std::string& text, WindowHandle owner,
                            int closeWhenReadable) = 0;

    // Running: the modal folder chooser, owned by owner (0: none), showing startFolder
    // when it is a folder. The chosen folder, or nothing on cancel.
    virtual std::optional<std::string> chooseFolder(WindowHandle owner, const std::string& title,
                                                    const std::string& startFolder, int closeWhenReadable) = 0;

    // Without a running toolkit the window exists as data only, with handle 0.
    virtual Outcome<std::unique_ptr<NativeWindow>> createWindow(const WindowLayout& layout,
                                                                WindowEventSink& events) = 0;
    // Delivers window events until no window is open; 0 at once when none is shown.
    virtual int runEventLoop() = 0;
    // Delivers the window events waiting now, and returns (while the program waits
    // for something else, such as Ghostscript).
    virtual void processEvents() = 0;
};

// Raised whenever GuiToolkit changes, so that a module left over from another build
// refuses to serve rather than call through a different table.
inline constexpr int kGuiToolkitInterface = 5;

// The module's one exported function. Returns a new toolkit, owned by the caller, or
// nullptr when the caller was built for another interface.
using CreateGuiToolkit = GuiToolkit* (*)(int interfaceVersion);
inline constexpr char kCreateGuiToolkitName[] = "orvane_create_gui_toolkit";

}  // namespace orvane

extern "C" orvane::GuiToolkit* orvane_create_gui_toolkit(int interfaceVersion);
