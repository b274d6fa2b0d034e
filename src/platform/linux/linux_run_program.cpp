// LinuxPlatform::runPrograms: Ghostscript supervised, and the core's progress sink told
// when a display can show its window, which its own display process shows.

#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

#include "platform/linux/linux_platform.h"
#include "platform/linux/display_process.h"
#include "platform/linux/toolkit_module.h"
#include "platform/linux/supervised_programs.h"
#include "platform/program_scheduler.h"

namespace orvane {

namespace {

// Ghostscript still running this long after the first start gets the progress window;
// a shorter batch starts no display process for it.
constexpr std::chrono::milliseconds kProgressGrace{500};
// A display process whose toolkit has not started on the display by then (a display
// that does not answer) shows nothing; the batch goes on without a window.
constexpr std::chrono::seconds kDisplayStartPatience{10};

// The progress sink's window, shown by a display process of its own (display_process.h)
// so that this process, which runs Ghostscript, outlives its display. The display gone
// while the window shows is a hang-up, as a terminal gone is: SIGHUP to ourselves, whose
// catch stops every Ghostscript, puts the previous PDFs back and ends the run with 129.
// A program started to ignore SIGHUP (nohup) goes on without a window.
class SinkInDisplayProcess final : public ProgressDisplay {
public:
    SinkInDisplayProcess(LinuxPlatform& platform, ProgressSink& sink) : platform_(platform), sink_(sink) {}

    Showing show() override {
        if (!display_) {
            display_.emplace(platform_.executablePath());
            startedAt_ = std::chrono::steady_clock::now();
        }
        switch (display_->look()) {
            case DisplayProcess::State::Starting:
                return std::chrono::steady_clock::now() - startedAt_ < kDisplayStartPatience ? Showing::NotYet
                                                                                             : Showing::Never;
            case DisplayProcess::State::Gone:
            case DisplayProcess::State::Lost: return Showing::Never;
            case DisplayProcess::State::Ready: break;
        }
        platform_.makeWindowsIn(&*display_);
        const bool shown = sink_.showNow();
        platform_.makeWindowsIn(nullptr);
        return shown ? Showing::Shown : Showing::Never;
    }

    bool refresh(std::chrono::milliseconds elapsed, const std::vector<RunningProgram>& running) override {
        sink_.progressed(elapsed, running);
        if (display_->look() == DisplayProcess::State::Lost && !hungUp_) {
            hungUp_ = true;
            ::kill(::getpid(), SIGHUP);
        }
        return sink_.stopRequested();
    }

    void close() override {
        sink_.ended();
        (void)display_->look();
    }

    // The window shows it once it is there; without a display nobody sees it.
    void waiting(const std::string& what) override { sink_.waiting(what); }

private:
    LinuxPlatform& platform_;
    ProgressSink& sink_;
    std::optional<DisplayProcess> display_;  // started once the grace is over
    std::chrono::steady_clock::time_point startedAt_{};
    bool hungUp_ = false;
};

// Without a display process (a process that embeds the platform, not the program):
// the progress sink over this process's toolkit, for one batch: shown once the
// toolkit's libraries, loaded beside the watch, are there and it starts on the display;
// the toolkit's events flow between the looks, so that the window reacts to the person.
// A display gone then ends this process as the toolkit decides.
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
    if (progressApart_) {
        SinkInDisplayProcess display(*this, progress);
        return runScheduled(batch, processes, {.atOnce = atOnce, .display = &display, .grace = kProgressGrace});
    }
    SinkOnDisplay display(*this, progress);
    runScheduled(batch, processes, {.atOnce = atOnce, .display = &display, .grace = kProgressGrace});
}

}  // namespace orvane
