// FakeProcesses: scripted programs on a virtual clock.

#include "platform/fake/fake_processes.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace orvane {

namespace {

using std::chrono::milliseconds;

// What a real pipe hands over at one read: a program writing more comes in pieces, so
// that one not read pauses as a real one does once its pipe is full.
constexpr std::size_t kPipeBytes = 65536;
// How long a program that refuses the polite stop lives on before it is made to end.
constexpr milliseconds kStopInsistsAfter{2000};

// The bytes the contract child's fill:N writes, from `from` of them on.
std::string fillBytes(std::size_t from, std::size_t count) {
    std::string bytes(count, '\0');
    // Byte i of the whole stream is 'a' + i mod 26, so a split fill goes on with the alphabet: the
    // piece starting at 65536 begins with 'a' + 16, which is 'q'.
    for (std::size_t at = 0; at < count; ++at) bytes[at] = static_cast<char>('a' + (from + at) % 26);
    return bytes;
}

// How the fake ends a program it stops: as a kill does.
constexpr ProgramExit kKilled{ProgramExit::Kind::Crashed, 0, 0};

}  // namespace

// Reads the words in order. "out:" and "err:" write a line to stream 0 or 1, "fill:N" writes N
// bytes to stream 0 in pieces, "sleep:" adds milliseconds, and "ignore-stop" refuses the polite
// stop. Unknown words are skipped.
FakeScript FakeScript::fromWords(std::span<const std::string> words) {
    FakeScript script;
    milliseconds pause{};
    // Each write takes the pause built up since the previous write and resets it, so "sleep:10
    // sleep:5 out:x" gives one step that is due 15ms after the one before.
    const auto write = [&](int stream, std::string bytes) {
        script.steps.push_back({pause, stream, std::move(bytes)});
        pause = {};
    };
    for (const std::string& word : words) {
        const auto value = [&](std::string_view key) { return word.substr(key.size()); };
        if (word.starts_with("out:")) {
            write(0, value("out:") + "\n");
        } else if (word.starts_with("err:")) {
            write(1, value("err:") + "\n");
        } else if (word.starts_with("fill:")) {
            // A non-number gives 0 and so no steps; fill:100000 gives pieces of 65536 and 34464
            // bytes.
            const std::size_t bytes = std::strtoull(value("fill:").c_str(), nullptr, 10);
            for (std::size_t at = 0; at < bytes; at += kPipeBytes)
                write(0, fillBytes(at, std::min(kPipeBytes, bytes - at)));
        } else if (word.starts_with("sleep:")) {
            pause += milliseconds(std::atoi(value("sleep:").c_str()));
        } else if (word == "ignore-stop") {
            script.refusesPoliteStop = true;
        } else if (word.starts_with("exit:")) {
            script.exit.exitCode = std::atoi(value("exit:").c_str());
            // Words after the exit code are never read.
            break;
        }
    }
    // The pause left after the last write becomes the wait before the program ends.
    script.pauseBeforeEnd = pause;
    return script;
}

FakeProcesses::FakeProcesses(FakeScripter scripter, FakeTurnKeeper turns)
    : scripter_(std::move(scripter)), turns_(std::move(turns)) {}

Outcome<ProcessId> FakeProcesses::start(const ProgramCall& call, ProgramWindow) {
    // Both ways of starting are read here: the fake has no console window to hide them in.
    Outcome<FakeScript> script = scripter_(call);
    if (!script) return script.failure();
    // The first happening is due after the first step's pause, or after pauseBeforeEnd when there
    // are no steps.
    const milliseconds first = script->steps.empty() ? script->pauseBeforeEnd : script->steps.front().pause;
    programs_.push_back({call, std::move(*script), now_ + first});
    mostAtOnce_ = std::max(mostAtOnce_, running());
    // The id is the program's place counted from 1; programs are never removed, so ids are never
    // reused.
    return ProcessId{programs_.size()};
}

