#pragma once
// Other programs, started and waited for the POSIX way: Ghostscript, and the
// clipboard keeper that holds copied text after the program has ended.
//
// A started program gets a clean start whatever this process inherited: default
// handling for every signal, no blocked signal, and only descriptors 0-2 (a caller
// reading our output through a pipe on descriptor 3 or above would otherwise wait
// until every program we started had ended, the background ones too).

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace orvane::posix {

// Where a started program's standard streams go, and in which process group it runs.
inline constexpr int kInherit = -1;   // the same as ours
inline constexpr int kDevNull = -2;   // /dev/null
struct StartOptions {
    int input = kInherit;   // or a descriptor of ours, handed over as descriptor 0
    int output = kInherit;  // as descriptor 1
    int error = kInherit;   // as descriptor 2
    // A process group of its own, led by the program, so that it can be stopped with
    // everything it starts (a wrapper script's Ghostscript), and a Ctrl+C in the
    // terminal reaches this program only, which decides what happens to it.
    bool ownProcessGroup = false;
    // Ended (SIGKILL) by the kernel when the thread that started it ends, and so when
    // this program is killed outright (kill -9, the OOM killer, a logout that does not
    // wait), which leaves nobody to stop it or to check what it made. Only the program
    // itself: what it starts in turn (a wrapper script's children) lives on.
    bool endsWithStartingThread = false;
};

// Takes back what an ancestor left in this process's signal state: a signal left
// ignored is handled by default again, and none stays blocked in the calling thread.
// Without this, a parent that ignores SIGCHLD makes the kernel reap our children
// itself, and waiting for Ghostscript fails although it ran. The signals that ask the
// program to end (stop_signals.h) stay ignored where they were: nohup and a script's
// background job mean the program to live through them. Done once per process;
// handlers the process installed itself stay.
void ownSignalState();

// Marks every descriptor above 2 close-on-exec, so that programs started by others
// in this process (the desktop's opener started by the toolkit) do not inherit them.
void closeInheritedDescriptorsOnExec();

// Starts the program from its argument vector, never through a shell; argv[0] is
// looked up on PATH when it holds no '/'. By fork and exec rather than posix_spawn,
// which cannot ask for the parent-death signal. Failure: it could not be found or started
// (the reason names the program and the cause; the cause's errno goes to
// `startError` when given, ENOENT for a program not on the search path).
Outcome<pid_t> startProgram(const std::vector<std::string>& argv, const StartOptions& options = {},
                            int* startError = nullptr);

// Waits for the program's end, through interruptions by signals.
ProgramExit waitForExit(pid_t pid);

// Waits at most `limit`; nothing when the program still runs then (it is left running).
std::optional<ProgramExit> waitForExit(pid_t pid, std::chrono::milliseconds limit);

// Collects the program when it has ended; nothing while it still runs.
std::optional<ProgramExit> collectIfEnded(pid_t pid);

// Ends a program that did not end in time and collects it.
void killAndCollect(pid_t pid);

// How a wait status reads as a ProgramExit.
ProgramExit exitOf(int waitStatus);

}  // namespace orvane::posix
