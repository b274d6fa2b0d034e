#include "platform/linux/supervised_programs.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <utility>

#include "platform/font_substitutions.h"
#include "platform/latest_lines.h"
#include "platform/linux/posix_io.h"
#include "platform/linux/posix_process.h"
#include "platform/linux/stop_signals.h"
#include "platform/system_text.h"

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
// What a program waiting for its turn to be passed on may have written before it is
// made to wait: beyond this its pipes are not read, and it pauses at its next write
// until its turn comes. Ghostscript's page lines take a few kilobytes.
constexpr std::size_t kHeldBytes = std::size_t{1} << 20;
// What one look takes of a stream: a pipe's worth, so that a program that writes
// without pause does not keep the others, the display and a stop waiting.
constexpr std::size_t kReadPerLook = std::size_t{64} << 10;
// What is left in a pipe when its program has ended: at most the largest pipe.
constexpr std::size_t kLeftInAPipe = std::size_t{1} << 20;

// Both ends of a pipe, closed on every way out.
class Pipe {
public:
    Pipe() {
        if (::pipe2(ends_, O_CLOEXEC) != 0) ends_[0] = ends_[1] = -1;
    }
    ~Pipe() {
        closeWriteEnd();
        closeReadEnd();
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
    void closeReadEnd() {
        if (ends_[0] >= 0) ::close(ends_[0]);
        ends_[0] = -1;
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

// Our own standard output and error. A reader of ours that went away is written to
// no more; the programs' runs matter more.
class OurOutput {
public:
    void write(int target, std::string_view bytes) {
        bool& broken = broken_[target == STDERR_FILENO ? 1 : 0];
        if (!broken && !posix::writeAll(target, bytes)) broken = true;
    }

private:
    bool broken_[2] = {false, false};
};

// One program of a supervised batch, from its start until its output has been passed on.
struct Supervised {
    explicit Supervised(ProgramCall started) : call(std::move(started)) {}
    ~Supervised() {
        if (process >= 0) ::close(process);
    }
    Supervised(const Supervised&) = delete;
    Supervised& operator=(const Supervised&) = delete;

    ProgramCall call;
    Pipe pipes[2];  // standard output and error, our ends read
    pid_t pid = -1;
    int process = -1;
    LatestLines latest{64};
    SubstitutedJapaneseFonts substitutedFonts;
    posix::GroupStop stopping{kStopPatience};
    std::optional<ProgramExit> exit;  // once it has ended
    // What it wrote while an earlier program's output was still being passed on: the
    // target descriptor and the bytes, in the order written.
    std::vector<std::pair<int, std::string>> held;
    std::size_t heldBytes = 0;

    bool running() const { return !exit; }
    // How much of its output one look may take: a pipe's worth when it is passed on
    // now; when it waits for its turn, no more than is left below the limit.
    std::size_t roomToRead(bool passedNow) const {
        if (passedNow) return kReadPerLook;
        return std::min(kReadPerLook, kHeldBytes - std::min(kHeldBytes, heldBytes));
    }
    int readEnd(int stream) const { return pipes[stream].readEnd(); }
    void closeStream(int stream) { pipes[stream].closeReadEnd(); }

    void take(int stream, std::string_view piece, bool passedNow, OurOutput& output) {
        latest.add(stream, piece);
        substitutedFonts.add(stream, piece);
        const int target = stream == 0 ? STDOUT_FILENO : STDERR_FILENO;
        if (passedNow) return output.write(target, piece);
        if (held.empty() || held.back().first != target) held.emplace_back(target, std::string());
        held.back().second += piece;
        heldBytes += piece.size();
    }
    void passHeld(OurOutput& output) {
        for (const auto& [target, bytes] : held) output.write(target, bytes);
        held.clear();
        heldBytes = 0;
    }
    // Once its output has been passed on: a Japanese font Ghostscript drew in Courier
    // leaves no other trace than a line among its own, and an exit status of 0. A run
    // that was stopped leaves no PDF to speak of.
    void tellSubstitutedFonts(OurOutput& output) const {
        if (exit && exit->kind == ProgramExit::Kind::Cancelled) return;
        for (const FontSubstitution& substitution : substitutedFonts.found())
            output.write(STDERR_FILENO, substitutionNotice(call.subject, substitution) + "\n");
    }
};

Outcome<std::unique_ptr<Supervised>> startSupervised(const ProgramCall& call) {
    const Outcome<std::vector<std::string>> argv = argvOf(call);
    if (!argv) return argv.failure();
    auto supervised = std::make_unique<Supervised>(call);
    Pipe* pipes = supervised->pipes;
    if (!pipes[0].ok() || !pipes[1].ok()) return Failure{"cannot make pipes for " + argv->front()};
    const Outcome<pid_t> started =
        posix::startProgram(*argv, ghostscriptStart(pipes[0].writeEnd(), pipes[1].writeEnd()));
    for (int stream = 0; stream < 2; ++stream) {
        // The program holds them now; ours would keep the pipes open.
        pipes[stream].closeWriteEnd();
        ::fcntl(pipes[stream].readEnd(), F_SETFL, O_NONBLOCK);
    }
    if (!started) return started.failure();
    supervised->pid = *started;
    supervised->process = processDescriptor(*started);
    return supervised;
}

// Reads what is there of one stream, up to `budget` bytes, and takes it; closes the
// stream at its end.
void readStream(Supervised& program, int stream, bool passedNow, OurOutput& output, std::size_t budget) {
    char buffer[4096];
    for (std::size_t taken = 0; taken < budget;) {
        const ssize_t n = ::read(program.readEnd(stream), buffer, std::min(sizeof buffer, budget - taken));
        if (n > 0) {
            program.take(stream, std::string_view(buffer, static_cast<std::size_t>(n)), passedNow, output);
            taken += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return;
        return program.closeStream(stream);  // the end, or an error that ends it as well
    }
}


// The programs of one batch while it runs.
class SupervisedBatch {
public:
    SupervisedBatch(ProgramBatch& batch, unsigned atOnce, ProgressDisplay* display, milliseconds grace)
        : batch_(batch), atOnce_(std::max(atOnce, 1u)), display_(display), grace_(grace) {}

    void run() {
        const PipeSignalIgnored pipeSignal;
        for (startWhatFits(); running() > 0; startWhatFits()) {
            waitForSomething();
            readOutput();
            collectEnded();
            passOnInOrder();
            if (signals_.received() != 0) stopAll();
            watchOverDisplay();
            for (const auto& program : order_)
                if (program->running()) program->stopping.insist(program->pid);
        }
        passOnInOrder();
        if (showing_ == ProgressDisplay::Showing::Shown) display_->close();
    }

private:
    using Showing = ProgressDisplay::Showing;

    void startWhatFits() {
        while (more_ && !stopped_ && running() < atOnce_) {
            std::optional<ProgramCall> call = batch_.next();
            if (!call) {
                more_ = false;
                break;
            }
            Outcome<std::unique_ptr<Supervised>> started = startSupervised(*call);
            if (!started) {
                batch_.ended(*call, started.failure());
                continue;
            }
            order_.push_back(std::move(started).value());
        }
    }

    // Until the grace period ends, nothing but a program's end or output wakes us;
    // while a display is shown, or a stop is under way, it is looked at regularly.
    void waitForSomething() {
        const milliseconds elapsed = sinceStart();
        milliseconds wait{-1};
        if (display_ && !showing_) wait = std::max(grace_ - elapsed, milliseconds{0});
        if (showing_ == Showing::NotYet || showing_ == Showing::Shown || stopped_) wait = kRefreshEvery;
        std::vector<pollfd> watched;
        // A signal that came stays readable: looked at until the stop is under way.
        watched.push_back({stopped_ ? -1 : signals_.descriptor(), POLLIN, 0});
        for (std::size_t i = 0; i < order_.size(); ++i) {
            const Supervised& program = *order_[i];
            if (!program.running()) continue;
            if (program.process < 0 && (wait.count() < 0 || wait > kLookForTheEndEvery)) wait = kLookForTheEndEvery;
            watched.push_back({program.process, POLLIN, 0});
            // A program whose output waits for its turn and has written enough waits too.
            const bool readable = program.roomToRead(i == 0) > 0;
            for (int stream = 0; stream < 2; ++stream)
                watched.push_back({readable ? program.readEnd(stream) : -1, POLLIN, 0});
        }
        ::poll(watched.data(), watched.size(), static_cast<int>(wait.count()));
    }

    void readOutput() {
        for (std::size_t i = 0; i < order_.size(); ++i) {
            Supervised& program = *order_[i];
            if (!program.running()) continue;
            for (int stream = 0; stream < 2; ++stream) {
                const std::size_t room = program.roomToRead(i == 0);
                if (program.readEnd(stream) >= 0 && room > 0) readStream(program, stream, i == 0, output_, room);
            }
        }
    }

    void collectEnded() {
        for (std::size_t i = 0; i < order_.size(); ++i) {
            Supervised& program = *order_[i];
            if (!program.running()) continue;
            const std::optional<ProgramExit> exit = posix::collectIfEnded(program.pid);
            if (!exit) continue;
            // What it wrote just before its end. A child it left behind may hold the
            // pipes open: only what is there now is taken.
            for (int stream = 0; stream < 2; ++stream) {
                if (program.readEnd(stream) >= 0) readStream(program, stream, i == 0, output_, kLeftInAPipe);
                program.closeStream(stream);
            }
            program.stopping.finish(program.pid);
            program.exit = ending(*exit, program.stopping, signals_);
            batch_.ended(program.call, *program.exit);
        }
    }

    // The first program's output goes on as it comes; once it has ended, what the
    // program has to say about it, then the next one's kept output, and then its
    // output as it comes.
    void passOnInOrder() {
        while (!order_.empty()) {
            order_.front()->passHeld(output_);
            if (order_.front()->running()) return;
            order_.front()->tellSubstitutedFonts(output_);
            order_.pop_front();
        }
    }

    void stopAll() {
        stopped_ = true;
        for (const auto& program : order_)
            if (program->running()) program->stopping.request(program->pid);
    }

    // A shown display stays refreshed while a stop is under way, so that its window
    // keeps answering until the last program has gone.
    void watchOverDisplay() {
        if (!display_ || running() == 0) return;
        const bool showNow = !stopped_ && ((!showing_ && sinceStart() >= grace_) || showing_ == Showing::NotYet);
        if (showNow) showing_ = display_->show();
        if (showing_ == Showing::Shown && display_->refresh(sinceStart(), runningPrograms())) stopAll();
    }

    std::vector<RunningProgram> runningPrograms() const {
        std::vector<RunningProgram> running;
        for (const auto& program : order_)
            if (program->running()) running.push_back({&program->call, program->latest.lines()});
        return running;
    }

    // Started programs wait in order_ until their output is passed on; some have ended.
    unsigned running() const {
        return static_cast<unsigned>(std::count_if(order_.begin(), order_.end(),
                                                   [](const auto& program) { return program->running(); }));
    }

    milliseconds sinceStart() const { return std::chrono::duration_cast<milliseconds>(Clock::now() - start_); }

    ProgramBatch& batch_;
    const unsigned atOnce_;
    ProgressDisplay* display_;
    const milliseconds grace_;
    const posix::StopSignals signals_;  // from before the first start: none goes unseen
    const Clock::time_point start_ = Clock::now();
    OurOutput output_;
    std::deque<std::unique_ptr<Supervised>> order_;  // started, in order, until passed on
    bool more_ = true;
    bool stopped_ = false;
    std::optional<Showing> showing_;  // nothing before the grace period is over
};

}  // namespace

void runSupervised(ProgramBatch& batch, unsigned atOnce, ProgressDisplay* display, milliseconds grace) {
    SupervisedBatch(batch, atOnce, display, grace).run();
}

}  // namespace orvane
