#pragma once
// A program run that can be watched: its standard output and error pass through this
// process to ours, unchanged, while the latest lines are kept; when it is still
// running after a grace period, a progress display is asked to show itself, and it
// may ask to stop the program (a terminate signal to its process group, and a kill
// two seconds later if anything of it is still there).
//
// The grace period keeps short runs as cheap as starting the program directly: the
// display, and the toolkit behind it, come only into play when the run lasts.

#include <chrono>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace orvane {

// Whoever shows the progress of a watched run.
class ProgressDisplay {
public:
    enum class Showing { NotYet, Shown, Never };
    // The program still runs after the grace period: asked until the display is shown
    // or cannot be (the run then goes on, unwatched). It may take its time to get
    // ready (NotYet), and is asked again a few tens of milliseconds later.
    virtual Showing show() = 0;
    // While shown, every few tens of milliseconds: the time so far and the latest
    // lines (oldest first). Lets the display react to the person; true when they
    // asked to stop the program.
    virtual bool refresh(std::chrono::milliseconds elapsed, const std::vector<std::string>& lines) = 0;
    // The program has ended.
    virtual void close() = 0;

protected:
    ~ProgressDisplay() = default;
};

// Starts the program from its argument vector (see posix_process.h), in a process
// group of its own, and waits for its end. Cancelled when the display asked to stop
// it, or when this program got a stop signal meanwhile (stop_signals.h; stopSignal
// then says which), whatever the program did then; either stops the whole group.
// Failure: the program could not be started.
Outcome<ProgramExit> runWatched(const std::vector<std::string>& argv, ProgressDisplay& display,
                                std::chrono::milliseconds grace);

// The same without a display: the program writes straight to our output, as if
// started alone, and only a stop signal stops it.
Outcome<ProgramExit> runUnwatched(const std::vector<std::string>& argv);

// Keeps the latest lines of text that arrives in pieces, from one or more streams.
// Of a line longer than `lineBytes` only its last bytes are kept (from a character's
// start): a program that writes megabytes without a line break must not make every
// look at the lines cost megabytes.
class LatestLines {
public:
    static constexpr std::size_t kLineBytes = 1024;
    explicit LatestLines(std::size_t keep, std::size_t lineBytes = kLineBytes) : keep_(keep), lineBytes_(lineBytes) {}

    // A piece of a stream (0 or 1); a line ends at '\n', and '\r' is dropped.
    void add(int stream, std::string_view piece);
    // The complete lines kept, then each stream's line in progress, oldest first.
    std::vector<std::string> lines() const;
    // Changes whenever lines() would give something else.
    unsigned version() const { return version_; }

private:
    void keepTail(std::string& line) const;

    std::size_t keep_;
    std::size_t lineBytes_;
    std::vector<std::string> complete_;
    std::string partial_[2];
    unsigned version_ = 0;
};

}  // namespace orvane
