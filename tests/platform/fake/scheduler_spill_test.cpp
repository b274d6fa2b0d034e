// What programs waiting for their turn write is kept by the scheduler within a fixed
// amount of memory for the whole batch; beyond it, in the spill the backend gives, and
// passed on from there in its turn, whole and in the order of the programs. Where no
// spill can be made, a waiting program is read no further than its share.

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "platform/fake/fake_processes.h"
#include "platform/program_scheduler.h"

namespace orvane {
namespace {

using std::chrono::milliseconds;

constexpr std::size_t kMegabyte = std::size_t{1} << 20;

// The calls, handed out in order; records how each ended.
class Calls final : public ProgramBatch {
public:
    explicit Calls(int count) : count_(count) {}
    std::optional<ProgramCall> next() override {
        if (given_ == count_) return std::nullopt;
        ++given_;
        return ProgramCall{.argv = {"writer", std::to_string(given_)}, .index = given_};
    }
    void ended(const ProgramCall&, const Outcome<ProgramExit>& exit) override { ok += exit && exit->succeeded(); }
    int ok = 0;

private:
    int count_;
    int given_ = 0;
};

// Program n writes `megabytes` pieces of a megabyte, each of its own letter and
// numbered; the first waits a second before it writes, so that the others are held.
std::string pieceOf(int program, int piece) {
    std::string bytes(kMegabyte, static_cast<char>('a' + (program + piece) % 26));
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) of a sum of strings here.
    std::string mark = "#";
    mark += std::to_string(program);
    mark += '.';
    mark += std::to_string(piece);
    mark += '\n';
    return bytes.replace(0, mark.size(), mark);
}

FakeScripter writers(int megabytes) {
    return [megabytes](const ProgramCall& call) -> Outcome<FakeScript> {
        const int program = std::stoi(call.argv.at(1));
        FakeScript script;
        for (int piece = 0; piece < megabytes; ++piece)
            script.steps.push_back({program == 1 && piece == 0 ? milliseconds(1000) : milliseconds(1), piece % 2,
                                    pieceOf(program, piece)});
        return script;
    };
}

std::string expectedOn(int stream, int programs, int megabytes) {
    std::string all;
    for (int program = 1; program <= programs; ++program)
        for (int piece = stream; piece < megabytes; piece += 2) all += pieceOf(program, piece);
    return all;
}

struct SpillCase {
    const char* label;
    bool spillRefused;
    friend std::ostream& operator<<(std::ostream& out, const SpillCase& row) { return out << row.label; }
};

class SchedulerSpill : public testing::TestWithParam<SpillCase> {};

// Ten programs at once, the nine later ones writing 36 MB while the first waits.
TEST_P(SchedulerSpill, HeldOutputBeyondTheMemoryBoundComesBackWholeAndInOrder) {
    constexpr int kPrograms = 10;
    constexpr int kMegabytesEach = 4;
    FakeProcesses processes(writers(kMegabytesEach));
    if (GetParam().spillRefused) processes.refuseSpill();
    Calls calls(kPrograms);

    runScheduled(calls, processes, {.atOnce = kPrograms, .window = ProgramWindow::Hidden});

    EXPECT_EQ(calls.ok, kPrograms);
    for (int stream : {0, 1}) {
        const std::string& passed = processes.passedOn(stream);
        ASSERT_EQ(passed.size(), kPrograms * kMegabytesEach / 2 * kMegabyte);
        EXPECT_TRUE(passed == expectedOn(stream, kPrograms, kMegabytesEach)) << "the bytes or their order differ";
    }
    if (GetParam().spillRefused) {
        EXPECT_EQ(processes.spilledBytes(), 0u);
    } else {
        // All but what memory keeps: at least the 36 MB held less 16 MB.
        EXPECT_GE(processes.spilledBytes(), (kPrograms - 1) * kMegabytesEach * kMegabyte - 16 * kMegabyte);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SchedulerSpill,
                         testing::Values(SpillCase{"withASpill", false}, SpillCase{"withoutASpill", true}),
                         [](const auto& row) { return std::string(row.param.label); });

}  // namespace
}  // namespace orvane
