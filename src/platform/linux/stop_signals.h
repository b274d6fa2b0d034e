#pragma once
// The signals with which a person or the session asks the program to end: SIGTERM
// (kill, a logout, a service manager), SIGINT (Ctrl+C in the terminal) and SIGHUP
// (the terminal went away). While Ghostscript writes a PDF, ending at once would leave
// Ghostscript running on and the previous PDF hidden under its kept name; so for that
// time only the signals are caught, and the run stops Ghostscript and puts things back
// before it ends. At any other moment they keep their default action.

#include <sys/types.h>

#include <chrono>

namespace orvane::posix {

// Catches the three signals while it exists. One at a time: the catch is the
// process's. A signal an ancestor left ignored (nohup, a background job of a script)
// stays ignored: that program was meant to live through it.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();  // the previous handling back; a signal caught stays caught
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Readable once a signal arrived; -1 when none could be made.
    int descriptor() const;
    // The first signal that arrived; 0 while none did.
    int received() const;
};

// One of the three. An ancestor's "ignore" of these stays (see ownSignalState).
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
