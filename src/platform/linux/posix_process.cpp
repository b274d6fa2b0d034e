#include "platform/linux/posix_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/linux/stop_signals.h"

extern char** environ;

namespace orvane::posix {

namespace {

// What the started program needs, all made before the fork: between fork and exec the
// child may make only async-signal-safe calls (another thread of ours may have held
// the allocator's lock at the moment of the fork, and the child would wait on it for
// ever), so it allocates nothing, formats nothing, looks nothing up.
struct ChildPlan {
    std::vector<std::string> candidates;  // full paths to try, in the search path's order
    std::vector<char*> argv;
    char** environment = nullptr;
    StartOptions options;
    pid_t parent = 0;
    int descriptorLimit = 0;  // closed one by one below it where close_range is missing
};

// Where a program named without a '/' is looked for, as execvp and posix_spawnp look:
// each folder of PATH in turn (an empty entry is the current folder), or the system's
// default path when PATH is not set.
std::vector<std::string> candidatesFor(const std::string& program) {
    if (program.find('/') != std::string::npos) return {program};
    const char* set = std::getenv("PATH");
    const std::string path = set ? set : "/bin:/usr/bin";
    std::vector<std::string> candidates;
    for (std::size_t from = 0;;) {
        const std::size_t colon = path.find(':', from);
        const std::string folder = path.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
        candidates.push_back((folder.empty() ? "." : folder) + "/" + program);
        if (colon == std::string::npos) break;
        from = colon + 1;
    }
    return candidates;
}

// --- in the child, between fork and exec: async-signal-safe calls only

[[noreturn]] void failStart(int report, int error) {
    (void)!::write(report, &error, sizeof error);
    ::_exit(127);
}

// The caller's descriptors stay open here (output and error may be one): everything
// from 3 up closes afterwards.
void connectStream(int report, int stream, int target) {
    if (stream == kInherit) return;
    if (stream == kDevNull) {
        const int null = ::open("/dev/null", target == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (null < 0) failStart(report, errno);
        if (null != target && (::dup2(null, target) < 0 || ::close(null) != 0)) failStart(report, errno);
        return;
    }
    if (stream == target) {
        ::fcntl(target, F_SETFD, 0);  // dup2 onto itself would leave it close-on-exec
        return;
    }
    if (::dup2(stream, target) < 0) failStart(report, errno);
}

// Descriptors from 3 up close, all but the report of a failed start, which closes on
// exec by itself. Kernels before 5.9 have no close_range: then one by one.
void closeFromThreeUp(int report, int descriptorLimit) {
    const bool ranged = (report == 3 || ::close_range(3, static_cast<unsigned>(report) - 1, 0) == 0) &&
                        ::close_range(static_cast<unsigned>(report) + 1, ~0U, 0) == 0;
    if (ranged) return;
    for (int fd = 3; fd < descriptorLimit; ++fd)
        if (fd != report) ::close(fd);
}

[[noreturn]] void becomeTheProgram(const ChildPlan& plan, int report) {
    if (plan.options.ownProcessGroup && ::setpgid(0, 0) != 0) failStart(report, errno);
    // Every signal handled by default, whatever this process inherited or set for
    // itself; the mask (all blocked since before the fork, so that none of our
    // handlers ran in the child) is emptied last, once no handler of ours is left.
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &byDefault, nullptr);
    if (plan.options.endsWithStartingThread) {
        // A program started now must not outlive us: the kernel sends the signal when
        // the thread that started it ends (the whole program killed included). We may
        // have died already, before the request was made: then our child is someone
        // else's now, and it ends here.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) failStart(report, errno);
        if (::getppid() != plan.parent) failStart(report, ESRCH);
    }
    connectStream(report, plan.options.input, STDIN_FILENO);
    connectStream(report, plan.options.output, STDOUT_FILENO);
    connectStream(report, plan.options.error, STDERR_FILENO);
    closeFromThreeUp(report, plan.descriptorLimit);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // As execvp: a folder without the program, or that cannot be searched, is passed
    // over; a program found but not executable is reported as such if nothing else is.
    int error = ENOENT;
    bool refused = false;
    for (const std::string& candidate : plan.candidates) {
        ::execve(candidate.c_str(), plan.argv.data(), plan.environment);
        if (errno == EACCES) refused = true;
        else if (errno != ENOENT && errno != ENOTDIR) failStart(report, errno);
        error = errno;
    }
    failStart(report, refused ? EACCES : error);
}

// --- in the parent

// Every signal blocked for as long as it lives: the fork is made under it.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t all;
        sigfillset(&all);
        ::pthread_sigmask(SIG_SETMASK, &all, &before_);
    }
    ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t before_;
};

