#pragma once
// The progress window in a process of its own. A display can go away at any moment
// (the X server or the Wayland compositor ends, `ssh -X` drops, xkill), and Qt then
// ends the process that held the connection as it decides: exit(1) on X11, _exit(1)
// on Wayland, where no exit hook of ours would run. The program that runs Ghostscript
// must live through that to stop Ghostscript and put the previous PDFs back; so, while
// Ghostscript runs, it holds no display connection: the window is shown by this
// program started again as its display process, which renders the core's window
// layout with the Qt module and is told what changes through a pipe; what the person
// does comes back through another. Its end, or a broken pipe, is the display gone.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace orvane {

class LinuxPlatform;

// The word that makes the program its own display process (it is the only argument).
inline constexpr std::string_view kDisplayProcessArgument = "--orvane-display-process";

// The parent's side: one display process, started when made, and its windows.
class DisplayProcess {
public:
    enum class State {
        Starting,  // started; its toolkit not yet running on the display
        Ready,     // its toolkit runs: windows can be made
        Gone,      // it ended (or could not start) before it was ready: no display to use
        Lost,      // it ended, or its pipes broke, once ready: the display went away
    };

    explicit DisplayProcess(const std::string& program);
    // Asks it to end (its input closes) and collects it, killed if it takes too long.
    ~DisplayProcess();
    DisplayProcess(const DisplayProcess&) = delete;
    DisplayProcess& operator=(const DisplayProcess&) = delete;

    // Reads what it said since the last look, delivers the window events among it to
    // the windows' sinks, and tells where it stands now.
    State look();

    // Ready: a window rendered there from its layout, hidden; its events reach `events`
    // through look(). The window outlives this object as an inert one.
    std::unique_ptr<NativeWindow> createWindow(const WindowLayout& layout, WindowEventSink& events);

    struct Channel;

private:
    std::shared_ptr<Channel> channel_;
};

// The child's side: runs as the display process until its input ends, rendering the
// windows the parent asks for. `layoutNamed` gives the layout the program knows by
// that name (nullptr: none). Returns the exit status; ends at once (through the
// toolkit) when the display goes away.
using LayoutNamed = std::function<const WindowLayout*(std::string_view name)>;
int serveAsDisplayProcess(LinuxPlatform& platform, const LayoutNamed& layoutNamed);

}  // namespace orvane
