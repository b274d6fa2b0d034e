// FakePlatform::runPrograms: a batch played by the script, with the finishing order
// and the person at the progress window as the test says.

#include <algorithm>
#include <chrono>

#include "platform/fake/fake_platform.h"

namespace orvane {

void FakePlatform::runPrograms(ProgramBatch& batch, unsigned atOnce, ProgressSink& progress) {
    std::vector<Running> running;
    bool stopped = false;
    bool shown = false;
    bool more = true;
    std::size_t ends = 0;
    for (;;) {
        while (more && !stopped && running.size() < atOnce) {
            const std::optional<ProgramCall> call = batch.next();
            if (!call) more = false;
            else if (!startProgram(*call, running)) batch.ended(*call, failure("runProgram"));
        }
        if (running.empty()) break;
        mostAtOnce = std::max(mostAtOnce, static_cast<unsigned>(running.size()));
        if (programLasts && !shown && ends >= shownAfterEnds) {
            shown = progress.showNow();
            if (shown && playProgress(running, progress)) stopAll(running, ProgramExit{ProgramExit::Kind::Cancelled, 0});
        }
        const std::size_t ending = nextToEnd(running);
        const Running program = running[ending];
        running.erase(running.begin() + static_cast<std::ptrdiff_t>(ending));
        ++ends;
        // A program that ended stopped was stopped with all the others.
        if (program.exit.kind == ProgramExit::Kind::Cancelled) stopAll(running, program.exit);
        stopped = stopped || program.exit.kind == ProgramExit::Kind::Cancelled;
        if (programWritesOutput) playGhostscript(program.call, program.exit);
        programsEnded.push_back(program.call.index);
        batch.ended(program.call, program.exit);
    }
    if (shown) progress.ended();
}

bool FakePlatform::startProgram(const ProgramCall& call, std::vector<Running>& running) {
    std::vector<std::string> values{call.commandLine};
    values.insert(values.end(), call.argv.begin(), call.argv.end());
    programsStarted.push_back(call.program);
    programCalls.push_back(call);
    if (record("runProgram", std::move(values))) return false;
    const std::size_t started = callsOf("runProgram").size() - 1;
    running.push_back({call, started < programExits.size() ? programExits[started] : programExit});
    return true;
}

void FakePlatform::stopAll(std::vector<Running>& running, const ProgramExit& stopped) {
    // A stop ends them all, in the order they were started.
    for (Running& program : running) program.exit = stopped;
    programEndOrder.clear();
}

std::size_t FakePlatform::nextToEnd(const std::vector<Running>& running) {
    for (auto named = programEndOrder.begin(); named != programEndOrder.end(); ++named) {
        const auto found = std::find_if(running.begin(), running.end(),
                                        [&](const Running& program) { return program.call.index == *named; });
        if (found == running.end()) continue;
        programEndOrder.erase(named);
        return static_cast<std::size_t>(found - running.begin());
    }
    return 0;
}

bool FakePlatform::playProgress(const std::vector<Running>& running, ProgressSink& progress) const {
    // Shown when the real platforms would show it: half a second after the start.
    constexpr std::chrono::milliseconds kShownAfter{500};
    bool stopped = false;
    for (std::size_t written = 0; !stopped && written <= programOutput.size(); ++written) {
        const std::vector<std::string> lines(programOutput.begin(),
                                             programOutput.begin() + static_cast<std::ptrdiff_t>(written));
        std::vector<RunningProgram> seen;
        for (const Running& program : running) seen.push_back({&program.call, lines});
        progress.progressed(kShownAfter + std::chrono::seconds(written), seen);
        if (written == programOutput.size() && personWhileShown) personWhileShown();
        stopped = progress.stopRequested();
    }
    return stopped;
}

}  // namespace orvane
