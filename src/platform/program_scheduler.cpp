#include "platform/program_scheduler.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/font_substitutions.h"
#include "platform/held_output.h"
#include "platform/latest_lines.h"

namespace orvane {

namespace {

using std::chrono::milliseconds;
using Clock = Processes::Clock;

// How often a shown display is refreshed (and so how quickly it answers a click).
constexpr milliseconds kRefreshEvery{40};
// What the programs waiting for their turn to be passed on may have written, all
// together, before the rest goes to the backend's spill: a drop of thousands of files
// behind a slow first one costs no more memory than this.
constexpr std::size_t kHeldInMemory = std::size_t{16} << 20;
// Without a spill, what one waiting program may have written before it is no longer
// read: it then pauses at its next write until its turn comes. Ghostscript's page
// lines take a few kilobytes.
constexpr std::size_t kHeldShare = std::size_t{1} << 20;

// How often a batch that waits before its next program is asked again.
constexpr milliseconds kAskAgainEvery{100};

// The lines of a running program kept for the progress display.
constexpr std::size_t kLatestLines = 64;

// One program of the batch, from its start until its output has been passed on.
struct Scheduled {
    Scheduled(ProgramCall started, ProcessId startedAs) : call(std::move(started)), id(startedAs) {}

    ProgramCall call;
    ProcessId id;
    LatestLines latest{kLatestLines};
    SubstitutedJapaneseFonts substitutedFonts;
    std::optional<ProgramExit> exit;  // once it has ended
    // What it wrote while an earlier program's output was still being passed on.
    HeldOutput held;
    bool reading = true;

    bool running() const { return !exit; }

    void take(int stream, std::string_view piece, bool passedNow, Processes& processes, OutputStore& store) {
        latest.add(stream, piece);
        substitutedFonts.add(stream, piece);
        if (passedNow) return processes.passOn(stream, piece);
        store.hold(held, stream, piece);
    }
    void passHeld(Processes& processes, OutputStore& store) {
        if (held.empty()) return;
        store.release(held, [&](int stream, std::string_view bytes) { processes.passOn(stream, bytes); });
    }
    // Once its output has been passed on: a Japanese font Ghostscript drew in Courier
    // leaves no other trace than a line among its own, and an exit status of 0. A run
    // that was stopped leaves no PDF to speak of.
    void tellSubstitutedFonts(Processes& processes) const {
        if (exit && exit->kind == ProgramExit::Kind::Cancelled) return;
        for (const FontSubstitution& substitution : substitutedFonts.found())
            processes.passOn(1, substitutionNotice(call.subject, substitution) + "\n");
    }
};

class Scheduler {
public:
    Scheduler(ProgramBatch& batch, Processes& processes, const ScheduleOptions& options)
        : batch_(batch), processes_(processes), options_(options), atOnce_(std::max(options.atOnce, 1u)),
          start_(processes.now()), store_(kHeldInMemory, [&processes] { return processes.spillFile(); }) {}

    void run() {
        for (startWhatFits(); running() > 0 || waiting(); startWhatFits()) {
            for (const ProcessEvent& event : processes_.wait(nextLook())) take(event);
            passOnInOrder();
            readOnlyWhatMayBeHeld();
            watchOverDisplay();
            watchOverWait();
        }
        passOnInOrder();
        tellWaiting("");
        if (showing_ == Showing::Shown) options_.display->close();
    }

private:
    using Showing = ProgressDisplay::Showing;

    void startWhatFits() {
        while (more_ && !stopped_ && running() < atOnce_) {
            if (askAgainAt_ && processes_.now() < *askAgainAt_) break;
            std::optional<ProgramCall> call = batch_.next();
            askAgainAt_.reset();
            if (!call) {
                waitOrEnd();
                break;
            }
            tellWaiting("");
            const Outcome<ProcessId> started = processes_.start(*call, options_.window);
            if (!started) {
                batch_.ended(*call, started.failure());
                continue;
            }
            order_.push_back(std::make_unique<Scheduled>(std::move(*call), *started));
        }
    }

    // Next() gave nothing: the batch waits (and is asked again soon) or is done.
    void waitOrEnd() {
        const std::optional<std::string> why = batch_.waitingFor();
        if (!why) {
            more_ = false;
            return tellWaiting("");
        }
        askAgainAt_ = processes_.now() + kAskAgainEvery;
        tellWaiting(*why);
    }

    bool waiting() const { return more_ && !stopped_ && askAgainAt_.has_value(); }

    void tellWaiting(const std::string& what) {
        if (what == waitingFor_) return;
        waitingFor_ = what;
        if (options_.display) options_.display->waiting(what);
    }

