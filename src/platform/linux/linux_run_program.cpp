// LinuxPlatform::runProgram: Ghostscript watched, and the core's progress sink told
// when a display can show its window.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>

#include "platform/linux/linux_platform.h"
#include "platform/linux/toolkit_module.h"
#include "platform/linux/watched_program.h"
#include "platform/system_text.h"

namespace orvane {

namespace {

// Ghostscript still running this long after its start gets the progress window; a
// shorter run never loads the toolkit for it.
constexpr std::chrono::milliseconds kProgressGrace{500};

// The progress sink over the toolkit, for one run: shown once the toolkit's libraries,
// loaded beside the watch, are there and it starts on the display; the toolkit's
// events flow between the looks, so that the window reacts to the person.
class SinkOnDisplay final : public ProgressDisplay {
public:
    SinkOnDisplay(LinuxPlatform& platform, const ProgramCall& call, ProgressSink& sink)
        : platform_(platform), call_(call), sink_(sink) {}

    Showing show() override {
        if (!loaded_) loaded_ = platform_.preloadToolkit();
        if (!*loaded_) return Showing::NotYet;
        if (!platform_.startGui()) return Showing::Never;
        return sink_.showNow(call_) ? Showing::Shown : Showing::Never;
    }

    bool refresh(std::chrono::milliseconds elapsed, const std::vector<std::string>& lines) override {
        sink_.progressed(elapsed, lines);
        platform_.processWindowEvents();
        return sink_.stopRequested();
    }

    void close() override {
        sink_.ended();
        platform_.processWindowEvents();
    }

private:
    LinuxPlatform& platform_;
    const ProgramCall& call_;
    ProgressSink& sink_;
    std::shared_ptr<const std::atomic<bool>> loaded_;  // the toolkit's libraries are mapped
};

}  // namespace

Outcome<ProgramExit> LinuxPlatform::runProgram(const ProgramCall& call, ProgressSink& progress) {
    if (auto checked = refuseNul("start a program", call.argv); !checked) return checked.failure();
    // What this program printed so far comes before what the child prints.
    std::fflush(nullptr);

    // A program the platform found by its path is started from there; otherwise
    // argv[0] is looked up on the search path.
    std::vector<std::string> argv = call.argv;
    if (!call.program.empty() && !argv.empty()) argv.front() = call.program;
    // Without a display nothing can be shown: the program writes straight to our
    // output, as if started alone.
    if (!displayNamed()) return runUnwatched(argv);
    SinkOnDisplay display(*this, call, progress);
    return runWatched(argv, display, kProgressGrace);
}

}  // namespace orvane