// The child's errno when it could not become the program; 0 once it did (its end of the
// report closed on exec). The child gets there or fails within a few system calls.
int startErrorOf(int report) {
    int error = 0;
    ssize_t got;
    while ((got = ::read(report, &error, sizeof error)) < 0 && errno == EINTR) {
    }
    return got == static_cast<ssize_t>(sizeof error) ? error : 0;
}

// The child's pid, or the errno of what failed.
struct Forked {
    pid_t pid = -1;
    int error = 0;
};

Forked forkAndExec(const ChildPlan& plan) {
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return {.error = errno};
    pid_t pid;
    int forkError;
    {
        const SignalsHeld held;
        pid = ::fork();
        if (pid == 0) {
            ::close(report[0]);
            becomeTheProgram(plan, report[1]);
        }
        forkError = errno;
    }
    ::close(report[1]);
    if (pid < 0) {
        ::close(report[0]);
        return {.error = forkError};
    }
    const int error = startErrorOf(report[0]);
    ::close(report[0]);
    if (error == 0) return {.pid = pid};
    // It is ending, _exit right after its report: collected, with a bound all the same.
    if (!waitForExit(pid, std::chrono::seconds(2))) killAndCollect(pid);
    return {.error = error};
}

// glibc 2.36 declares pidfd_open without C linkage for C++; the system call is the same.
int openProcessDescriptor(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

}  // namespace

std::optional<ProgramExit> collectIfEnded(pid_t pid) {
    int status = 0;
    pid_t collected;
    do {
        collected = ::waitpid(pid, &status, WNOHANG);
    } while (collected < 0 && errno == EINTR);
    if (collected == 0) return std::nullopt;
    if (collected < 0) return ProgramExit{ProgramExit::Kind::Unknown, 0};
    return exitOf(status);
}

void ownSignalState() {
    static bool owned = false;
    if (owned) return;
    owned = true;
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0) continue;  // numbers glibc keeps for itself
        if (current.sa_handler != SIG_IGN || isStopSignal(signal)) continue;
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        ::sigaction(signal, &byDefault, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    ::pthread_sigmask(SIG_SETMASK, &none, nullptr);
}

void closeInheritedDescriptorsOnExec() { ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC); }

Outcome<pid_t> startProgram(const std::vector<std::string>& argv, const StartOptions& options, int* startError) {
    if (argv.empty()) return Failure{"no program named"};
    // What was inherited must not decide whether the program can be waited for.
    ownSignalState();

    ChildPlan plan;
    plan.candidates = candidatesFor(argv[0]);
    std::vector<std::string> words = argv;  // execve wants mutable strings
    for (std::string& word : words) plan.argv.push_back(word.data());
    plan.argv.push_back(nullptr);
    plan.environment = environ;
    plan.options = options;
    plan.parent = ::getpid();
    rlimit limit{};
    plan.descriptorLimit = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 1048576
                               ? static_cast<int>(limit.rlim_cur)
                               : 1048576;

    const Forked started = forkAndExec(plan);
    if (startError) *startError = started.error;
    if (started.error != 0)
        return Failure{"cannot start " + argv[0] + ": " + std::strerror(started.error),
                       started.error == ENOENT ? FailureKind::FileMissing : FailureKind::Other};
    return started.pid;
}

ProgramExit exitOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) return ProgramExit{ProgramExit::Kind::Exited, WEXITSTATUS(waitStatus)};
    if (WIFSIGNALED(waitStatus)) return ProgramExit{ProgramExit::Kind::Crashed, WTERMSIG(waitStatus)};
    return ProgramExit{ProgramExit::Kind::Unknown, 0};
}

ProgramExit waitForExit(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return ProgramExit{ProgramExit::Kind::Unknown, 0};
    }
    return exitOf(status);
}

std::optional<ProgramExit> waitForExit(pid_t pid, std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + limit;
    // A process descriptor becomes readable when the program ends; kernels before
    // 5.3 have none, and then a short poll of the status does the same.
    const int process = openProcessDescriptor(pid);
    for (;;) {
        if (auto ended = collectIfEnded(pid)) {
            if (process >= 0) ::close(process);
            return ended;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) break;
        if (process >= 0) {
            pollfd watch{process, POLLIN, 0};
            ::poll(&watch, 1, static_cast<int>(left.count()));
        } else {
            std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(10)));
        }
    }
    if (process >= 0) ::close(process);
    return std::nullopt;
}

void killAndCollect(pid_t pid) {
    ::kill(pid, SIGKILL);
    (void)waitForExit(pid);
}

}  // namespace orvane::posix
