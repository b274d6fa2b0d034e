// The fake's processes as the core's tests rely on them beyond the scheduler contract:
// the virtual clock, a program not read, the two ways a stop ends a program, the
// scripted stop signal and the programs that end in their turn.

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/contract/scheduler_contract.h"
#include "platform/fake/fake_processes.h"

namespace orvane {
namespace {

using std::chrono::milliseconds;
using Kind = ProcessEvent::Kind;

// One event as the tests compare it: when, what, of which program.
struct Seen {
    long long at;  // ms on the virtual clock
    Kind kind;
    ProcessId process;
    std::string bytes{};
    friend bool operator==(const Seen&, const Seen&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Seen& seen) {
        return out << seen.at << "ms kind " << static_cast<int>(seen.kind) << " #" << seen.process << " '"
                   << seen.bytes << "'";
    }
};

Outcome<FakeScript> fromArgv(const ProgramCall& call) { return FakeScript::fromWords(call.argv); }

ProgramCall called(std::vector<std::string> words, int index = 1) {
    return {.argv = std::move(words), .index = index};
}

class FakeProcessesTest : public testing::Test {
protected:
    FakeProcesses processes{fromArgv};

    long long sinceStart() const {
        return std::chrono::duration_cast<milliseconds>(processes.now().time_since_epoch()).count();
    }
    ProcessId start(std::vector<std::string> words) {
        return *processes.start(called(std::move(words)), ProgramWindow::Hidden);
    }
    // One wait, its events as seen.
    std::vector<Seen> waitOnce(std::optional<milliseconds> until = std::nullopt) {
        std::vector<Seen> seen;
        const auto events = processes.wait(until ? std::optional(processes.now() + *until) : std::nullopt);
        for (const ProcessEvent& event : events) seen.push_back({sinceStart(), event.kind, event.process, event.bytes});
        return seen;
    }
    // Waits until every program started has ended.
    std::vector<Seen> waitForEnds(std::size_t programs) {
        std::vector<Seen> all;
        for (std::size_t ends = 0; ends < programs;) {
            for (const Seen& seen : waitOnce()) {
                all.push_back(seen);
                if (seen.kind == Kind::Ended) ++ends;
            }
        }
        return all;
    }
};

TEST_F(FakeProcessesTest, TheClockJumpsToTheNextStepOrToTheLimitAndNeverSleeps) {
    const ProcessId id = start({"sleep:60000", "out:late", "sleep:500", "exit:3"});
    EXPECT_EQ(waitOnce(milliseconds(200)), std::vector<Seen>{});
    EXPECT_EQ(sinceStart(), 200);
    EXPECT_EQ(waitForEnds(1), (std::vector<Seen>{{60000, Kind::Output, id, "late\n"}, {60500, Kind::Ended, id}}));
}

TEST_F(FakeProcessesTest, AProgramNotReadPausesAtItsNextWriteAndKeepsItsPausesAfter) {
    const ProcessId id = start({"out:one", "out:two", "sleep:100", "out:three"});
    EXPECT_EQ(waitOnce(), (std::vector<Seen>{{0, Kind::Output, id, "one\n"}}));
    processes.setReading(id, false);
    EXPECT_EQ(waitOnce(milliseconds(5000)), std::vector<Seen>{});
    EXPECT_EQ(sinceStart(), 5000);
    processes.setReading(id, true);
    EXPECT_EQ(waitForEnds(1), (std::vector<Seen>{{5000, Kind::Output, id, "two\n"},
                                                 {5100, Kind::Output, id, "three\n"},
                                                 {5100, Kind::Ended, id}}));
}

struct StopCase {
    const char* label;
    std::vector<std::string> words;
    long long endsAt;  // ms after the stop
    friend std::ostream& operator<<(std::ostream& out, const StopCase& row) { return out << row.label; }
};

class FakeStop : public FakeProcessesTest, public testing::WithParamInterface<StopCase> {};

// Stopped a second after its start, it ends as killed: at once, or 2 s later when it
// refuses the polite stop, or earlier still when it ends by itself before that.
TEST_P(FakeStop, EndsTheProgramAsKilled) {
    const ProcessId id = start(GetParam().words);
    EXPECT_EQ(waitOnce(milliseconds(1000)), std::vector<Seen>{});
    processes.stop(id);
    processes.stop(id);  // changes nothing
    std::vector<ProcessEvent> events;
    while (events.empty()) events = processes.wait(std::nullopt);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Kind::Ended);
    EXPECT_EQ(sinceStart(), 1000 + GetParam().endsAt);
}

INSTANTIATE_TEST_SUITE_P(Stops, FakeStop,
                         testing::Values(StopCase{"polite", {"sleep:60000"}, 0},
                                         StopCase{"refused", {"ignore-stop", "sleep:60000"}, 2000},
                                         StopCase{"refusedButEndingFirst", {"ignore-stop", "sleep:1500"}, 500}),
                         [](const auto& row) { return std::string(row.param.label); });

TEST_F(FakeProcessesTest, FillComesInPipeSizedPiecesOfTheContractsBytes) {
    const ProcessId id = start({"fill:150000"});
    std::string written;
    std::size_t pieces = 0;
    for (const Seen& seen : waitForEnds(1)) {
        if (seen.kind != Kind::Output) continue;
        ++pieces;
        EXPECT_EQ(seen.process, id);
        written += seen.bytes;
    }
    EXPECT_EQ(pieces, 3u);
    ASSERT_EQ(written.size(), 150000u);
    EXPECT_TRUE(written == contract::contractFill(150000)) << "the bytes differ";  // the same run across pieces
}

// Programs the test orders rather than times: the keeper names who ends now, or no
// one; a scripted stop signal comes with that program's end.
TEST(FakeProcessesInTurn, EndAsTheKeeperSaysAndTellTheirStopSignal) {
    bool holding = false;
    const auto inTurn = [](const ProgramCall& call) {
        FakeScript script{.endsInTurn = true};
        if (call.index == 2) script.stopSignalAtEnd = 15;
        return Outcome<FakeScript>(script);
    };
    const auto lastFirst = [&](const std::vector<const ProgramCall*>& waiting) {
        return holding ? std::nullopt : std::optional(waiting.size() - 1);
    };
    FakeProcesses processes(inTurn, lastFirst);
    for (const int index : {1, 2, 3}) ASSERT_TRUE(processes.start(called({}, index), ProgramWindow::Shown));
    EXPECT_EQ(processes.mostAtOnce(), 3u);

    holding = true;
    EXPECT_TRUE(processes.wait(processes.now() + milliseconds(40)).empty());
    EXPECT_THROW(processes.wait(std::nullopt), std::logic_error);  // a real wait would never return

    holding = false;
    std::vector<std::pair<Kind, ProcessId>> seen;
    for (int waits = 0; waits < 2; ++waits)
        for (const ProcessEvent& event : processes.wait(std::nullopt)) seen.emplace_back(event.kind, event.process);
    const std::vector<std::pair<Kind, ProcessId>> expected{{Kind::Ended, 3}, {Kind::StopSignal, 0}, {Kind::Ended, 2}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(processes.now().time_since_epoch(), milliseconds(40));  // turns take no time
}

TEST(FakeProcessesStart, AFailedStartIsTheScriptsFailureAndRunsNothing) {
    FakeProcesses processes([](const ProgramCall&) -> Outcome<FakeScript> {
        return Failure{"gone", FailureKind::FileMissing, "gs"};
    });
    const Outcome<ProcessId> started = processes.start(called({"gs"}), ProgramWindow::Shown);
    ASSERT_FALSE(started);
    EXPECT_EQ(started.failure().kind, FailureKind::FileMissing);
    EXPECT_EQ(processes.mostAtOnce(), 0u);
    EXPECT_THROW(processes.wait(std::nullopt), std::logic_error);
}

}  // namespace
}  // namespace orvane
