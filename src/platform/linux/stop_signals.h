#pragma once
// The signals with which a person or the session asks the program to end: SIGTERM
// (kill, a logout, a service manager), SIGINT (Ctrl+C in the terminal), SIGQUIT
// (Ctrl+\ in the terminal) and SIGHUP (the terminal went away). During a conversion
// run, ending at once would leave Ghostscript running on and a previous PDF hidden
// under its kept name; so for the whole run the signals are caught, and the run stops
// Ghostscript, puts things back and ends at its next step. Outside a run (the settings
// window alone) they keep their default action: nothing is left half done there.

#include <sys/types.h>

#include <chrono>

namespace orvane::posix {

// Catches the four signals while it exists. The catch is the process's: one made while
// another exists (the batch's inside the run's) shares it, the signal the outer one
// caught included, and only the outermost gives the previous handling back. A signal
// an ancestor left ignored (nohup, a background job of a script) stays ignored: that
// program was meant to live through it.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();  // the outermost: the previous handling back; a signal caught stays caught
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Readable once a signal arrived; -1 when none could be made.
    int descriptor() const;
    // The first signal that arrived; 0 while none did.
    int received() const;
};

// One of the four. An ancestor's "ignore" of these stays (see ownSignalState).
bool isStopSignal(int signal);

// Stops a program started in a process group of its own, and whatever it started
// there: asked to end (SIGTERM) first, made to (SIGKILL) when anything of the group
// is still there `patience` after the request.
class GroupStop {
public:
    explicit GroupStop(std::chrono::milliseconds patience) : patience_(patience) {}
    // Asks the group to end; a second request changes nothing.
    void request(pid_t group);
    // Kills the group once the patience is over.
    void insist(pid_t group);
    bool requested() const { return requested_; }
    // The group's leader has been collected: what it left of the group gets what is
    // left of the patience, then is killed.
    void finish(pid_t group);

private:
    std::chrono::milliseconds patience_;
    std::chrono::steady_clock::time_point requestedAt_{};
    bool requested_ = false;
    bool killed_ = false;
};

}  // namespace orvane::posix
