#pragma once
// What the program hands the platform to run Ghostscript, and what it hears back: the
// calls, their ends, the batch they come from and whoever shows its progress.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/outcome.h"

namespace orvane {

// Ghostscript's console program as the platform found it.
struct GhostscriptProgram {
    // Full path of the program, what the process start runs and what the clipboard's
    // line names it by; empty when the start itself looks searchName up on the search
    // path.
    std::string path;
    // The bare name ("gswin32c.exe", "gswin64c.exe", "gs") when the program was found
    // where a prompt finds it by that name too: the command line names it so, as a user
    // would type it. Empty otherwise: the command line names it by its full path.
    std::string searchName;
};

// A program to start: the argument vector (what a POSIX spawn passes) and the same
// call as one command line (what Windows passes). Both are composed by the program,
// never by a shell.
struct ProgramCall {
    std::vector<std::string> argv{};
    std::string commandLine{};
    std::string program{};  // full path of the program to start; empty: argv[0] through the search path
    // What the program works on, for whoever shows its progress (ProgressSink gets the
    // call back): the file, and its place among the files of the run, from 1.
    std::string subject{};
    int index = 1;
    int files = 1;  // how many files it reads: a merge joins several into its subject
};

// How a started program ended.
struct ProgramExit {
    enum class Kind {
        Exited,   // ended normally with exitCode
        Crashed,  // killed by a signal or an unhandled exception
        Unknown,  // the process could not be waited for (for example it had gone already)
        Cancelled,  // the person stopped it (ProgressSink::stopRequested), or a signal to
                    // this program did (stopSignal); it was ended
    };
    Kind kind = Kind::Exited;
    int exitCode = 0;
    // With Cancelled: the signal number when not the person's "中止" but a signal to
    // this program (SIGTERM, SIGINT, SIGHUP, SIGQUIT) while the started one ran had it stopped.
    // 0 otherwise, and always on platforms without signals.
    int stopSignal = 0;
    bool succeeded() const { return kind == Kind::Exited && exitCode == 0; }
};

// One program of a batch that is still running, as whoever shows the batch's progress
// sees it: the call it was started from, and its latest output lines, oldest first
// (standard output and error together; the line in progress last).
struct RunningProgram {
    const ProgramCall* call = nullptr;
    std::vector<std::string> latestLines;
};

// Whoever shows how the programs of a batch get on and lets the person stop them: in
// the program the progress window (frmProgress), made through createWindow like any
// window; in tests, a script. runPrograms calls it on its own thread, while programs
// run, in this order:
//   showNow()          at most once per batch: it has run long enough to be worth a
//                      window, and a display can show one now (createWindow works).
//                      Linux: half a second after the first start (or later, once the
//                      toolkit has loaded beside the watch), when a display is named
//                      and the toolkit starts on it; a run without a display, and
//                      Windows, where Ghostscript has a console window of its own:
//                      never, and then nothing below either. False from the sink:
//                      nothing could be shown; it hears nothing more of this batch.
//   progressed(…)      after a true showNow, every few tens of milliseconds: the time
//                      since the batch's first start and the programs running now, in
//                      the order they were started. The platform then lets its windows
//                      react to the person.
//   stopRequested()    right after that: true asks the platform to stop every program
//                      running (each ends Cancelled) and to start no further one;
//                      asked again each time.
//   ended()            once the last program of the batch has ended, after a true showNow.
// And, whether shown or not, what the batch waits for before its next program
// (another conversion making the same PDF), each time that changes ("" once the wait
// is over):
//   waiting(what)      where the progress window shows it (Linux);
//   waitingInABox(what) where it has a box of its own (Windows), whose person may give
//                      the wait up: waitGivenUp() is asked while it lasts.
class ProgressSink {
public:
    virtual bool showNow() = 0;
    virtual void progressed(std::chrono::milliseconds elapsed, const std::vector<RunningProgram>& running) = 0;
    virtual bool stopRequested() const = 0;
    virtual void ended() = 0;
    virtual void waiting(const std::string& what) { (void)what; }
    virtual void waitingInABox(const std::string& what) { (void)what; }
    virtual bool waitGivenUp() const { return false; }

protected:
    ~ProgressSink() = default;
};

// The programs of a batch, handed to runPrograms one at a time as a place to run one
// comes free, and told how each ended. Both are called on runPrograms' own thread,
// between its looks at the running programs: they do their work at once and return.
class ProgramBatch {
public:
    // The program to start next, or nothing: none is left, or none should start any
    // more. Not asked again once it said nothing, nor after a stop.
    virtual std::optional<ProgramCall> next() = 0;
    // A program next() gave has ended, however it ended; Failure: it could not be
    // found or started. `call` is next()'s call, for as long as this runs.
    virtual void ended(const ProgramCall& call, const Outcome<ProgramExit>& exit) = 0;
    // Right after next() gave nothing: what the batch waits for before its next
    // program can start (a text for whoever shows its progress), or nothing when no
    // program is left. A batch that waits is asked next() again a little later, until
    // it gives a program or nothing without waiting.
    virtual std::optional<std::string> waitingFor() const { return std::nullopt; }
    // The person gave up the wait: the program waited for is not started, and next()
    // gives nothing more.
    virtual void giveUpWaiting() {}
    // A stop (the progress display's, or a stop signal's, whose number it carries; 0
    // for the display's) ended the wait: the program waited for ends as a program
    // stopped would.
    virtual void waitStopped(int signal) { (void)signal; }

protected:
    ~ProgramBatch() = default;
};

}  // namespace orvane
