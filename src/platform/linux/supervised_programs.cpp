#include "platform/linux/supervised_programs.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "platform/linux/posix_process.h"
#include "platform/linux/spill_file.h"
#include "platform/system_text.h"

namespace orvane {

namespace {

using std::chrono::milliseconds;

// How long a program that was asked to stop gets before it is killed.
constexpr milliseconds kStopPatience{2000};
// How often a program is looked at where its end wakes nobody: without a process
// descriptor (kernels before 5.3), and while a stop waits for its patience to end.
constexpr milliseconds kLookEvery{20};
// What one look takes of a stream: a pipe's worth, so that a program that writes
// without pause does not keep the others, the display and a stop waiting.
constexpr std::size_t kReadPerLook = std::size_t{64} << 10;
// What is left in a pipe when its program has ended: at most the largest pipe.
constexpr std::size_t kLeftInAPipe = std::size_t{1} << 20;

// Both ends of a pipe, closed on every way out.
class Pipe {
public:
    Pipe() {
        if (::pipe2(ends_, O_CLOEXEC) != 0) {
            ends_[0] = ends_[1] = -1;
            error_ = errno;
        }
    }
    ~Pipe() {
        closeWriteEnd();
        closeReadEnd();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    bool ok() const { return ends_[0] >= 0; }
    int error() const { return error_; }  // why it could not be made
    int readEnd() const { return ends_[0]; }
    int writeEnd() const { return ends_[1]; }
    void closeWriteEnd() {
        if (ends_[1] >= 0) ::close(ends_[1]);
        ends_[1] = -1;
    }
    void closeReadEnd() {
        if (ends_[0] >= 0) ::close(ends_[0]);
        ends_[0] = -1;
    }

private:
    int ends_[2] = {-1, -1};
    int error_ = 0;
};

// Ghostscript runs as the leader of a process group of its own, without our
// terminal's input: in a background group, reading the terminal would stop it (SIGTTIN)
// and the run would wait for ever.
//
// And it ends with us. Killed outright, we cannot stop it, and nobody would check its
// PDF or put the previous one back (the next run does that): it gets SIGKILL, not
// SIGTERM, as what it could still finish is worth nothing then, and a polite signal may
// be caught or ignored. The kernel sends it when the *thread* that started it ends: the
// scheduler starts every program from the thread that called runPrograms, in this
// program its main thread, which ends only with the process. A batch run from a thread
// that ended before its programs would lose them. Only Ghostscript itself gets it: the
// children of a wrapper script that runs Ghostscript (not in its place, by exec) are
// beyond it and run on.
posix::StartOptions ghostscriptStart(int output, int error) {
    return {.input = posix::kDevNull, .output = output, .error = error, .ownProcessGroup = true,
            .endsWithStartingThread = true};
}

// The argument vector a call starts: a program the platform found by its path is
// started from there; otherwise argv[0] is looked up on the search path.
Outcome<std::vector<std::string>> argvOf(const ProgramCall& call) {
    if (auto checked = refuseNul("start a program", call.argv); !checked) return checked.failure();
    std::vector<std::string> argv = call.argv;
    if (!call.program.empty() && !argv.empty()) argv.front() = call.program;
    return argv;
}

// A process descriptor (pidfd): readable once the program has ended. -1 on kernels
// without one; glibc 2.36 declares pidfd_open without C linkage for C++, the system
// call is the same.
int processDescriptor(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

// A start that failed for another reason than a missing program carries the system's
// words for it, for the user's message.
Failure withCause(Failure failure, int error) {
    if (failure.kind == FailureKind::Other && error != 0) failure.subject = std::strerror(error);
    return failure;
}

}  // namespace

// While output is passed on, a reader of ours that went away makes writes fail
// (EPIPE) instead of ending this process: the program's run matters more.
class SupervisedPrograms::PipeSignalIgnored {
public:
    PipeSignalIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ignore, &previous_);
    }
    ~PipeSignalIgnored() { ::sigaction(SIGPIPE, &previous_, nullptr); }
    PipeSignalIgnored(const PipeSignalIgnored&) = delete;
    PipeSignalIgnored& operator=(const PipeSignalIgnored&) = delete;

private:
    struct sigaction previous_ {};
};

// One started program, until it has ended.
struct SupervisedPrograms::Program {
    explicit Program(ProcessId given) : id(given) {}
    ~Program() {
        if (process >= 0) ::close(process);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    ProcessId id;
    Pipe pipes[2];  // standard output and error, our ends read
    pid_t pid = -1;
    int process = -1;
    bool reading = true;
    posix::GroupStop stopping{kStopPatience};

    int readEnd(int stream) const { return pipes[stream].readEnd(); }

    // Reads what is there of one stream, up to `budget` bytes, as Output events; closes
    // the stream at its end.
    void read(int stream, std::size_t budget, std::vector<ProcessEvent>& events) {
        char buffer[4096];
        for (std::size_t taken = 0; taken < budget && readEnd(stream) >= 0;) {
            const ssize_t n = ::read(readEnd(stream), buffer, std::min(sizeof buffer, budget - taken));
            if (n > 0) {
                tell(stream, std::string_view(buffer, static_cast<std::size_t>(n)), events);
                taken += static_cast<std::size_t>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && errno == EAGAIN) {
                return;
            } else {
                pipes[stream].closeReadEnd();  // the end, or an error that ends it as well
            }
        }
    }

    // Consecutive pieces of one stream are told as one.
    void tell(int stream, std::string_view piece, std::vector<ProcessEvent>& events) const {
        const bool joins = !events.empty() && events.back().kind == ProcessEvent::Kind::Output &&
                           events.back().process == id && events.back().stream == stream;
        if (joins) events.back().bytes += piece;
        else events.push_back({ProcessEvent::Kind::Output, id, stream, std::string(piece)});
    }
};

SupervisedPrograms::SupervisedPrograms(SpillFolder spillFolder)
    : spillFolder_(std::move(spillFolder)), pipeSignal_(std::make_unique<PipeSignalIgnored>()) {}

// Nothing is left running behind the scheduler's back: a program still here was never
// waited for to its end, and is killed with its group.
SupervisedPrograms::~SupervisedPrograms() {
    for (const auto& program : programs_) {
        ::kill(-program->pid, SIGKILL);
        (void)posix::waitForExit(program->pid);
    }
}

Outcome<ProcessId> SupervisedPrograms::start(const ProgramCall& call, ProgramWindow /*window*/) {
    const Outcome<std::vector<std::string>> argv = argvOf(call);
    if (!argv) return argv.failure();
    auto program = std::make_unique<Program>(lastId_ + 1);
    Pipe* pipes = program->pipes;
    if (!pipes[0].ok() || !pipes[1].ok()) {
        // The system's reason (too many open files) is the user's to read as well.
        const char* cause = std::strerror(pipes[0].ok() ? pipes[1].error() : pipes[0].error());
        return Failure{"cannot make pipes for " + argv->front() + ": " + cause, FailureKind::Other, cause};
    }
    int error = 0;
    Outcome<pid_t> started =
        posix::startProgram(*argv, ghostscriptStart(pipes[0].writeEnd(), pipes[1].writeEnd()), &error);
    for (int stream = 0; stream < 2; ++stream) {
        // The program holds them now; ours would keep the pipes open.
        pipes[stream].closeWriteEnd();
        ::fcntl(pipes[stream].readEnd(), F_SETFL, O_NONBLOCK);
    }
    if (!started) return withCause(started.failure(), error);
    program->pid = *started;
    program->process = processDescriptor(*started);
    lastId_ = program->id;
    programs_.push_back(std::move(program));
    return lastId_;
}

SupervisedPrograms::Program* SupervisedPrograms::find(ProcessId process) {
    for (const auto& program : programs_)
        if (program->id == process) return program.get();
    return nullptr;
}

void SupervisedPrograms::setReading(ProcessId process, bool reading) {
    if (Program* program = find(process)) program->reading = reading;
}

void SupervisedPrograms::stop(ProcessId process) {
    if (Program* program = find(process)) program->stopping.request(program->pid);
}

std::unique_ptr<OutputSpill> SupervisedPrograms::spillFile() {
    if (!spillFolder_) return nullptr;
    const Outcome<std::string> folder = spillFolder_();
    return folder ? posix::makeSpillFile(*folder) : nullptr;
}

void SupervisedPrograms::passOn(int stream, std::string_view bytes) { output_.write(stream, bytes); }

std::vector<ProcessEvent> SupervisedPrograms::wait(std::optional<Clock::time_point> until) {
    watch(until);
    std::vector<ProcessEvent> events;
    tellStopSignal(events);
    for (const auto& program : programs_)
        for (int stream = 0; stream < 2 && program->reading; ++stream) program->read(stream, kReadPerLook, events);
    collectEnded(events);
    for (const auto& program : programs_) program->stopping.insist(program->pid);
    return events;
}

// Sleeps until a program wrote or ended, a signal came, or `until`.
void SupervisedPrograms::watch(std::optional<Clock::time_point> until) {
    milliseconds wait{-1};
    if (until) wait = std::max(std::chrono::ceil<milliseconds>(*until - now()), milliseconds{0});
    const auto lookAtLeastEvery = [&](milliseconds every) {
        if (wait.count() < 0 || wait > every) wait = every;
    };
    std::vector<pollfd> watched;
    // A signal that came stays readable: looked at until it was told.
    watched.push_back({signalTold_ ? -1 : signals_.descriptor(), POLLIN, 0});
    for (const auto& program : programs_) {
        if (program->process < 0 || program->stopping.requested()) lookAtLeastEvery(kLookEvery);
        watched.push_back({program->process, POLLIN, 0});
        for (int stream = 0; stream < 2; ++stream)
            watched.push_back({program->reading ? program->readEnd(stream) : -1, POLLIN, 0});
    }
    ::poll(watched.data(), watched.size(), static_cast<int>(wait.count()));
}

void SupervisedPrograms::tellStopSignal(std::vector<ProcessEvent>& events) {
    if (signalTold_ || signals_.received() == 0) return;
    signalTold_ = true;
    events.push_back({ProcessEvent::Kind::StopSignal, 0, 0, {}, {}, signals_.received()});
}

void SupervisedPrograms::collectEnded(std::vector<ProcessEvent>& events) {
    for (auto at = programs_.begin(); at != programs_.end();) {
        Program& program = **at;
        const std::optional<ProgramExit> exit = posix::collectIfEnded(program.pid);
        if (!exit) {
            ++at;
            continue;
        }
        // What it wrote just before its end, read or not so far. A child it left behind
        // may hold the pipes open: only what is there now is taken.
        for (int stream = 0; stream < 2; ++stream) program.read(stream, kLeftInAPipe, events);
        program.stopping.finish(program.pid);
        events.push_back({ProcessEvent::Kind::Ended, program.id, 0, {}, *exit, 0});
        at = programs_.erase(at);
    }
}

}  // namespace orvane
