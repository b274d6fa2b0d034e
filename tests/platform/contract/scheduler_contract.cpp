// The scheduler contract: what runScheduled over a backend's processes must do, the
// same on every backend (see scheduler_contract.h).

#include "platform/contract/scheduler_contract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/program_scheduler.h"

namespace orvane::contract {

std::string contractFill(std::size_t bytes) {
    std::string filled(bytes, '\0');
    for (std::size_t at = 0; at < bytes; ++at) filled[at] = static_cast<char>('a' + at % 26);
    return filled;
}

namespace {

using Kind = ProgramExit::Kind;

// The backend's processes, with what is passed on to this program's output kept for
// the test instead.
class Recorded final : public Processes {
public:
    explicit Recorded(std::unique_ptr<Processes> real) : real_(std::move(real)) {}

    Outcome<ProcessId> start(const ProgramCall& call, ProgramWindow window) override {
        return real_->start(call, window);
    }
    void setReading(ProcessId process, bool reading) override { real_->setReading(process, reading); }
    std::vector<ProcessEvent> wait(std::optional<Clock::time_point> until) override { return real_->wait(until); }
    void stop(ProcessId process) override { real_->stop(process); }
    Clock::time_point now() const override { return real_->now(); }
    void passOn(int stream, std::string_view bytes) override {
        if (passed.empty() || passed.back().first != stream) passed.emplace_back(stream, std::string());
        passed.back().second += bytes;
    }
    std::unique_ptr<OutputSpill> spillFile() override { return real_->spillFile(); }

    // What was passed on: each stretch of one stream, in order.
    std::vector<std::pair<int, std::string>> passed;

private:
    std::unique_ptr<Processes> real_;
};

// A batch of calls, handed out in order; records how each ended and how many ran at once.
class Batch final : public ProgramBatch {
public:
    explicit Batch(std::vector<ProgramCall> calls) : calls_(std::move(calls)) {
        for (std::size_t i = 0; i < calls_.size(); ++i) calls_[i].index = static_cast<int>(i + 1);
    }

    std::optional<ProgramCall> next() override {
        if (given_ == calls_.size()) return std::nullopt;
        ++running_;
        mostAtOnce = std::max(mostAtOnce, running_);
        return calls_[given_++];
    }
    void ended(const ProgramCall& call, const Outcome<ProgramExit>& exit) override {
        --running_;
        endOrder.push_back(call.index);
        exits.resize(calls_.size());
        exits[static_cast<std::size_t>(call.index - 1)] = exit;
    }

    std::size_t given() const { return given_; }
    const Outcome<ProgramExit>& exitOf(int index) const { return *exits.at(static_cast<std::size_t>(index - 1)); }

    unsigned mostAtOnce = 0;
    std::vector<int> endOrder;
    std::vector<std::optional<Outcome<ProgramExit>>> exits;

private:
    std::vector<ProgramCall> calls_;
    std::size_t given_ = 0;
    unsigned running_ = 0;
};

// A display that shows at once and asks to stop once it sees `runningToStop` programs
// running, each of which has written `readyLine` last when one is given.
class StoppingDisplay final : public ProgressDisplay {
public:
    explicit StoppingDisplay(std::size_t runningToStop, std::string readyLine = {})
        : runningToStop_(runningToStop), readyLine_(std::move(readyLine)) {}
    Showing show() override { return Showing::Shown; }
    bool refresh(std::chrono::milliseconds, const std::vector<RunningProgram>& running) override {
        const auto ready = [&](const RunningProgram& program) {
            return readyLine_.empty() || (!program.latestLines.empty() && program.latestLines.back() == readyLine_);
        };
        if (running.size() >= runningToStop_ && std::all_of(running.begin(), running.end(), ready)) asked = true;
        return asked;
    }
    void close() override { closed = true; }

    bool asked = false;
    bool closed = false;

private:
    std::size_t runningToStop_;
    std::string readyLine_;
};

class SchedulerContract : public ::testing::Test {
protected:
    std::unique_ptr<SchedulerBackend> backend = makeSchedulerBackend();
    Recorded processes{backend->processes()};

    ProgramCall child(const std::vector<std::string>& words) { return backend->child(words); }

    void run(Batch& batch, ScheduleOptions options) { runScheduled(batch, processes, options); }

