#pragma once
// Ghostscript runs, supervised: several programs of a batch at once, each in a process
// group of its own. Their standard output and error pass through this process to
// ours as if they had run one after another: the first one's as it comes, each later
// one's kept until every earlier one has ended; after each one's output, a line of
// ours for each Japanese font it drew in a Latin one. The latest lines of each are kept;
// when the batch still runs after a grace period, a progress display is asked to show
// itself, and it may ask to stop them all (a terminate signal to each process group,
// and a kill two seconds later if anything of it is still there).
//
// The grace period keeps short runs as cheap as starting the program directly: the
// display, and the toolkit behind it, come only into play when the run lasts.

#include <chrono>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace orvane {

// Whoever shows the progress of a supervised batch.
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

protected:
    ~ProgressDisplay() = default;
};

// Starts the batch's programs from their argument vectors (see posix_process.h), at
// most `atOnce` at a time, and waits for their ends, telling each to the batch as it
// comes. A stop (the display asked for it, or this program got a stop signal, whose
// number the exits then carry: stop_signals.h) ends every running program Cancelled,
// whatever it did then, and starts no further one. `display` may be null: nothing is
// shown, and only a stop signal stops the programs.
void runSupervised(ProgramBatch& batch, unsigned atOnce, ProgressDisplay* display, std::chrono::milliseconds grace);

}  // namespace orvane
