// How the program ends: the status its process ends with, after a run, after the
// settings window, after a signal; and what it says when the settings window cannot
// be shown.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "run/run_test_support.h"

namespace orvane {
namespace {

// The settings window's event loop ends with the status of whatever ended it.
class LoopEndingWith : public FakePlatform {
public:
    int loopStatus = 0;
    int runEventLoop() override {
        (void)FakePlatform::runEventLoop();
        return loopStatus;
    }
};

// The status RunProgram hands to endProcess.
int endStatus(FakePlatform& platform) {
    try {
        RunProgram(platform);
    } catch (const FakeProcessEnded& ended) {
        return ended.status;
    }
}

void onlyTheSettingsWindow(FakePlatform& platform) {
    platform.arguments.clear();
    platform.diskFiles.clear();
}

struct EndCase {
    const char* label;
    std::function<void(LoopEndingWith&)> arrange;
    int status;
    bool eventLoop;  // the program lived on with its settings window
    friend std::ostream& operator<<(std::ostream& out, const EndCase& row) { return out << row.label; }
};

class ProgramEnd : public testing::TestWithParam<EndCase> {};

TEST_P(ProgramEnd, EndsTheProcessOnceWithTheRunsStatus) {
    const EndCase& c = GetParam();
    LoopEndingWith platform;
    platform.arguments = R"(C:\Work\report.ps)";
    platform.addFile(platform.arguments);
    platform.files[kSettingIni] = {{"PDFOUT", "Path", "Default"}};
    c.arrange(platform);

    EXPECT_EQ(endStatus(platform), c.status);

    EXPECT_EQ(platform.callsOf("endProcess").size(), 1u);
    EXPECT_EQ(platform.operations().back(), "endProcess");
    EXPECT_EQ(platform.callsOf("runEventLoop").size(), c.eventLoop ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProgramEnd,
    testing::Values(
        EndCase{"converted", [](LoopEndingWith&) {}, 0, false},
        EndCase{"conversionFailed", [](LoopEndingWith& p) { p.programExit = {ProgramExit::Kind::Exited, 1}; }, 1, false},
        EndCase{"inputMissing", [](LoopEndingWith& p) { p.diskFiles.clear(); }, 1, false},
        EndCase{"cancelled", [](LoopEndingWith& p) { p.programExit = {ProgramExit::Kind::Cancelled, 0}; }, 1, false},
        // The status a shell gives a program that the signal ended.
        EndCase{"terminateSignal", [](LoopEndingWith& p) { p.programExit = {ProgramExit::Kind::Cancelled, 0, 15}; },
                143, false},
        EndCase{"interruptSignal", [](LoopEndingWith& p) { p.programExit = {ProgramExit::Kind::Cancelled, 0, 2}; },
                130, false},
        EndCase{"settingsWindowClosed", [](LoopEndingWith& p) { onlyTheSettingsWindow(p); }, 0, true},
        EndCase{"settingsWindowLoopEndsWithItsStatus",
                [](LoopEndingWith& p) {
                    onlyTheSettingsWindow(p);
                    p.loopStatus = 3;
                },
                3, true},
        EndCase{"settingsWindowCannotBeCreated",
                [](LoopEndingWith& p) {
                    onlyTheSettingsWindow(p);
                    p.fail("createWindow");
                },
                1, false},
        EndCase{"settingsWindowCannotBeShown",
                [](LoopEndingWith& p) {
                    onlyTheSettingsWindow(p);
                    p.fail("showWindow");
                },
                1, false}),
    [](const auto& row) { return std::string(row.param.label); });

// Started without a file, the program is its settings window; without one it can
// only say so, and ends as a failure.
TEST(SettingsWindowUnavailable, IsSaidAndEndsTheProgramAsAFailure) {
    for (const char* failing : {"createWindow", "showWindow"}) {
        FakePlatform platform = dropped("");
        platform.fail(failing);

        const MainResult result = runMain(platform);

        const std::vector<FakeCall> boxes = platform.callsOf("messageBox");
        ASSERT_EQ(boxes.size(), 1u) << failing;
        EXPECT_EQ(boxes[0].arguments[1], "設定ウィンドウを表示できません。") << failing;
        EXPECT_FALSE(result.settingsWindowShown) << failing;
        EXPECT_EQ(result.exitStatus, 1) << failing;
    }
}

}  // namespace
}  // namespace orvane
