// A stop signal (SIGTERM, SIGINT, SIGHUP, SIGQUIT) that reaches the program at any
// moment of a run, not only while Ghostscript works: before the checks, while a box
// or the folder chooser is open, while a PDF's end is checked or a previous PDF put
// back, between two files run one after another, during the completion actions. The
// run ends at its next step without a word: no further file starts, no further action
// runs, nothing more is shown, and the status is the one a shell gives a program that
// signal ended. A PDF put aside for a file that never started is back.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "run/run_test_support.h"

namespace orvane {
namespace {

const std::string kA = R"(C:\Work\a.ps)";
const std::string kB = R"(C:\Work\b.ps)";
const std::string kAPdf = R"(C:\Work\a.pdf)";
const std::string kBPdf = R"(C:\Work\b.pdf)";
constexpr int kTerminate = 15;
constexpr int kQuit = 3;

// The first word of each step the user would see ("gs", "msg", "open", …; "create" is
// the hidden settings window that owns the desktop's calls).
std::vector<std::string> stepKinds(const FakePlatform& platform) {
    std::vector<std::string> kinds;
    for (const std::string& step : trace(platform)) kinds.push_back(step.substr(0, step.find(' ')));
    return kinds;
}

FakePlatform oneDropped(const Flags& flags, const std::string& outPath = "Default") {
    FakePlatform platform = dropped(kA, outPath, flags);
    platform.addFile(kA, "page");
    return platform;
}

FakePlatform twoDropped(const Flags& flags) {
    FakePlatform platform = dropped("", "Default", flags);
    platform.arguments = kA + " " + kB;
    for (const std::string& file : {kA, kB}) platform.addFile(file, "page");
    return platform;
}

struct Moment {
    const char* label;
    std::function<FakePlatform()> setUp;  // the signal's moment scripted in it
    int signal;
    std::vector<std::string> steps;  // what the user saw, by kind
    std::function<void(FakePlatform&)> check;
    friend std::ostream& operator<<(std::ostream& out, const Moment& row) { return out << row.label; }
};

void sourcesStay(FakePlatform& platform) {
    for (const std::string& file : {kA, kB}) {
        if (platform.diskFiles.count(file) > 0) {
            EXPECT_EQ(platform.diskFiles[file], "page") << file;
        }
    }
}

const Moment kMoments[] = {
    {"beforeTheChecks",
     [] {
         FakePlatform platform = oneDropped(kAll);
         platform.stopSignalDuring("pathKind", 1, kTerminate, kA);
         return platform;
     },
     kTerminate, {}, [](FakePlatform& platform) { EXPECT_EQ(platform.diskFiles.count(kAPdf), 0u); }},
    {"whileTheBoxOfAMissingFileIsOpen",
     [] {
         FakePlatform platform = dropped(kA, "Default", kAll);
         platform.diskFiles.erase(kA);
         platform.stopSignalDuring("messageBox", 1, kTerminate);
         return platform;
     },
     kTerminate, {"msg"}, nullptr},
    {"whileTheFolderChooserIsOpen",
     [] {
         FakePlatform platform = oneDropped(kAll, "Select");
         platform.addFolder(R"(C:\Out)");
         platform.folderAnswer = FakePlatform::FolderAnswer::Choose;
         platform.chosenFolder = R"(C:\Out)";
         platform.stopSignalDuring("chooseFolder", 1, kTerminate);
         return platform;
     },
     kTerminate, {"create", "browse"}, nullptr},
    {"whileTheFirstFilesPdfEndIsChecked",
     [] {
         FakePlatform platform = twoDropped(kAll);
         platform.stopSignalDuring("readFileEnds", 1, kTerminate, kAPdf);
         return platform;
     },
     kTerminate, {"gs"},
     [](FakePlatform& platform) {
         EXPECT_EQ(platform.diskFiles[kAPdf].rfind("PDF of page", 0), 0u);
         EXPECT_EQ(platform.diskFiles.count(kBPdf), 0u);
         sourcesStay(platform);
     }},
    {"whileAPreviousPdfIsPutBack",
     [] {
         FakePlatform platform = twoDropped(kAll);
         platform.addFile(kAPdf, "old");
         platform.programExits = {{ProgramExit::Kind::Exited, 1}, {}};
         // Put aside, then back after Ghostscript failed on it.
         platform.stopSignalDuring("moveFile", 2, kTerminate, kAPdf);
         return platform;
     },
     kTerminate, {"gs"},
     [](FakePlatform& platform) {
         EXPECT_EQ(platform.diskFiles[kAPdf], "old");
         EXPECT_EQ(platform.diskFiles.count(kBPdf), 0u);
     }},
    {"afterTheNextFilesPreviousPdfWasPutAside",
     [] {
         FakePlatform platform = twoDropped(kAll);
         platform.addFile(kBPdf, "old");
         platform.stopSignalDuring("moveFile", 1, kTerminate, kBPdf);
         return platform;
     },
     kTerminate, {"gs"},
     [](FakePlatform& platform) {
         EXPECT_EQ(platform.diskFiles[kBPdf], "old");
         EXPECT_EQ(platform.callsOf("runProgram").size(), 1u);
         sourcesStay(platform);
     }},
    {"quitWhileGhostscriptWorks",
     [] {
         FakePlatform platform = oneDropped(kAll);
         platform.addFile(kAPdf, "old");
         platform.stopSignalDuring("runProgram", 1, kQuit);
         return platform;
     },
     kQuit, {"gs"}, [](FakePlatform& platform) { EXPECT_EQ(platform.diskFiles[kAPdf], "old"); }},
    {"whileThePdfIsOpened",
     [] {
         FakePlatform platform = oneDropped(kAll);
         platform.stopSignalDuring("shellOpen", 1, kTerminate);
         return platform;
     },
     kTerminate, {"gs", "create", "open"}, sourcesStay},
    {"whileTheClipboardsMessageIsOpen",
     [] {
         FakePlatform platform = oneDropped(kAll);
         platform.stopSignalDuring("messageBox", 1, kTerminate);
         return platform;
     },
     kTerminate, {"gs", "create", "open", "clear", "set", "msg"}, sourcesStay},
    {"whileTheFirstSourceGoesToTheRecycleBin",
     [] {
         FakePlatform platform = twoDropped(kAll);
         platform.stopSignalDuring("moveToRecycleBin", 1, kTerminate);
         return platform;
     },
     kTerminate, {"gs", "gs", "create", "open", "open", "clear", "set", "msg", "recycle"},
     [](FakePlatform& platform) { EXPECT_EQ(platform.diskFiles[kB], "page"); }},
    {"whileTheFirstFailuresMessageIsOpen",
     [] {
         FakePlatform platform = twoDropped(kAll);
         platform.programExits = {{ProgramExit::Kind::Exited, 1}, {ProgramExit::Kind::Exited, 1}};
         platform.stopSignalDuring("messageBox", 1, kTerminate);
         return platform;
     },
     kTerminate, {"gs", "gs", "msg"}, sourcesStay},
};

class StopSignalAtAMoment : public testing::TestWithParam<Moment> {};

TEST_P(StopSignalAtAMoment, EndsTheRunThereSilentlyWithTheSignalsStatus) {
    const Moment& moment = GetParam();
    FakePlatform platform = moment.setUp();

    const MainResult result = runMain(platform);

    EXPECT_EQ(result.exitStatus, 128 + moment.signal);
    EXPECT_FALSE(result.settingsWindowShown);
    EXPECT_EQ(stepKinds(platform), moment.steps) << testing::PrintToString(trace(platform));
    EXPECT_FALSE(platform.catchingStopSignals);  // given back with the run's end
    if (moment.check) moment.check(platform);
}

INSTANTIATE_TEST_SUITE_P(Moments, StopSignalAtAMoment, testing::ValuesIn(kMoments),
                         [](const auto& row) { return std::string(row.param.label); });

// The signals are caught for a drop's run only: the settings window alone keeps their
// default action, which ends the program at once with nothing half done.
TEST(StopSignalsCaught, ForTheRunOfADropAndNotForTheSettingsWindow) {
    FakePlatform drop = oneDropped({});
    runMain(drop);
    EXPECT_EQ(drop.stopSignalCatches, 1);
    EXPECT_FALSE(drop.catchingStopSignals);

    FakePlatform settings = dropped("");
    const MainResult result = runMain(settings);
    ASSERT_TRUE(result.settingsWindowShown);
    EXPECT_EQ(settings.stopSignalCatches, 0);
}

// A stop signal that came during an earlier run of the session is that run's: the next
// drop converts as a fresh start of the program would.
TEST(StopSignalsCaught, EachRunBeginsWithoutOne) {
    FakePlatform platform = oneDropped({});
    platform.stopSignalDuring("runProgram", 1, kTerminate);
    modOrvane session(platform);
    EXPECT_EQ(session.runDrop({kA, {kA}}).exitStatus, 128 + kTerminate);
    EXPECT_EQ(session.runDrop({kA, {kA}}).exitStatus, 0);
}

}  // namespace
}  // namespace orvane
