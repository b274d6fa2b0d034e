#include "platform/linux/watched_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>

#include "platform/linux/posix_io.h"
#include "platform/linux/posix_process.h"
#include "platform/linux/stop_signals.h"

namespace orvane {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How often a shown display is refreshed (and so how quickly it answers a click).
constexpr milliseconds kRefreshEvery{40};
// How long a program that was asked to stop gets before it is killed.
constexpr milliseconds kStopPatience{2000};
// Without a process descriptor (kernels before 5.3) the end is looked for this often.
constexpr milliseconds kLookForTheEndEvery{20};

// One of the program's output streams, read from our end of its pipe and written
// on to our own descriptor of the same number.
struct PassedStream {
    int read = -1;    // our end; -1 once the program has closed its end
    int target = -1;  // STDOUT_FILENO or STDERR_FILENO
    bool targetBroken = false;  // nobody reads our output any more: only drained
};

// Both ends of a pipe, closed on every way out.
class Pipe {
public:
    Pipe() {
        if (::pipe2(ends_, O_CLOEXEC) != 0) ends_[0] = ends_[1] = -1;
    }
    ~Pipe() {
        closeWriteEnd();
        if (ends_[0] >= 0) ::close(ends_[0]);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    bool ok() const { return ends_[0] >= 0; }
    int readEnd() const { return ends_[0]; }
    int writeEnd() const { return ends_[1]; }
    void closeWriteEnd() {
        if (ends_[1] >= 0) ::close(ends_[1]);
        ends_[1] = -1;
    }

private:
    int ends_[2] = {-1, -1};
};

// While output is passed on, a reader of ours that went away makes writes fail
// (EPIPE) instead of ending this process: the program's run matters more.
class PipeSignalIgnored {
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

// Reads what is there and passes it on; false once the program closed its end.
bool passOn(PassedStream& stream, int index, LatestLines& latest) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(stream.read, buffer, sizeof buffer);
        if (n > 0) {
            const std::string_view piece(buffer, static_cast<std::size_t>(n));
            if (!stream.targetBroken && !posix::writeAll(stream.target, piece)) stream.targetBroken = true;
            latest.add(index, piece);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return true;
        return false;  // end of the stream, or an error that ends it as well
    }
}

// Ghostscript runs as the leader of a process group of its own, without our
// terminal's input: in a background group, reading the terminal would stop it (SIGTTIN)
// and the run would wait for ever.
posix::StartOptions ghostscriptStart(int output, int error) { return {posix::kDevNull, output, error, true}; }

// How the run ended: the program's own end, or a stop, and whose.
ProgramExit ending(const ProgramExit& exit, const posix::GroupStop& stop, const posix::StopSignals& signals) {
    if (signals.received() != 0) return ProgramExit{ProgramExit::Kind::Cancelled, 0, signals.received()};
    if (stop.requested()) return ProgramExit{ProgramExit::Kind::Cancelled, 0};
    return exit;
}

}  // namespace

void LatestLines::add(int stream, std::string_view piece) {
    std::string& partial = partial_[stream];
    for (;;) {
        const std::size_t end = piece.find('\n');
        const std::size_t from = partial.size();
        partial += piece.substr(0, end);
        partial.erase(std::remove(partial.begin() + static_cast<std::ptrdiff_t>(from), partial.end(), '\r'),
                      partial.end());
        keepTail(partial);
        if (end == std::string_view::npos) break;
        complete_.push_back(std::move(partial));
        partial.clear();
        if (complete_.size() > keep_) complete_.erase(complete_.begin());
        piece.remove_prefix(end + 1);
    }
    ++version_;
}

void LatestLines::keepTail(std::string& line) const {
    if (line.size() <= lineBytes_) return;
    std::size_t cut = line.size() - lineBytes_;
    // A UTF-8 character's continuation bytes (10xxxxxx) go with the character's start.
    while (cut < line.size() && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) ++cut;
    line.erase(0, cut);
}

std::vector<std::string> LatestLines::lines() const {
    std::vector<std::string> all = complete_;
    for (const std::string& partial : partial_)
        if (!partial.empty()) all.push_back(partial);
    return all;
}

Outcome<ProgramExit> runWatched(const std::vector<std::string>& argv, ProgressDisplay& display,
                                milliseconds grace) {
    Pipe out;
    Pipe err;
    if (!out.ok() || !err.ok()) return Failure{"cannot make pipes for " + argv.front()};
    const posix::StopSignals signals;  // from before the start: none goes unseen
    const Outcome<pid_t> started = posix::startProgram(argv, ghostscriptStart(out.writeEnd(), err.writeEnd()));
    out.closeWriteEnd();  // the program holds them now; ours would keep the pipes open
    err.closeWriteEnd();
    if (!started) return started.failure();
    const pid_t pid = *started;
    const auto start = Clock::now();

    const PipeSignalIgnored pipeSignal;
    PassedStream streams[2] = {{out.readEnd(), STDOUT_FILENO}, {err.readEnd(), STDERR_FILENO}};
    for (const PassedStream& stream : streams) ::fcntl(stream.read, F_SETFL, O_NONBLOCK);
    // glibc 2.36 declares pidfd_open without C linkage for C++; the system call is the same.
    const int process = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    LatestLines latest(64);

    using Showing = ProgressDisplay::Showing;
    std::optional<Showing> showing;  // nothing before the grace period is over
    posix::GroupStop stopping(kStopPatience);
    std::optional<ProgramExit> exit;
    while (!exit) {
        const auto elapsed = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
        // Until the grace period ends, nothing but the program's end or output wakes
        // us; while a display is shown, it is refreshed regularly.
        milliseconds wait{-1};
        if (!showing) wait = std::max(grace - elapsed, milliseconds{0});
        if (showing == Showing::NotYet || showing == Showing::Shown || stopping.requested()) wait = kRefreshEvery;
        if (process < 0 && (wait.count() < 0 || wait > kLookForTheEndEvery)) wait = kLookForTheEndEvery;

        // A signal that came stays readable: looked at until the stop is under way.
        const int signal = stopping.requested() ? -1 : signals.descriptor();
        pollfd watched[4] = {{process, POLLIN, 0}, {streams[0].read, POLLIN, 0}, {streams[1].read, POLLIN, 0},
                             {signal, POLLIN, 0}};
        ::poll(watched, 4, static_cast<int>(wait.count()));
        for (int i = 0; i < 2; ++i) {
            if (streams[i].read >= 0 && watched[i + 1].revents != 0 && !passOn(streams[i], i, latest))
                streams[i].read = -1;  // the Pipe still closes it
        }
        exit = posix::collectIfEnded(pid);
        if (exit) break;

        if (signals.received() != 0) stopping.request(pid);
        const bool showNow = (!showing && Clock::now() - start >= grace) || showing == Showing::NotYet;
        if (showNow && !stopping.requested()) showing = display.show();
        const bool shown = showing == Showing::Shown;
        if (shown && display.refresh(std::chrono::duration_cast<milliseconds>(Clock::now() - start), latest.lines()))
            stopping.request(pid);
        stopping.insist(pid);
    }
    if (process >= 0) ::close(process);
    // What the program wrote just before its end. A child it left behind may hold the
    // pipes open: only what is there now is taken.
    for (int i = 0; i < 2; ++i)
        if (streams[i].read >= 0) passOn(streams[i], i, latest);
    if (showing == Showing::Shown) display.close();
    stopping.finish(pid);
    return ending(*exit, stopping, signals);
}

Outcome<ProgramExit> runUnwatched(const std::vector<std::string>& argv) {
    const posix::StopSignals signals;
    const Outcome<pid_t> started = posix::startProgram(argv, ghostscriptStart(posix::kInherit, posix::kInherit));
    if (!started) return started.failure();
    const pid_t pid = *started;
    const int process = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    posix::GroupStop stopping(kStopPatience);
    std::optional<ProgramExit> exit;
    while (!(exit = posix::collectIfEnded(pid))) {
        if (signals.received() != 0) stopping.request(pid);
        stopping.insist(pid);
        // Nothing but the program's end or a signal wakes us, unless a stop is under
        // way (its patience) or the kernel has no process descriptor.
        milliseconds wait{-1};
        if (stopping.requested()) wait = kRefreshEvery;
        if (process < 0) wait = kLookForTheEndEvery;
        pollfd watched[2] = {{process, POLLIN, 0}, {stopping.requested() ? -1 : signals.descriptor(), POLLIN, 0}};
        ::poll(watched, 2, static_cast<int>(wait.count()));
    }
    if (process >= 0) ::close(process);
    stopping.finish(pid);
    return ending(*exit, stopping, signals);
}

}  // namespace orvane