    // The person gave up the wait: the batch is asked at once, and says it is done.
    void watchOverWait() {
        if (!waiting() || !options_.display || !options_.display->waitGivenUp()) return;
        batch_.giveUpWaiting();
        askAgainAt_ = processes_.now();
    }

    // Until the grace period ends, nothing but the programs (and a batch that waits)
    // wakes the scheduler; while a display is being shown, or a stop is under way, it
    // looks regularly.
    std::optional<Clock::time_point> nextLook() const {
        if (showing_ == Showing::NotYet || showing_ == Showing::Shown || stopped_)
            return processes_.now() + kRefreshEvery;
        std::optional<Clock::time_point> look;
        if (options_.display && !showing_) look = start_ + options_.grace;
        if (waiting()) look = look ? std::min(*look, *askAgainAt_) : *askAgainAt_;
        return look;
    }

    void take(const ProcessEvent& event) {
        if (event.kind == ProcessEvent::Kind::StopSignal) {
            if (signal_ == 0) signal_ = event.signal;
            return stopAll();
        }
        const auto found = std::find_if(order_.begin(), order_.end(),
                                        [&](const auto& program) { return program->id == event.process; });
        if (found == order_.end() || !(*found)->running()) return;
        Scheduled& program = **found;
        if (event.kind == ProcessEvent::Kind::Output)
            return program.take(event.stream, event.bytes, found == order_.begin(), processes_, store_);
        program.exit = ending(event.exit);
        // Shown only while it runs: a drop of thousands of files keeps none of them for
        // the programs that wait for their turn.
        program.latest = LatestLines{kLatestLines};
        batch_.ended(program.call, *program.exit);
    }

    // How the program ended for the batch: its own end, or a stop, and whose.
    ProgramExit ending(const ProgramExit& exit) const {
        if (!stopped_) return exit;
        return ProgramExit{ProgramExit::Kind::Cancelled, 0, signal_};
    }

    // The first program's output goes on as it comes; once it has ended, what the
    // program has to say about it, then the next one's kept output, and then its
    // output as it comes.
    void passOnInOrder() {
        while (!order_.empty()) {
            order_.front()->passHeld(processes_, store_);
            if (order_.front()->running()) return;
            order_.front()->tellSubstitutedFonts(processes_);
            order_.pop_front();
        }
    }

    // The first program is always read. One whose output waits for its turn is read
    // while a spill takes what memory cannot, or while memory has room; without a
    // spill, only until it holds its share.
    bool mayRead(const Scheduled& program) const {
        if (store_.spilling()) return true;
        if (!store_.memoryLeft()) return false;
        return !store_.withoutSpill() || program.held.bytes() < kHeldShare;
    }

    void readOnlyWhatMayBeHeld() {
        for (std::size_t i = 0; i < order_.size(); ++i) {
            Scheduled& program = *order_[i];
            const bool reading = i == 0 || mayRead(program);
            if (!program.running() || reading == program.reading) continue;
            program.reading = reading;
            processes_.setReading(program.id, reading);
        }
    }

    void stopAll() {
        if (waiting()) batch_.waitStopped(signal_);
        stopped_ = true;
        for (const auto& program : order_)
            if (program->running()) processes_.stop(program->id);
    }

    // A shown display stays refreshed while a stop is under way, so that its window
    // keeps answering until the last program has gone.
    void watchOverDisplay() {
        if (!options_.display || (running() == 0 && !waiting())) return;
        const bool graceOver = processes_.now() - start_ >= options_.grace;
        const bool showNow = !stopped_ && ((!showing_ && graceOver) || showing_ == Showing::NotYet);
        if (showNow) showing_ = options_.display->show();
        if (showing_ == Showing::Shown && options_.display->refresh(sinceStart(), runningPrograms()) && !stopped_)
            stopAll();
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

    milliseconds sinceStart() const { return std::chrono::duration_cast<milliseconds>(processes_.now() - start_); }

    ProgramBatch& batch_;
    Processes& processes_;
    const ScheduleOptions options_;
    const unsigned atOnce_;
    const Clock::time_point start_;
    OutputStore store_;  // what waits for its turn; before order_, which holds into it
    std::deque<std::unique_ptr<Scheduled>> order_;  // started, in order, until passed on
    bool more_ = true;
    bool stopped_ = false;
    int signal_ = 0;                  // the stop signal that stopped the batch
    std::optional<Showing> showing_;  // nothing before the grace period is over
    std::optional<Clock::time_point> askAgainAt_;  // while the batch waits before its next program
    std::string waitingFor_;                       // what it waits for, as the display was told
};

}  // namespace

void runScheduled(ProgramBatch& batch, Processes& processes, const ScheduleOptions& options) {
    Scheduler(batch, processes, options).run();
}

}  // namespace orvane
