#pragma once
// The programs of a batch as a backend starts, watches and stops them: the small
// interface each platform implements (linux, win32, fake), below the one scheduler
// that runs a batch over it (program_scheduler.h).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace orvane {

// A backend's number for a program it started; never given twice by one Processes.
using ProcessId = std::uint64_t;

// How a program is started.
enum class ProgramWindow {
    // As Ghostscript starts for a drop. Windows: in a console window of its own, where
    // the person watches it; its output is not read (the scheduler hears only its
    // end). POSIX has no such window: the output is read as in Hidden.
    Shown,
    // Without any window of its own, its standard output and error read by this program.
    Hidden,
};

// Something that happened to the programs, as wait() tells it.
struct ProcessEvent {
    enum class Kind {
        Output,      // `process` wrote `bytes` on `stream` (0 standard output, 1 standard error)
        Ended,       // `process` ended as `exit` says; nothing more comes of it
        StopSignal,  // this program was asked to end by `signal` (POSIX: SIGTERM, SIGINT, SIGHUP, SIGQUIT)
    };
    Kind kind = Kind::Output;
    ProcessId process = 0;
    int stream = 0;
    std::string bytes{};
    ProgramExit exit{};
    int signal = 0;
};

// Where the scheduler keeps the output of the programs waiting for their turn beyond
// what it keeps in memory: bytes at offsets the scheduler names, seen by nobody else,
// nothing of it left behind once it is gone, however this program ends.
class OutputSpill {
public:
    virtual ~OutputSpill() = default;
    // Writes all of `bytes` at `offset`; false when it could not (a full disk).
    virtual bool write(std::uint64_t offset, std::string_view bytes) = 0;
    // Reads back `size` bytes written at `offset`; false when it could not.
    virtual bool read(std::uint64_t offset, std::size_t size, std::string& into) = 0;
    // Nothing written is wanted any more: its space may be given back.
    virtual void clear() = 0;
};

// The programs one batch started. Every call comes from the scheduler's thread.
class Processes {
public:
    using Clock = std::chrono::steady_clock;
    virtual ~Processes() = default;

    // Starts a program of its own: from the call's argument vector (POSIX, never through
    // a shell) or its command line (Windows, as composed by this program), in a process
    // group (POSIX) or job object (Windows) of its own, so that stopping it stops what
    // it started; only standard input, output and error cross. Failure: it could not be
    // found or started (FailureKind::FileMissing for a program that is not there;
    // otherwise, where the system said why, its words in `subject`).
    virtual Outcome<ProcessId> start(const ProgramCall& call, ProgramWindow window) = 0;

    // Whether the program's output is read now; on by default. A program that is not
    // read pauses at its next write once its pipe is full, so that a program whose
    // output waits for its turn costs no more memory than a pipe. Its end is told all
    // the same.
    virtual void setReading(ProcessId process, bool reading) = 0;

    // Waits until something happened, or until `until` (nothing: no limit), and tells
    // what, in the order it happened: a program's output always before its end. May
    // return nothing before `until` (the caller looks again). While it waits it keeps
    // this program's windows answering (Windows: their messages are dispatched) and
    // watches the stop signals (POSIX), which it tells once each.
    //
    // Ended comes once a program has ended and what it left in its pipes has been told,
    // even while it is not read (at most a pipe's worth; a child it left behind holding
    // the pipes open does not hold up its end). Its handles are closed then.
    virtual std::vector<ProcessEvent> wait(std::optional<Clock::time_point> until) = 0;

    // Stops the program with everything it started: asked to end first where the system
    // has such a request (POSIX: SIGTERM to its group), made to end if anything of it is
    // still there a while later (SIGKILL; Windows ends its job object at once). Its end
    // still comes through wait(). A second stop changes nothing.
    virtual void stop(ProcessId process) = 0;

    // The clock wait() measures against (the fake's advances as its programs play).
    virtual Clock::time_point now() const = 0;

    // Writes to this program's own standard output (stream 0) or error (1), where
    // the programs' output is passed on. A reader that went away is written to no more.
    virtual void passOn(int stream, std::string_view bytes) = 0;

    // A store for the output held beyond what the scheduler keeps in memory, asked for
    // once a batch needs one; nothing where none can be made (the scheduler then reads
    // a program waiting for its turn no further than its share).
    virtual std::unique_ptr<OutputSpill> spillFile() = 0;
};

}  // namespace orvane
