#pragma once
// The fake's processes: programs that play a script on a virtual clock, for the
// scheduler's tests and the core's. Nothing runs and nothing sleeps: wait() jumps the
// clock to the next thing a script says happens.
//
// Who makes the processes says how each call is played (FakeScripter): the fake
// platform's batches script every call from the platform's knobs (fake_platform.h),
// the scheduler contract plays the contract child's words (FakeScript::fromWords).
// The call itself carries no mark of it.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/processes.h"

namespace orvane {

// What one started program does, step by step, from its start.
struct FakeScript {
    struct Step {
        std::chrono::milliseconds pause{};  // before it writes
        int stream = 0;                     // 0 standard output, 1 standard error
        std::string bytes{};
    };
    std::vector<Step> steps{};
    // Its own end: `pauseBeforeEnd` after its last step; or, when it ends in its turn,
    // once the turn keeper names it, taking no time and whatever of its steps are
    // left (for the tests that order the ends of programs rather than time them).
    std::chrono::milliseconds pauseBeforeEnd{};
    bool endsInTurn = false;
    ProgramExit exit{};
    // Lives through the polite stop: only made to end, 2 s later.
    bool refusesPoliteStop = false;
    // At its end this program is told a stop signal with this number (0: as if the
    // person had asked, which only a display could otherwise do), together with the
    // program's end, as killed.
    std::optional<int> stopSignalAtEnd{};

    // The contract's child program (contract_child.cpp) called with these words, its
    // sleeps in virtual time; fill:N comes in pieces of a pipe's size, as it is read.
    static FakeScript fromWords(std::span<const std::string> words);
};

// How each call is played; a Failure: it cannot be started.
using FakeScripter = std::function<Outcome<FakeScript>(const ProgramCall&)>;
// Which of the programs waiting for their turn ends now: an index into `waiting`
// (their calls, in the order started); nothing: none now.
using FakeTurnKeeper = std::function<std::optional<std::size_t>(const std::vector<const ProgramCall*>& waiting)>;

class FakeProcesses final : public Processes {
public:
    // Without a turn keeper, the program waiting longest ends first.
    explicit FakeProcesses(FakeScripter scripter, FakeTurnKeeper turns = {});

    Outcome<ProcessId> start(const ProgramCall& call, ProgramWindow window) override;
    void setReading(ProcessId process, bool reading) override;
    // Tells, at the earliest time anything happens: at most one happening of each
    // program (a write, or its end, with a scripted stop signal before it), in the
    // order they were started. When
    // no step is due now, a program waiting for its turn ends now if the turn keeper
    // names one (whatever of its steps are left). Otherwise the clock moves to the
    // next step due, or to `until`. Throws std::logic_error when nothing could ever
    // happen and nothing limits the wait: a real one would never return.
    std::vector<ProcessEvent> wait(std::optional<Clock::time_point> until) override;
    // Ends the program at once, or 2 s later when it refuses the polite stop; it
    // ends as killed (Crashed).
    void stop(ProcessId process) override;
    Clock::time_point now() const override { return now_; }
    void passOn(int stream, std::string_view bytes) override;
    // A store in memory that counts what it was given; nothing once refuseSpill() was called.
    std::unique_ptr<OutputSpill> spillFile() override;

    // --- what the tests ask of it
    // No spill can be made, as where the backend has no place for one.
    void refuseSpill() { spillRefused_ = true; }

    // Where a stop signal to this program shows (the fake platform's, scripted): once
    // it says one arrived, the next wait() tells it before anything else, as the real
    // processes tell theirs from the signals' pipe.
    void hearStopSignalsFrom(std::function<int()> arrived) { stopSignal_ = std::move(arrived); }

    // --- what the tests look at
    unsigned mostAtOnce() const { return mostAtOnce_; }
    // Whether every running program has played all its steps.
    bool everyStepPlayed() const;
    // What the scheduler wrote to the spills it was given, all together.
    std::size_t spilledBytes() const { return *spilled_; }
    // What was passed on to this program's standard output (0) or error (1).
    const std::string& passedOn(int stream) const { return passedOn_.at(static_cast<std::size_t>(stream)); }

private:
    struct Playing {
        ProgramCall call;
        FakeScript script;
        Clock::time_point dueAt;  // when its next step, or its own end, comes
        std::size_t step = 0;     // the next one
        bool reading = true;
        std::optional<Clock::time_point> endsStoppedAt{};  // once stopped
        bool ended = false;

        bool stepsLeft() const { return step < script.steps.size(); }
    };
    Playing& playing(ProcessId process) { return programs_.at(static_cast<std::size_t>(process - 1)); }
    // When the program's next happening comes, if it has one of its own (not one
    // that waits for its turn or for its output to be read).
    std::optional<Clock::time_point> nextFor(const Playing& program) const;
    std::optional<Clock::time_point> nextDue() const;
    void playNow(std::vector<ProcessEvent>& events);
    void play(ProcessId id, Playing& program, std::vector<ProcessEvent>& events);
    void end(ProcessId id, Playing& program, std::vector<ProcessEvent>& events, const ProgramExit& exit);
    bool endInTurn(std::vector<ProcessEvent>& events);
    unsigned running() const;

    FakeScripter scripter_;
    FakeTurnKeeper turns_;
    std::function<int()> stopSignal_;
    bool stopSignalTold_ = false;
    Clock::time_point now_{};
    std::vector<Playing> programs_;  // every one started, in order; its ProcessId is its place + 1
    unsigned mostAtOnce_ = 0;
    std::vector<std::string> passedOn_{2};
    bool spillRefused_ = false;
    // Shared with the spills, which the scheduler may keep longer than it keeps us.
    std::shared_ptr<std::size_t> spilled_ = std::make_shared<std::size_t>(0);
};

}  // namespace orvane
