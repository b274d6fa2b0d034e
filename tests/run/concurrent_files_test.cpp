// Several files converted at once: however Ghostscript's runs finish, the user is told
// about them, and the completion actions run, in the order of the files; each file
// keeps its own previous PDF and its own command line.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "run/ghostscript_command.h"
#include "run/run_test_support.h"

namespace orvane {
namespace {

const std::string kA = R"(C:\Work\a.ps)";
const std::string kB = R"(C:\Work\b.ps)";
const std::string kC = R"(C:\Work\c.ps)";
const std::string kD = R"(C:\Work\d.ps)";

FakePlatform droppedAtOnce(const std::vector<std::string>& inputs, unsigned processors, const Flags& flags = kAll) {
    FakePlatform platform = dropped("", "Default", flags);
    for (const std::string& input : inputs) {
        platform.arguments += (platform.arguments.empty() ? "" : " ") + input;
        platform.addFile(input, "page of " + input);
        platform.addFile(input.substr(0, input.size() - 3) + ".pdf", "old");
    }
    platform.processors = processors;
    return platform;
}

std::string commandFor(const std::string& input) {
    const GhostscriptProgram onSearchPath{R"(C:\gs\bin\gswin32c.exe)", "gswin32c.exe"};
    return composeGhostscriptCall(PathStyle::Windows, onSearchPath, input.substr(0, input.size() - 3) + ".pdf", input)
        .commandLine;
}

struct FinishingOrder {
    const char* label;
    std::vector<int> order;
    friend std::ostream& operator<<(std::ostream& out, const FinishingOrder& row) { return out << row.label; }
};

class FinishingInAnyOrder : public testing::TestWithParam<FinishingOrder> {};

// The second of three fails; all three run at once and end in the order of the row.
TEST_P(FinishingInAnyOrder, TellsAndActsInTheOrderOfTheFiles) {
    FakePlatform platform = droppedAtOnce({kA, kB, kC}, 4);
    platform.programExits = {{}, {ProgramExit::Kind::Exited, 1}, {}};
    platform.programEndOrder = GetParam().order;

    const MainResult result = runMain(platform);

    EXPECT_EQ(platform.mostAtOnce, 3u);
    EXPECT_EQ(platform.programsEnded, GetParam().order);
    const std::string failed = std::string("msg ") + message::kConversionFailed + "（Ghostscript の終了コード 1）\n" + kB;
    EXPECT_EQ(trace(platform),
              (std::vector<std::string>{"gs", "gs", "gs", failed, "create", R"(open C:\Work\a.pdf)",
                                        R"(open C:\Work\c.pdf)", "clear", "set", C, "recycle " + kA, "recycle " + kC,
                                        R"(open C:\Work\)", "close frmOrvane"}));
    EXPECT_EQ(platform.clipboard, pastedFromSearchPath(commandFor(kA)) + "\r\n" + pastedFromSearchPath(commandFor(kB)) +
                                      "\r\n" + pastedFromSearchPath(commandFor(kC)));
    // Each file's previous PDF went with its own conversion.
    EXPECT_EQ(platform.diskFiles[R"(C:\Work\a.pdf)"].rfind("PDF of page of " + kA, 0), 0u);
    EXPECT_EQ(platform.diskFiles[R"(C:\Work\b.pdf)"], "old");
    EXPECT_EQ(platform.diskFiles[R"(C:\Work\c.pdf)"].rfind("PDF of page of " + kC, 0), 0u);
    EXPECT_NE(result.exitStatus, 0);
}

INSTANTIATE_TEST_SUITE_P(Orders, FinishingInAnyOrder,
                         testing::Values(FinishingOrder{"inOrder", {1, 2, 3}}, FinishingOrder{"reversed", {3, 2, 1}},
                                         FinishingOrder{"failingFirst", {2, 3, 1}},
                                         FinishingOrder{"lastFirst", {3, 1, 2}}),
                         [](const auto& row) { return std::string(row.param.label); });

struct AtOnceCase {
    const char* label;
    unsigned processors;
    std::size_t files;
    unsigned expected;
    friend std::ostream& operator<<(std::ostream& out, const AtOnceCase& row) { return out << row.label; }
};

class HowManyAtOnce : public testing::TestWithParam<AtOnceCase> {};

TEST_P(HowManyAtOnce, AsManyAsProcessorsAndNoMoreThanFiles) {
    const std::vector<std::string> all{kA, kB, kC, kD, R"(C:\Work\e.ps)"};
    FakePlatform platform = droppedAtOnce({all.begin(), all.begin() + static_cast<std::ptrdiff_t>(GetParam().files)},
                                          GetParam().processors, {});

    EXPECT_EQ(runMain(platform).exitStatus, 0);
    EXPECT_EQ(platform.mostAtOnce, GetParam().expected);
    EXPECT_EQ(platform.callsOf("runProgram").size(), GetParam().files);
}

INSTANTIATE_TEST_SUITE_P(Counts, HowManyAtOnce,
                         testing::Values(AtOnceCase{"oneProcessor", 1, 5, 1}, AtOnceCase{"twoOfFive", 2, 5, 2},
                                         AtOnceCase{"fewerFilesThanProcessors", 8, 3, 3},
                                         AtOnceCase{"oneFile", 8, 1, 1}),
                         [](const auto& row) { return std::string(row.param.label); });

// A file refused by a check is told before any Ghostscript starts, and takes no
// place among those running.
TEST(ConcurrentFiles, ARefusedFileIsToldInItsPlace) {
    FakePlatform platform = droppedAtOnce({kA, kB, kC}, 4, {});
    platform.lockedFiles.insert(R"(C:\Work\b.pdf)");
    platform.programEndOrder = {3, 1};

    runMain(platform);

    EXPECT_EQ(platform.mostAtOnce, 2u);
    const std::string refused = std::string("msg ") + message::kPdfNotWritable + " " + R"(C:\Work\b.pdf)";
    EXPECT_EQ(trace(platform), (std::vector<std::string>{refused, "gs", "gs"}));
}

// Ghostscript that cannot be started for one file ends the run as it does alone: the
// files after it do not start, one that ran before is converted but gets no action.
TEST(ConcurrentFiles, AStartThatFailsStartsNoFurtherFile) {
    FakePlatform platform = droppedAtOnce({kA, kB, kC}, 4);
    platform.failCall("runProgram", 2);

    const MainResult result = runMain(platform);

    EXPECT_EQ(trace(platform), (std::vector<std::string>{"gs", "gs", G}));
    EXPECT_EQ(platform.programsEnded, (std::vector<int>{1}));
    EXPECT_EQ(platform.diskFiles[R"(C:\Work\b.pdf)"], "old");
    EXPECT_EQ(platform.diskFiles[R"(C:\Work\c.pdf)"], "old");
    EXPECT_NE(result.exitStatus, 0);
}

// A signal to the program stops every Ghostscript running: each previous PDF is back,
// one that finished before stays, and the run ends silently with the signal's status,
// saying nothing even of a file that had failed before.
TEST(ConcurrentFiles, AStopSignalStopsEveryFileRunning) {
    FakePlatform platform = droppedAtOnce({kA, kB, kC, kD, R"(C:\Work\e.ps)"}, 3);
    platform.programExits = {{}, {ProgramExit::Kind::Exited, 1}, {}, {ProgramExit::Kind::Cancelled, 0, 15}, {}};
    platform.programEndOrder = {1, 2, 4};

    const MainResult result = runMain(platform);

    EXPECT_EQ(trace(platform), (std::vector<std::string>{"gs", "gs", "gs", "gs", "gs"}));
    EXPECT_EQ(platform.programsEnded, (std::vector<int>{1, 2, 4, 3, 5}));
    EXPECT_EQ(result.exitStatus, 128 + 15);
    EXPECT_EQ(platform.diskFiles[R"(C:\Work\a.pdf)"].rfind("PDF of", 0), 0u);
    for (const char* pdf : {R"(C:\Work\b.pdf)", R"(C:\Work\c.pdf)", R"(C:\Work\d.pdf)", R"(C:\Work\e.pdf)"})
        EXPECT_EQ(platform.diskFiles[pdf], "old") << pdf;
}

}  // namespace
}  // namespace orvane
