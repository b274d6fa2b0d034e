#pragma once
// Runs a batch of programs over a platform's Processes, written once for every
// backend: as many at once as asked, each end told to the batch as it comes, their
// output passed on as if they had run one after another (the first one's as it comes,
// each later one's kept until every earlier one has ended, in memory up to a bound for
// the whole batch and beyond it in the backend's spill; after each one's output, a
// line of ours for each Japanese font it drew in a Latin one), and a stop of them all.
// When the batch still runs after a grace period, a progress display is asked to show
// itself; it may ask to stop them all.
//
// The grace period keeps short runs as cheap as starting the program directly: the
// display, and the toolkit behind it, come only into play when the run lasts.

#include <chrono>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/processes.h"

namespace orvane {

// Whoever shows the progress of a batch.
class ProgressDisplay {
public:
    enum class Showing { NotYet, Shown, Never };
    // The batch still runs after the grace period: asked until the display is shown
    // or cannot be (the batch then goes on, unshown). It may take its time to get
    // ready (NotYet), and is asked again a few tens of milliseconds later.
    virtual Showing show() = 0;
    // While shown, every few tens of milliseconds: the time so far and the programs
    // running. Lets the display react to the person; true when they asked to stop.
    virtual bool refresh(std::chrono::milliseconds elapsed, const std::vector<RunningProgram>& running) = 0;
    // The batch has ended.
    virtual void close() = 0;
    // What the batch waits for before its next program, each time that changes; ""
    // once the wait is over. Told whether the display is shown or not.
    virtual void waiting(const std::string& what) { (void)what; }
    // Asked while the batch waits: true when the person gave up the wait (only the
    // wait: the programs running go on).
    virtual bool waitGivenUp() { return false; }

protected:
    ~ProgressDisplay() = default;
};

struct ScheduleOptions {
    unsigned atOnce = 1;                       // at least 1
    ProgramWindow window = ProgramWindow::Shown;
    ProgressDisplay* display = nullptr;        // none: nothing is shown, only a stop signal stops
    std::chrono::milliseconds grace{500};      // before the display is asked to show
};

// Starts the batch's programs over `processes` as places come free and tells each end
// to the batch as it comes (a start that fails as its Failure). A stop (the display
// asked for it, or this program got a stop signal, whose number the exits then carry)
// ends every running program Cancelled, whatever it did then, and starts no further
// one. Returns once next() has nothing more and every program started has ended and
// its output has been passed on.
void runScheduled(ProgramBatch& batch, Processes& processes, const ScheduleOptions& options);

}  // namespace orvane