void FakeProcesses::setReading(ProcessId process, bool reading) {
    Playing& program = playing(process);
    // A paused write goes on from when it is read again, and the steps after it keep their pauses.
    if (reading && !program.reading) program.dueAt = std::max(program.dueAt, now_);
    program.reading = reading;
}

// Each call gives one batch of events, in this priority: an untold stop signal, then anything due
// now, then a program ending in turn, then the next due time if it is within until. Otherwise the
// clock moves to until and no events are given.
std::vector<ProcessEvent> FakeProcesses::wait(std::optional<Clock::time_point> until) {
    std::vector<ProcessEvent> events;
    // stopSignal_ is a callback and may be unset. Its signal is told once only, and 0 means none.
    if (const int signal = stopSignal_ && !stopSignalTold_ ? stopSignal_() : 0; signal != 0) {
        stopSignalTold_ = true;
        events.push_back({.kind = ProcessEvent::Kind::StopSignal, .signal = signal});
        return events;
    }
    const std::optional<Clock::time_point> due = nextDue();
    if (due && *due <= now_) {
        playNow(events);
        return events;
    }
    // Ending in turn is tried only when nothing is due now, before the clock moves.
    if (endInTurn(events)) return events;
    if (due && (!until || *due <= *until)) {
        now_ = *due;
        playNow(events);
        return events;
    }
    // With no limit and nothing that can happen, the caller would wait forever, so the fake
    // throws.
    if (!until) throw std::logic_error("FakeProcesses::wait without a limit, and nothing of the scripts can happen");
    // max keeps the virtual clock from going back when until is already past.
    now_ = std::max(now_, *until);
    return events;
}

void FakeProcesses::stop(ProcessId process) {
    Playing& program = playing(process);
    // An ended program, or one already being stopped, is left as it is.
    if (program.ended || program.endsStoppedAt) return;
    // A program that refuses the polite stop is killed 2000ms later; any other is killed at the
    // current time.
    program.endsStoppedAt = now_ + (program.script.refusesPoliteStop ? kStopInsistsAfter : milliseconds{});
}

void FakeProcesses::passOn(int stream, std::string_view bytes) {
    passedOn_.at(static_cast<std::size_t>(stream)) += bytes;
}

namespace {

// The fake's spill: the bytes in memory, where they were written.
class FakeSpill final : public OutputSpill {
public:
    explicit FakeSpill(std::shared_ptr<std::size_t> written) : written_(std::move(written)) {}
    // Grows the buffer with zero bytes to the end of the write, so 3 bytes at offset 5 of an empty
    // spill leave 5 zero bytes before them. The shared counter adds every write, rewrites
    // included.
    bool write(std::uint64_t offset, std::string_view bytes) override {
        const auto at = static_cast<std::size_t>(offset);
        if (bytes_.size() < at + bytes.size()) bytes_.resize(at + bytes.size());
        bytes_.replace(at, bytes.size(), bytes);
        *written_ += bytes.size();
        return true;
    }
    bool read(std::uint64_t offset, std::size_t size, std::string& into) override {
        const auto at = static_cast<std::size_t>(offset);
        // A range past the end fails and leaves into unchanged.
        if (at + size > bytes_.size()) return false;
        into.assign(bytes_, at, size);
        return true;
    }
    // Clearing keeps the shared written count.
    void clear() override { bytes_.clear(); }

private:
    std::shared_ptr<std::size_t> written_;
    std::string bytes_;
};

}  // namespace

std::unique_ptr<OutputSpill> FakeProcesses::spillFile() {
    // A refused spill is given as nullptr.
    if (spillRefused_) return nullptr;
    return std::make_unique<FakeSpill>(spilled_);
}

bool FakeProcesses::everyStepPlayed() const {
    // Ended programs count as done, even with steps left.
    return std::none_of(programs_.begin(), programs_.end(),
                        [](const Playing& program) { return !program.ended && program.stepsLeft(); });
}

