#include "platform/linux/posix_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/linux/stop_signals.h"

extern char** environ;

namespace orvane::posix {

namespace {

// posix_spawn's attributes and file actions, destroyed on every way out.
class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawnattr_init(&attributes_);
        posix_spawn_file_actions_init(&actions_);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attributes_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // Every signal handled by default and none blocked in the new program, whatever
    // this process inherited or set for itself.
    void cleanSignals() {
        sigset_t all;
        sigset_t none;
        sigfillset(&all);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes_, &all);
        posix_spawnattr_setsigmask(&attributes_, &none);
        flags_ = static_cast<short>(flags_ | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        posix_spawnattr_setflags(&attributes_, flags_);
    }

    // The program leads a new process group of its own number.
    void ownProcessGroup() {
        posix_spawnattr_setpgroup(&attributes_, 0);
        flags_ = static_cast<short>(flags_ | POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setflags(&attributes_, flags_);
    }

    void connect(int stream, int target) {
        if (stream == kInherit) return;
        if (stream == kDevNull)
            posix_spawn_file_actions_addopen(&actions_, target, "/dev/null", target == 0 ? O_RDONLY : O_WRONLY, 0);
        else
            posix_spawn_file_actions_adddup2(&actions_, stream, target);
    }

    // After the streams are in place: nothing else crosses.
    void closeTheRest() { posix_spawn_file_actions_addclosefrom_np(&actions_, 3); }

    const posix_spawnattr_t* attributes() const { return &attributes_; }
    const posix_spawn_file_actions_t* actions() const { return &actions_; }

private:
    posix_spawnattr_t attributes_;
    posix_spawn_file_actions_t actions_;
    short flags_ = 0;
};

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

    std::vector<std::string> words = argv;  // posix_spawnp wants mutable strings
    std::vector<char*> pointers;
    for (std::string& word : words) pointers.push_back(word.data());
    pointers.push_back(nullptr);

    SpawnSetup setup;
    setup.cleanSignals();
    setup.connect(options.input, STDIN_FILENO);
    setup.connect(options.output, STDOUT_FILENO);
    setup.connect(options.error, STDERR_FILENO);
    setup.closeTheRest();
    if (options.ownProcessGroup) setup.ownProcessGroup();

    // glibc reports a program it cannot find or execute as posix_spawnp's result.
    pid_t pid = 0;
    const int spawned =
        ::posix_spawnp(&pid, pointers[0], setup.actions(), setup.attributes(), pointers.data(), environ);
    if (startError) *startError = spawned;
    if (spawned != 0)
        return Failure{"cannot start " + argv[0] + ": " + std::strerror(spawned),
                       spawned == ENOENT ? FailureKind::FileMissing : FailureKind::Other};
    return pid;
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
