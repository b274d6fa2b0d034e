// FakePlatform::runPrograms: the one scheduler over FakeProcesses, the programs
// scripted by the platform's knobs, with the finishing order and the person at the
// progress window as the test says.

#include <algorithm>
#include <chrono>
#include <optional>

#include "platform/fake/fake_platform.h"
#include "platform/program_scheduler.h"

namespace orvane {

// The core's batch with the fake's records of each end (and Ghostscript's PDF on the
// disk), the progress sink as the scheduler's display, and who ends next.
class FakePlatform::BatchPlay final : public ProgramBatch, public ProgressDisplay {
public:
    BatchPlay(FakePlatform& platform, ProgramBatch& batch, ProgressSink& sink)
        : processes([this](const ProgramCall& call) { return platform_.scriptFor(call); },
                    [this](const std::vector<const ProgramCall*>& waiting) { return nextToEnd(waiting); }),
          platform_(platform), batch_(batch), sink_(sink) {
        processes.hearStopSignalsFrom([this] { return platform_.stopSignal(); });
    }

    FakeProcesses processes;

    std::optional<ProgramCall> next() override { return batch_.next(); }
    std::optional<std::string> waitingFor() const override { return batch_.waitingFor(); }
    void giveUpWaiting() override { batch_.giveUpWaiting(); }
    void waitStopped(int signal) override { batch_.waitStopped(signal); }

    void ended(const ProgramCall& call, const Outcome<ProgramExit>& exit) override {
        // A scripted stop signal is the process's, as a real one is.
        if (exit && exit->kind == ProgramExit::Kind::Cancelled && exit->stopSignal != 0)
            platform_.signalArrives(exit->stopSignal);
        if (exit) {
            ++ends_;
            if (platform_.programWritesOutput) platform_.playGhostscript(call, *exit);
            platform_.programsEnded.push_back(call.index);
        }
        batch_.ended(call, exit);
    }

    // Only programs that last are shown; the display hears of waits all the same.
    Showing show() override {
        if (!platform_.programLasts) return Showing::Never;
        if (ends_ < platform_.shownAfterEnds) return Showing::NotYet;
        if (sink_.showNow()) return Showing::Shown;
        personActed_ = true;  // no one to wait for: the programs go on ending
        return Showing::Never;
    }

    bool refresh(std::chrono::milliseconds elapsed, const std::vector<RunningProgram>& running) override {
        sink_.progressed(elapsed, running);
        if (!personActed_ && processes.everyStepPlayed()) {
            personActed_ = true;
            if (platform_.personWhileShown) platform_.personWhileShown();
        }
        return sink_.stopRequested();
    }

    void close() override { sink_.ended(); }

    // In the progress window, or in a box of its own as on Windows.
    void waiting(const std::string& what) override {
        platform_.waitsTold.push_back(what);
        if (platform_.waitsInABox)
            sink_.waitingInABox(what);
        else
            sink_.waiting(what);
    }
    bool waitGivenUp() override {
        if (platform_.personWhileWaiting) std::exchange(platform_.personWhileWaiting, nullptr)();
        return sink_.waitGivenUp();
    }

private:
    // Programs that last stay, once shownAfterEnds have ended, until the person has
    // acted; otherwise the order the test gave (programEndOrder), then the one
    // started first.
    std::optional<std::size_t> nextToEnd(const std::vector<const ProgramCall*>& waiting) {
        if (platform_.programLasts && ends_ >= platform_.shownAfterEnds && !personActed_) return std::nullopt;
        std::vector<int>& order = platform_.programEndOrder;
        for (auto named = order.begin(); named != order.end(); ++named) {
            const auto found = std::find_if(waiting.begin(), waiting.end(),
                                            [&](const ProgramCall* call) { return call->index == *named; });
            if (found == waiting.end()) continue;
            order.erase(named);
            return static_cast<std::size_t>(found - waiting.begin());
        }
        return 0;
    }

    FakePlatform& platform_;
    ProgramBatch& batch_;
    ProgressSink& sink_;
    std::size_t ends_ = 0;
    bool personActed_ = false;
};

void FakePlatform::runPrograms(ProgramBatch& batch, unsigned atOnce, ProgressSink& progress) {
    BatchPlay play(*this, batch, progress);
    // Ghostscript for a drop starts shown; the fake reads its output all the same.
    runScheduled(play, play.processes,
                 {.atOnce = atOnce, .window = ProgramWindow::Shown, .display = &play});
    mostAtOnce = std::max(mostAtOnce, play.processes.mostAtOnce());
}

// A Ghostscript told to fail is not there, unless the test says what else kept it
// from starting (failAs).
Failure FakePlatform::startFailure() const {
    Failure failed = failure("runProgram");
    if (!failureKinds_.contains("runProgram")) failed.kind = FailureKind::FileMissing;
    return failed;
}

Outcome<FakeScript> FakePlatform::scriptFor(const ProgramCall& call) {
    std::vector<std::string> values{call.commandLine};
    values.insert(values.end(), call.argv.begin(), call.argv.end());
    programsStarted.push_back(call.program);
    programCalls.push_back(call);
    if (record("runProgram", std::move(values))) return startFailure();
    const std::size_t started = callsOf("runProgram").size() - 1;
    FakeScript script;
    script.endsInTurn = true;
    script.exit = started < programExits.size() ? programExits[started] : programExit;
    if (script.exit.kind == ProgramExit::Kind::Cancelled) script.stopSignalAtEnd = script.exit.stopSignal;
    if (programLasts)
        for (const std::string& line : programOutput) script.steps.push_back({std::chrono::seconds(1), 0, line + "\n"});
    return script;
}

}  // namespace orvane