    // What was passed on to one stream, all of it.
    std::string passedOn(int stream) const {
        std::string all;
        for (const auto& [passedStream, bytes] : processes.passed)
            if (passedStream == stream) all += bytes;
        return all;
    }
};

TEST_F(SchedulerContract, EndsAreToldAsTheyComeAndExitStatusesKept) {
    Batch batch({child({"sleep:4000", "exit:0"}), child({"sleep:100", "exit:2"}), child({"sleep:1500", "exit:0"})});
    run(batch, {.atOnce = 3});
    EXPECT_EQ(batch.endOrder, (std::vector<int>{2, 3, 1}));
    for (const auto& [index, code] : {std::pair{1, 0}, {2, 2}, {3, 0}}) {
        ASSERT_TRUE(batch.exitOf(index)) << index;
        EXPECT_EQ(batch.exitOf(index)->kind, Kind::Exited) << index;
        EXPECT_EQ(batch.exitOf(index)->exitCode, code) << index;
    }
}

TEST_F(SchedulerContract, OutputIsPassedOnInTheOrderTheProgramsStarted) {
    if (!backend->readsOutput(ProgramWindow::Hidden)) GTEST_SKIP() << "no output is read";
    // Writes to two streams come through two pipes, which no system orders: a program
    // that switches streams pauses a little first, or its output could come either way.
    Batch batch({child({"out:a1", "sleep:4000", "err:a2", "sleep:50", "out:a3"}),
                 child({"out:b1", "sleep:50", "err:b2"}), child({"err:c1", "sleep:1500", "out:c2"})});
    run(batch, {.atOnce = 3, .window = ProgramWindow::Hidden});
    EXPECT_EQ(batch.endOrder, (std::vector<int>{2, 3, 1}));
    // Each program's stretches follow the previous program's; within one, as written.
    const std::vector<std::pair<int, std::string>> expected{
        {0, "a1\n"}, {1, "a2\n"}, {0, "a3\nb1\n"}, {1, "b2\nc1\n"}, {0, "c2\n"}};
    EXPECT_EQ(processes.passed, expected);
}

TEST_F(SchedulerContract, NoMoreRunAtOnceThanAskedAndEveryOneRuns) {
    std::vector<ProgramCall> calls;
    for (int i = 0; i < 5; ++i) calls.push_back(child({"sleep:200", "exit:" + std::to_string(i)}));
    Batch batch(calls);
    run(batch, {.atOnce = 2});
    EXPECT_EQ(batch.mostAtOnce, 2u);
    ASSERT_EQ(batch.endOrder.size(), 5u);
    for (int index = 1; index <= 5; ++index) EXPECT_EQ(batch.exitOf(index)->exitCode, index - 1);
}

TEST_F(SchedulerContract, AProgramThatCannotStartEndsAsAFailureAndTheOthersRun) {
    Batch batch({child({"exit:0"}), backend->missingProgram(), child({"exit:4"})});
    run(batch, {.atOnce = 1});
    EXPECT_EQ(batch.endOrder, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(batch.exitOf(2));
    EXPECT_EQ(batch.exitOf(2).failure().kind, FailureKind::FileMissing);
    EXPECT_EQ(batch.exitOf(3)->exitCode, 4);
}

TEST_F(SchedulerContract, AStopEndsEveryRunningProgramCancelledAndStartsNoFurtherOne) {
    for (const ProgramWindow window : {ProgramWindow::Shown, ProgramWindow::Hidden}) {
        SCOPED_TRACE(window == ProgramWindow::Shown ? "shown" : "hidden");
        Recorded fresh(backend->processes());
        Batch batch({child({"sleep:60000"}), child({"sleep:60000"}), child({"exit:0"})});
        StoppingDisplay display(2);
        runScheduled(batch, fresh, {.atOnce = 2, .window = window, .display = &display, .grace = {}});
        EXPECT_TRUE(display.asked);
        EXPECT_TRUE(display.closed);
        EXPECT_EQ(batch.given(), 2u);
        for (const int index : {1, 2}) {
            ASSERT_TRUE(batch.exitOf(index)) << index;
            EXPECT_EQ(batch.exitOf(index)->kind, Kind::Cancelled) << index;
            EXPECT_EQ(batch.exitOf(index)->stopSignal, 0) << index;
        }
    }
}

TEST_F(SchedulerContract, AProgramThatRefusesThePoliteStopIsMadeToEnd) {
    if (!backend->hasPoliteStop()) GTEST_SKIP() << "every stop ends the program at once";
    // Told to ignore the request before it can be asked: it lives until made to end.
    Batch batch({child({"ignore-stop", "out:ready", "sleep:60000"})});
    StoppingDisplay display(1, "ready");
    run(batch, {.atOnce = 1, .window = ProgramWindow::Hidden, .display = &display, .grace = {}});
    ASSERT_TRUE(batch.exitOf(1));
    EXPECT_EQ(batch.exitOf(1)->kind, Kind::Cancelled);
}

TEST_F(SchedulerContract, MuchOutputIsPassedOnWholeAndInOrder) {
    if (!backend->readsOutput(ProgramWindow::Hidden)) GTEST_SKIP() << "no output is read";
    // The second writes far more than is held for a program waiting for its turn, while
    // the first still runs: it waits for its turn to write the rest.
    Batch batch({child({"sleep:1500", "fill:300000"}), child({"fill:5000000", "exit:3"})});
    run(batch, {.atOnce = 2, .window = ProgramWindow::Hidden});
    const std::string out = passedOn(0);
    ASSERT_EQ(out.size(), 5300000u);
    EXPECT_TRUE(out == contractFill(300000) + contractFill(5000000)) << "the bytes or their order differ";
    EXPECT_EQ(batch.exitOf(2)->exitCode, 3);
}

// Beyond what the scheduler keeps in memory for all the waiting programs together: a
// backend with a spill takes the rest there, one without makes them wait; either way
// nothing is lost and the order holds.
TEST_F(SchedulerContract, OutputBeyondTheMemoryBoundIsPassedOnWholeAndInOrder) {
    if (!backend->readsOutput(ProgramWindow::Hidden)) GTEST_SKIP() << "no output is read";
    Batch batch({child({"sleep:1500", "fill:100000"}), child({"fill:12000000"}), child({"fill:9000000", "exit:2"})});
    run(batch, {.atOnce = 3, .window = ProgramWindow::Hidden});
    const std::string out = passedOn(0);
    ASSERT_EQ(out.size(), 21100000u);
    EXPECT_TRUE(out == contractFill(100000) + contractFill(12000000) + contractFill(9000000))
        << "the bytes or their order differ";
    EXPECT_EQ(batch.exitOf(3)->exitCode, 2);
}

}  // namespace
}  // namespace orvane::contract