std::optional<Processes::Clock::time_point> FakeProcesses::nextFor(const Playing& program) const {
    if (program.ended) return std::nullopt;
    std::optional<Clock::time_point> next;
    // With steps left, a program acts only while its output is read. With none left, it ends by
    // its own clock unless it waits for its turn.
    const bool ownHappening = program.stepsLeft() ? program.reading : !program.script.endsInTurn;
    if (ownHappening) next = std::max(program.dueAt, now_);
    // A pending stop may make the program due sooner than its own next step.
    if (program.endsStoppedAt) next = next ? std::min(*next, *program.endsStoppedAt) : *program.endsStoppedAt;
    return next;
}

std::optional<Processes::Clock::time_point> FakeProcesses::nextDue() const {
    std::optional<Clock::time_point> due;
    for (const Playing& program : programs_)
        if (const auto next = nextFor(program); next && (!due || *next < *due)) due = next;
    return due;
}

void FakeProcesses::playNow(std::vector<ProcessEvent>& events) {
    for (std::size_t at = 0; at < programs_.size(); ++at)
        if (nextFor(programs_[at]) == now_) play(ProcessId{at + 1}, programs_[at], events);
}

void FakeProcesses::play(ProcessId id, Playing& program, std::vector<ProcessEvent>& events) {
    // A due kill beats any steps left.
    if (program.endsStoppedAt && *program.endsStoppedAt <= now_) return end(id, program, events, kKilled);
    if (!program.stepsLeft()) return end(id, program, events, program.script.exit);
    const FakeScript::Step& step = program.script.steps[program.step++];
    events.push_back({.kind = ProcessEvent::Kind::Output, .process = id, .stream = step.stream, .bytes = step.bytes});
    // dueAt moves on by the next step's pause, or by pauseBeforeEnd after the last step.
    program.dueAt += program.stepsLeft() ? program.script.steps[program.step].pause : program.script.pauseBeforeEnd;
}

void FakeProcesses::end(ProcessId id, Playing& program, std::vector<ProcessEvent>& events, const ProgramExit& exit) {
    program.ended = true;
    // A program scripted with a signal at its end, and not being stopped, gives the signal and
    // then its own killed end in one batch.
    if (program.script.stopSignalAtEnd && !program.endsStoppedAt) {
        // The signal and this program's end come together, so that it ends before
        // the programs the stop then ends, as the tests that script it expect.
        stopSignalTold_ = stopSignalTold_ || *program.script.stopSignalAtEnd != 0;
        events.push_back({.kind = ProcessEvent::Kind::StopSignal, .signal = *program.script.stopSignalAtEnd});
        events.push_back({.kind = ProcessEvent::Kind::Ended, .process = id, .exit = kKilled});
        return;
    }
    events.push_back({.kind = ProcessEvent::Kind::Ended, .process = id, .exit = exit});
}

bool FakeProcesses::endInTurn(std::vector<ProcessEvent>& events) {
    std::vector<std::size_t> places;
    std::vector<const ProgramCall*> waiting;
    for (std::size_t at = 0; at < programs_.size(); ++at) {
        const Playing& program = programs_[at];
        if (program.ended || program.endsStoppedAt || !program.script.endsInTurn) continue;
        places.push_back(at);
        waiting.push_back(&program.call);
    }
    if (waiting.empty()) return false;
    // Without a turn keeper, the first waiting program ends. A keeper answering nullopt lets none
    // end.
    const std::optional<std::size_t> named = turns_ ? turns_(waiting) : std::optional<std::size_t>{0};
    if (!named) return false;
    // places maps the chosen index among the waiting programs back to the index in programs_.
    const std::size_t at = places.at(*named);
    end(ProcessId{at + 1}, programs_[at], events, programs_[at].script.exit);
    return true;
}

unsigned FakeProcesses::running() const {
    // Stopped programs that are not yet killed still count as running.
    return static_cast<unsigned>(
        std::count_if(programs_.begin(), programs_.end(), [](const Playing& program) { return !program.ended; }));
}

}  // namespace orvane
