// A conversion stopped before its end (the progress window's "中止", or a signal to
// the program while Ghostscript worked), and what the run tells the platform about
// each conversion it starts.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "run/run_test_support.h"

namespace orvane {
namespace {

const std::string kA = R"(C:\Work\a.ps)";
const std::string kB = R"(C:\Work\b.ps)";
const std::string kC = R"(C:\Work\c.ps)";
const std::string kD = R"(C:\Work\d.ps)";

FakePlatform threeDropped(const Flags& flags) {
    FakePlatform platform = dropped("", "Default", flags);
    platform.arguments = kA + " " + kB + " " + kC;
    for (const std::string& file : {kA, kB, kC}) platform.addFile(file, "page");
    platform.programWritesOutput = true;
    return platform;
}

// Stopped on the second of three files: that is said, and then nothing more happens:
// no further file, nothing opened, nothing copied, nothing thrown away.
TEST(CancelledConversion, EndsTheRunWithItsMessageAndNothingElse) {
    FakePlatform platform = threeDropped(kAll);
    platform.programExits = {{}, {ProgramExit::Kind::Cancelled, 0}, {}};

    const MainResult result = runMain(platform);

    EXPECT_EQ(trace(platform),
              (std::vector<std::string>{"gs", "gs", std::string("msg ") + message::kConversionCancelled}));
    EXPECT_NE(result.exitStatus, 0);
    EXPECT_EQ(platform.diskFiles[kA], "page");
    EXPECT_EQ(platform.diskFiles[kB], "page");
    EXPECT_EQ(platform.diskFiles.count(R"(C:\Work\b.pdf)"), 0u);  // Ghostscript's half PDF is gone
}

TEST(CancelledConversion, KeepsThePreviousPdf) {
    FakePlatform platform = threeDropped({});
    platform.addFile(R"(C:\Work\a.pdf)", "old");
    platform.programExits = {{ProgramExit::Kind::Cancelled, 0}};

    runMain(platform);

    EXPECT_EQ(platform.diskFiles[R"(C:\Work\a.pdf)"], "old");
    EXPECT_EQ(platform.callsOf("runProgram").size(), 1u);
}

// The whole way of "中止" with two files running at once and the first one finished
// already: the platform says a window can show (the run lasts), the run's progress
// window shows the files running, how many are finished and Ghostscript's lines, the
// person presses "中止", the platform stops both, and the run ends with its message.
// The finished file stays converted but gets no action; the stopped ones get their
// previous PDFs back, and the last file never starts.
TEST(CancelledConversion, ThroughTheProgressWindowsButtonStopsEveryFileRunning) {
    FakePlatform platform = threeDropped(kAll);
    platform.arguments += " " + kD;
    platform.addFile(kD, "page");
    platform.processors = 2;
    platform.programLasts = true;
    platform.shownAfterEnds = 1;
    platform.programOutput = {"GPL Ghostscript 10.0.0", "Page 1"};
    for (const char* pdf : {R"(C:\Work\a.pdf)", R"(C:\Work\b.pdf)", R"(C:\Work\c.pdf)"}) platform.addFile(pdf, "old");
    struct Seen {
        std::string file, count, elapsed, output;
        bool buttonEnabledAfter = true;
    } seen;
    platform.personWhileShown = [&] {
        FakeWindow& window = *platform.window("frmProgress");
        seen = {window.text("lblFile"), window.text("lblCount"), window.text("lblElapsed"), window.text("lblOutput")};
        window.click("cmdCancel");
        seen.buttonEnabledAfter = window.isEnabled("cmdCancel");
    };

    const MainResult result = runMain(platform);

    EXPECT_EQ(trace(platform), (std::vector<std::string>{"gs", "gs", "gs", "create", "close frmProgress",
                                                         std::string("msg ") + message::kConversionCancelled}));
    EXPECT_NE(result.exitStatus, 0);
    EXPECT_EQ(seen.file.rfind("変換中: b.ps\nc.ps\n", 0), 0u) << seen.file;
    EXPECT_EQ(seen.count, "完了 1 / 4");
    EXPECT_EQ(seen.elapsed, "経過時間 0:02");
    EXPECT_EQ(seen.output.rfind("b.ps: GPL Ghostscript 10.0.0\nb.ps: Page 1\nc.ps: GPL Ghostscript 10.0.0\n", 0),
              0u)
        << seen.output;
    EXPECT_FALSE(seen.buttonEnabledAfter);
    EXPECT_EQ(platform.window("frmProgress"), nullptr);  // gone with the run
    EXPECT_EQ(platform.diskFiles[R"(C:\Work\a.pdf)"].rfind("PDF of page", 0), 0u);
    EXPECT_EQ(platform.diskFiles[R"(C:\Work\b.pdf)"], "old");
    EXPECT_EQ(platform.diskFiles[R"(C:\Work\c.pdf)"], "old");
    EXPECT_EQ(platform.diskFiles.count(R"(C:\Work\d.pdf)"), 0u);
    EXPECT_EQ(platform.diskFiles[kA], "page");  // not thrown away
}

// The program itself was told to end (a terminate, interrupt or hang-up signal)
// while Ghostscript worked: the platform stopped Ghostscript, the previous PDF is
// back, and the run ends there without a word, with the status a shell expects of a
// program ended by that signal.
struct StopSignalCase {
    const char* label;
    int signal;
    friend std::ostream& operator<<(std::ostream& out, const StopSignalCase& row) { return out << row.label; }
};

class StoppedBySignal : public testing::TestWithParam<StopSignalCase> {};

TEST_P(StoppedBySignal, EndsTheRunSilentlyWithTheSignalsStatus) {
    const int signal = GetParam().signal;
    FakePlatform platform = threeDropped(kAll);
    platform.addFile(R"(C:\Work\b.pdf)", "old");
    platform.programExits = {{}, {ProgramExit::Kind::Cancelled, 0, signal}, {}};

    const MainResult result = runMain(platform);

    EXPECT_EQ(trace(platform), (std::vector<std::string>{"gs", "gs"}));
    EXPECT_EQ(result.exitStatus, 128 + signal);
    EXPECT_FALSE(result.settingsWindowShown);
    EXPECT_EQ(platform.diskFiles[R"(C:\Work\b.pdf)"], "old");
    EXPECT_EQ(platform.diskFiles[kB], "page");
}

// The numbers are those of Linux (and of every POSIX system for these three).
INSTANTIATE_TEST_SUITE_P(Signals, StoppedBySignal,
                         testing::Values(StopSignalCase{"hangUp", 1}, StopSignalCase{"interrupt", 2},
                                         StopSignalCase{"terminate", 15}),
                         [](const auto& row) { return std::string(row.param.label); });

// The platform can say which file it works on, and which of the files it is.
TEST(ProgramCalls, NameTheFileAndItsPlaceInTheDrop) {
    FakePlatform platform = threeDropped({});
    runMain(platform);

    ASSERT_EQ(platform.programCalls.size(), 3u);
    const std::string inputs[] = {kA, kB, kC};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(platform.programCalls[i].subject, inputs[i]);
        EXPECT_EQ(platform.programCalls[i].index, i + 1);
    }
}

}  // namespace
}  // namespace orvane
