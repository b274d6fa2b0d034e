// LinuxPlatform::runPrograms: Ghostscript supervised, and the core's progress sink told
// when a display can show its window.

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>

#include "platform/linux/linux_platform.h"
#include "platform/linux/toolkit_module.h"
#include "platform/linux/supervised_programs.h"
#include "platform/program_scheduler.h"

namespace orvane {

namespace {

// Ghostscript still running this long after the first start gets the progress window;
// a shorter batch never loads the toolkit for it.
constexpr std::chrono::milliseconds kProgressGrace{500};

// The progress sink over the toolkit, for one batch: shown once the toolkit's libraries,
// loaded beside the watch, are there and it starts on the display; the toolkit's
// events flow between the looks, so that the window reacts to the person.
class SinkOnDisplay final : public ProgressDisplay {
public:
    SinkOnDisplay(LinuxPlatform& platform, ProgressSink& sink) : platform_(platform), sink_(sink) {}

    Showing show() override {
        if (!loaded_) loaded_ = platform_.preloadToolkit();
        if (!*loaded_) return Showing::NotYet;
        if (!platform_.startGui()) return Showing::Never;
        return sink_.showNow() ? Showing::Shown : Showing::Never;
    }

    bool refresh(std::chrono::milliseconds elapsed, const std::vector<RunningProgram>& running) override {
        sink_.progressed(elapsed, running);
        platform_.processWindowEvents();
        return sink_.stopRequested();
    }

    void close() override {
        sink_.ended();
        platform_.processWindowEvents();
    }

    // The window shows it once it is there; without a display nobody sees it.
    void waiting(const std::string& what) override { sink_.waiting(what); }

private:
    LinuxPlatform& platform_;
    ProgressSink& sink_;
    std::shared_ptr<const std::atomic<bool>> loaded_;  // the toolkit's libraries are mapped
};

// Without a display: nothing to show, but a wait for another conversion of the same
// PDF is said once on standard error, so that a run from a terminal that seems to do
// nothing says why.
class WaitOnTerminal final : public ProgressDisplay {
public:
    explicit WaitOnTerminal(Processes& processes) : processes_(processes) {}
    Showing show() override { return Showing::Never; }
    bool refresh(std::chrono::milliseconds, const std::vector<RunningProgram>&) override { return false; }
    void close() override {}
    void waiting(const std::string& what) override {
        if (what.empty()) return;
        std::string line = "orvane: " + what + "\n";
        std::replace(line.begin(), line.end() - 1, '\n', ' ');
        processes_.passOn(1, line);
    }

private:
    Processes& processes_;
};

}  // namespace

unsigned LinuxPlatform::processorCount() const {
    cpu_set_t usable;
    CPU_ZERO(&usable);
    if (::sched_getaffinity(0, sizeof usable, &usable) != 0) return 1;
    return static_cast<unsigned>(std::max(CPU_COUNT(&usable), 1));
}

void LinuxPlatform::runPrograms(ProgramBatch& batch, unsigned atOnce, ProgressSink& progress) {
    // What this program printed so far comes before what the programs print.
    std::fflush(nullptr);
    // Without a display nothing can be shown; the output is read all the same, for
    // what it says about Japanese fonts.
    SupervisedPrograms processes([this] { return temporaryFolder(); });
    if (!displayNamed()) {
        WaitOnTerminal terminal(processes);
        return runScheduled(batch, processes, {.atOnce = atOnce, .display = &terminal});
    }
    SinkOnDisplay display(*this, progress);
    runScheduled(batch, processes, {.atOnce = atOnce, .display = &display, .grace = kProgressGrace});
}

}  // namespace orvane
