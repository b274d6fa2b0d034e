#include "platform/linux/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <thread>

namespace orvane::posix {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::array<int, 4> kStopSignals{SIGTERM, SIGINT, SIGQUIT, SIGHUP};

// What the handler, which may run on any thread, touches: a flag and a pipe.
volatile sig_atomic_t caughtSignal = 0;
int wakeWrite = -1;

void caught(int signal) {
    const int savedErrno = errno;  // the interrupted code may be about to read it
    if (caughtSignal == 0) caughtSignal = signal;
    if (wakeWrite >= 0) {
        const char byte = 1;
        (void)!::write(wakeWrite, &byte, 1);
    }
    errno = savedErrno;
}

int wakeRead = -1;
int catches = 0;  // StopSignals that exist now; only ever touched by the main thread
std::array<struct sigaction, kStopSignals.size()> previous{};
std::array<bool, kStopSignals.size()> installed{};

// How often a stopped group is looked at for what is left of it.
constexpr std::chrono::milliseconds kLookAtTheGroupEvery{20};

// Opens the pipe through which the handler wakes whoever waits. False: none could be made.
bool openWakePipe() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    wakeRead = ends[0];
    wakeWrite = ends[1];
    return true;
}

bool groupHasMembers(pid_t group) { return ::kill(-group, 0) == 0 || errno == EPERM; }

}  // namespace

bool isStopSignal(int signal) {
    for (const int stop : kStopSignals)
        if (signal == stop) return true;
    return false;
}

StopSignals::StopSignals() {
    if (catches++ > 0) return;
    caughtSignal = 0;
    if (!openWakePipe()) return;
    for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
        struct sigaction current {};
        ::sigaction(kStopSignals[i], nullptr, &current);
        installed[i] = current.sa_handler != SIG_IGN;
        if (!installed[i]) continue;
        struct sigaction catcher {};
        catcher.sa_handler = caught;
        sigemptyset(&catcher.sa_mask);
        // The toolkit's own calls go on where the signal found them.
        catcher.sa_flags = SA_RESTART;
        ::sigaction(kStopSignals[i], &catcher, &previous[i]);
    }
}

StopSignals::~StopSignals() {
    if (--catches > 0 || wakeRead < 0) return;
    for (std::size_t i = 0; i < kStopSignals.size(); ++i)
        if (installed[i]) ::sigaction(kStopSignals[i], &previous[i], nullptr);
    // The handler may still be running on another thread: it must find no descriptor
    // before that descriptor's number can be given to something else.
    const int write = wakeWrite;
    wakeWrite = -1;
    ::close(write);
    ::close(wakeRead);
    wakeRead = -1;
}

int StopSignals::descriptor() const { return wakeRead; }

int StopSignals::received() const { return caughtSignal; }

void GroupStop::request(pid_t group) {
    if (requested_) return;
    requested_ = true;
    requestedAt_ = Clock::now();
    ::kill(-group, SIGTERM);
}

void GroupStop::insist(pid_t group) {
    if (!requested_ || killed_ || Clock::now() - requestedAt_ < patience_) return;
    killed_ = true;
    ::kill(-group, SIGKILL);
}

void GroupStop::finish(pid_t group) {
    if (!requested_) return;
    while (!killed_ && groupHasMembers(group)) {
        insist(group);
        std::this_thread::sleep_for(kLookAtTheGroupEvery);
    }
}

}  // namespace orvane::posix
