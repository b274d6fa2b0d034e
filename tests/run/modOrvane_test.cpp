/*
 * Runs the whole conversion through runMain on a FakePlatform prepared by dropped, then reads back
 * what the fake recorded: Ghostscript's command line and argument list, the trace of steps, the
 * clipboard, message boxes and the exit status. The parameter tables map an input argument and
 * Path setting to the files Ghostscript reads and writes, and Ghostscript's way of ending to the
 * text the user is shown. FailureRoutes fails chosen platform calls, either every time or only on
 * their n-th call, and pins which route is armed at that moment: route 1 ends the run, while
 * routes 2 and 3 tell the user and go on. Traces are compared as whole vectors, so adding,
 * dropping or reordering a step in the run fails them.
 */
#include "run/modOrvane.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "build_settings.h"
#include "platform/fake/fake_platform.h"
#include "run/run_test_support.h"

namespace orvane {
namespace {

// Expected trace entries for shell-opening the finished PDF and the output folder and for
// recycling the source; several expected traces below reuse them.
const std::string kPdf = R"(open C:\Work\report.pdf)";
const std::string kFolder = R"(open C:\Work\)";
const std::string kRecycle = R"(recycle C:\Work\report.ps)";

// Only pdfOpen is on, so after gs the trace shows just the window creation, the PDF being opened
// and the closing; with no installed Ghostscript given, the line begins with the bare
// gswin32c.exe.
TEST(ConversionRun, TypicalDropRunsGhostscriptOnTheFile) {
    FakePlatform platform = dropped(R"(C:\Work\report.ps)", "Default", {.pdfOpen = "Yes"});
    const MainResult result = runMain(platform);

    ASSERT_EQ(platform.programCalls.size(), 1u);
    // The output is the input's stem plus .pdf in the input's folder, both paths are
    // double-quoted, and the PostScript after -c runs before the input file named by -f.
    EXPECT_EQ(platform.programCalls[0].commandLine,
              R"(gswin32c.exe -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile="C:\Work\report.pdf" )"
              R"(-c 300000 setvmthreshold save pop -f "C:\Work\report.ps")");
    EXPECT_EQ(outputFolder(platform), R"(C:\Work\)");
    EXPECT_EQ(trace(platform), (std::vector<std::string>{"gs", "create", kPdf, "close frmOrvane"}));
    // The first argument logged for runProgram is this same whole line, which is why the
    // argument-vector checks below count from after it.
    EXPECT_EQ(platform.callsOf("runProgram")[0].arguments[0], platform.programCalls[0].commandLine);
    EXPECT_FALSE(result.settingsWindowShown);
    EXPECT_EQ(result.exitStatus, 0);
}

// The installed path contains spaces, so it is wrapped in double quotes on the line while
// programsStarted records it bare; with copy on, the clipboard gets the line exactly as it ran.
TEST(ConversionRun, AnInstalledGhostscriptIsNamedByItsQuotedPathOnTheLineAndTheClipboard) {
    FakePlatform platform = dropped(R"(C:\Work\report.ps)", "Default", {.copy = "Yes"});
    const std::string installed = R"(C:\Program Files\gs\gs10.04.0\bin\gswin64c.exe)";
    platform.ghostscript = {installed, ""};
    const MainResult result = runMain(platform);

    ASSERT_EQ(platform.programCalls.size(), 1u);
    const std::string& command = platform.programCalls[0].commandLine;
    EXPECT_EQ(command,
              "\"" + installed + R"(" -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile="C:\Work\report.pdf" )"
              R"(-c 300000 setvmthreshold save pop -f "C:\Work\report.ps")");
    EXPECT_EQ(platform.programsStarted, std::vector<std::string>{installed});
    EXPECT_EQ(platform.clipboard, command);
    EXPECT_EQ(result.exitStatus, 0);
}

// One row per input. argument is the dropped text; reads and writes are compared unquoted, as they
// appear in the argument vector rather than on the command line.
struct InputCase {
    const char* label;
    const char* argument;
    const char* outPath;  // the Path setting
    const char* reads;    // what Ghostscript reads
    const char* writes;   // what Ghostscript writes
};

class GhostscriptFiles : public testing::TestWithParam<InputCase> {};

TEST_P(GhostscriptFiles, ReadsTheGivenFileAndWritesNameDotPdf) {
    const InputCase& c = GetParam();
    FakePlatform platform = dropped(c.argument, c.outPath);
    runMain(platform);
    const auto runs = platform.callsOf("runProgram");
    ASSERT_EQ(runs.size(), 1u);
    const std::vector<std::string>& argv = runs[0].arguments;
    // The file to read is the last argument, after -f.
    EXPECT_EQ(argv.back(), c.reads);
    // Index 6 holds the output option: the whole line sits at 0, then the program, -dSAFER,
    // -dNOPAUSE, -dBATCH and -sDEVICE=pdfwrite fill 1 to 5. Any option inserted before
    // -sOutputFile shifts it.
    EXPECT_EQ(argv[6], std::string("-sOutputFile=") + c.writes);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, GhostscriptFiles,
    testing::Values(
        InputCase{"fixedFolder", R"(C:\My Files\a.b.ps)", R"(D:\PDF)", R"(C:\My Files\a.b.ps)", R"(D:\PDF\a.pdf)"},
        InputCase{"eps", R"(C:\Work\report.eps)", "Default", R"(C:\Work\report.eps)", R"(C:\Work\report.pdf)"},
        InputCase{"quoted", R"("C:\My Files\x y.ps")", "Default", R"(C:\My Files\x y.ps)", R"(C:\My Files\x y.pdf)"},
        InputCase{"relative", "report.ps", "Default", R"(C:\Users\user\report.ps)", R"(C:\Users\user\report.pdf)"},
        InputCase{"fixedWithSeparator", R"(C:\a\r.ps)", R"(D:\PDF\)", R"(C:\a\r.ps)", R"(D:\PDF\r.pdf)"},
        InputCase{"driveRoot", R"(C:\a\r.ps)", R"(C:\)", R"(C:\a\r.ps)", R"(C:\r.pdf)"},
        InputCase{"networkPath", R"(C:\a\r.ps)", R"(\\server\share)", R"(C:\a\r.ps)", R"(\\server\share\r.pdf)"},
        InputCase{"threeSeparatorsKeepTwo", R"(C:\a\r.ps)", R"(D:\PDF\\)", R"(C:\a\r.ps)", R"(D:\PDF\\r.pdf)"},
        InputCase{"lowerCaseModeIsAFolder", R"(C:\a\r.ps)", "default", R"(C:\a\r.ps)", R"(default\r.pdf)"},
        InputCase{"percentInFolder", R"(C:\100%\r.ps)", "Default", R"(C:\100%\r.ps)", R"(C:\100%%\r.pdf)"}),
    [](const auto& row) { return std::string(row.param.label); });

// Without Setting.ini no flag reads Yes, so the trace holds only the Ghostscript run, and the run
// still ends with status 0.
TEST(ConversionRun, MissingSettingsFileMeansDefaultAndNoAction) {
    FakePlatform platform;
    platform.arguments = R"(C:\Work\report.ps)";
    platform.addFile(platform.arguments);
    const MainResult result = runMain(platform);
    EXPECT_EQ(trace(platform), (std::vector<std::string>{"gs"}));
    EXPECT_EQ(result.exitStatus, 0);
}

// Values are compared to Yes exactly: another case, empty, 1 and No all leave every action off.
TEST(ConversionRun, OnlyTheExactWordYesSwitchesAnActionOn) {
    for (const char* value : {"yes", "YES", "", "1", "No"}) {
        FakePlatform platform = dropped(R"(C:\Work\report.ps)", "Default",
                                        {.pdfOpen = value, .copy = value, .psKill = value, .open = value});
        runMain(platform);
        EXPECT_EQ(trace(platform), (std::vector<std::string>{"gs"})) << value;
    }
}

// Each argument lacks a file name: it is empty, a bare folder, or .ps with an empty stem. Each
// shows the settings window, so no program runs, the profile is read once and nothing is written
// back.
TEST(ConversionRun, NoFileNameShowsTheSettingsWindowAndOnlyReads) {
    for (const char* argument : {"", R"(C:\Work\)", R"(C:\Work\.ps)"}) {
        FakePlatform platform = dropped(argument);
        runMain(platform);
        EXPECT_TRUE(platform.callsOf("runProgram").empty()) << argument;
        EXPECT_TRUE(platform.callsOf("writeProfileString").empty()) << argument;
        EXPECT_EQ(platform.callsOf("readProfileFile").size(), 1u) << argument;
    }
}

TEST(ConversionRun, SelectModeAsksForTheFolderEveryTime) {
    struct Case {
        FakePlatform::FolderAnswer answer;
        const char* chosen;
        const char* outPath;
    };
    for (const Case& c : {Case{FakePlatform::FolderAnswer::Choose, R"(D:\PDF)", R"(D:\PDF\)"},
                          Case{FakePlatform::FolderAnswer::Choose, R"(C:\)", R"(C:\)"}}) {
        FakePlatform platform = dropped(R"(C:\Work\report.ps)", "Select");
        platform.folderAnswer = c.answer;
        platform.chosenFolder = c.chosen;
        platform.addFolder(c.chosen);
        runMain(platform);
        EXPECT_EQ(outputFolder(platform), c.outPath);
        const auto choose = platform.callsOf("chooseFolder");
        ASSERT_EQ(choose.size(), 1u);
        EXPECT_EQ(choose[0].arguments[1], kChooseOutputFolderTitle);
        EXPECT_EQ(choose[0].arguments[2], R"(C:\Work\)");  // opens on the input's folder
        // Select asks before Ghostscript runs, with the owner window created first; the dialog
        // starts in the input's folder.
        EXPECT_EQ(trace(platform), (std::vector<std::string>{"create", "browse", "gs", "close frmOrvane"}));
    }
}

// A cancel, or a choice with no file-system path, stops before Ghostscript. pdfOpen and copy are
// on, yet nothing runs, the window is closed and the status is non-zero.
TEST(ConversionRun, CancelledFolderChoiceEndsQuietly) {
    for (auto answer : {FakePlatform::FolderAnswer::Cancel, FakePlatform::FolderAnswer::NoFileSystemPath}) {
        FakePlatform platform = dropped(R"(C:\Work\report.ps)", "Select", {.pdfOpen = "Yes", .copy = "Yes"});
        platform.folderAnswer = answer;
        const MainResult result = runMain(platform);
        EXPECT_EQ(trace(platform), (std::vector<std::string>{"create", "browse", "close frmOrvane"}));
        EXPECT_NE(result.exitStatus, 0);
    }
}

TEST(ConversionRun, AllActionsRunInTheirFixedOrder) {
    FakePlatform platform =
        dropped(R"(C:\Work\report.ps)", "Default", {.pdfOpen = "Yes", .copy = "Yes", .psKill = "Yes", .open = "Yes"});
    const MainResult result = runMain(platform);
    // The fixed order is: conversion, PDF opened, clipboard cleared then set with its message,
    // source recycled, folder opened, window closed.
    EXPECT_EQ(trace(platform), (std::vector<std::string>{"gs", "create", kPdf, "clear", "set", C, kRecycle, kFolder,
                                                         "close frmOrvane"}));
    ASSERT_EQ(platform.programCalls.size(), 1u);
    // The text that started Ghostscript, Ghostscript named by its full path.
    EXPECT_EQ(platform.clipboard, pastedFromSearchPath(platform.programCalls[0].commandLine));
    // Every message box the run shows carries the application title.
    for (const FakeCall& call : platform.callsOf("messageBox")) EXPECT_EQ(call.arguments[0], build::kApplicationTitle);
    EXPECT_EQ(result.exitStatus, 0);
}

TEST(ConversionRun, FailedConversionKeepsTheSourceAndSaysSo) {
    FakePlatform platform =
        dropped(R"(C:\Work\report.ps)", "Default", {.pdfOpen = "Yes", .copy = "Yes", .psKill = "Yes", .open = "Yes"});
    // Exit code 1 counts as a failed conversion.
    platform.programExit = {ProgramExit::Kind::Exited, 1};
    const MainResult result = runMain(platform);

    // create now comes after the clipboard steps, just before the folder opens, because no PDF is
    // opened.
    const auto steps = trace(platform);
    // The failure text is kConversionFailed followed by the exit-code wording pinned in the
    // GhostscriptFailureText table.
    const std::string failed = std::string("msg ") + message::kConversionFailed + "（Ghostscript の終了コード 1）";
    // No PDF to open and nothing recycled; the clipboard and the folder as configured.
    EXPECT_EQ(steps, (std::vector<std::string>{"gs", failed, "clear", "set", C, "create", kFolder, "close frmOrvane"}));
    EXPECT_NE(result.exitStatus, 0);
}

// What the user reads when Ghostscript did not make the PDF: how Ghostscript ended.
struct FailureTextCase {
    const char* label;
    ProgramExit exit;
    const char* says;  // after "PDFファイルを作成できませんでした。"
};

class GhostscriptFailureText : public testing::TestWithParam<FailureTextCase> {};

TEST_P(GhostscriptFailureText, SaysHowGhostscriptEnded) {
    const FailureTextCase& c = GetParam();
    FakePlatform platform = dropped(R"(C:\Work\report.ps)");
    platform.programExit = c.exit;
    const MainResult result = runMain(platform);

    const std::vector<FakeCall> boxes = platform.callsOf("messageBox");
    // Exactly one message box is shown, and its text is compared in full.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].arguments[1], std::string("PDFファイルを作成できませんでした。") + c.says);
    EXPECT_NE(result.exitStatus, 0);
}

// Exited shows its code, whether 1 or 255; Crashed and Unknown share one text with no code.
INSTANTIATE_TEST_SUITE_P(
    Table, GhostscriptFailureText,
    testing::Values(FailureTextCase{"exitCode", {ProgramExit::Kind::Exited, 1}, "（Ghostscript の終了コード 1）"},
                    FailureTextCase{"largeExitCode", {ProgramExit::Kind::Exited, 255}, "（Ghostscript の終了コード 255）"},
                    FailureTextCase{"crashed", {ProgramExit::Kind::Crashed, 11}, "（Ghostscript が異常終了しました）"},
                    FailureTextCase{"notWaitedFor", {ProgramExit::Kind::Unknown, 0}, "（Ghostscript が異常終了しました）"}),
    [](const auto& row) { return std::string(row.param.label); });

// After a failed conversion Ghostscript has run: a later failure is not blamed on it.
TEST(ConversionRun, FailedConversionArmsThePdfRoute) {
    FakePlatform platform = dropped(R"(C:\Work\report.ps)", "Default", {.copy = "Yes", .open = "Yes"});
    platform.programExit = {ProgramExit::Kind::Exited, 1};
    // Only the first clearClipboard call fails, yet the run goes on to set the clipboard and open
    // the folder instead of ending, because the failed conversion has already armed the PDF route.
    platform.failCall("clearClipboard", 1);
    const MainResult result = runMain(platform);

    const std::string failed = std::string("msg ") + message::kConversionFailed + "（Ghostscript の終了コード 1）";
    EXPECT_EQ(trace(platform), (std::vector<std::string>{"gs", failed, "clear", P, "set", C, "create", kFolder,
                                                         "close frmOrvane"}));
    EXPECT_NE(result.exitStatus, 0);
}

TEST(ConversionRun, RecycleRefusedTellsTheUserAndGoesOn) {
    FakePlatform platform = dropped(R"(C:\Work\a.b.ps)", "Default", {.psKill = "Yes", .open = "Yes"});
    // A recycle result of 2 counts as refused. The run still opens the folder and closes, then
    // ends non-zero, and the source is named by its full a.b.ps name.
    platform.recycleResult = 2;
    const MainResult result = runMain(platform);
    EXPECT_EQ(trace(platform), (std::vector<std::string>{"gs", "create", R"(recycle C:\Work\a.b.ps)", P0, kFolder,
                                                         "close frmOrvane"}));
    EXPECT_NE(result.exitStatus, 0);
}

// The run's messages say what went wrong in the user's words; the platform's own
// reason goes to whoever looks after the program (a terminal user on Linux).
TEST(ConversionRun, EachRoutedFailureHandsItsReasonToThePlatform) {
    FakePlatform platform = dropped(R"(C:\Work\report.ps)", "Default", {.pdfOpen = "Yes", .copy = "Yes"});
    // clearClipboard fails on every call and closeWindow only on its first, which gives exactly
    // two reasons, in the order they happened.
    platform.fail("clearClipboard");
    platform.failCall("closeWindow", 1);
    runMain(platform);
    std::vector<std::string> reasons;
    for (const FakeCall& call : platform.callsOf("reportFailure")) reasons.push_back(call.arguments[0]);
    EXPECT_EQ(reasons, (std::vector<std::string>{"fake: clearClipboard fails", "fake: closeWindow fails"}));
    // Each reason comes before the message of the route it takes.
    const auto calls = platform.operations();
    const auto firstReason = std::find(calls.begin(), calls.end(), "reportFailure");
    ASSERT_NE(firstReason, calls.end());
    // The message box must directly follow the first reason.
    EXPECT_EQ(*(firstReason + 1), "messageBox");
}

TEST(ConversionRun, NoReasonIsReportedWhenNothingFailed) {
    FakePlatform platform =
        dropped(R"(C:\Work\report.ps)", "Default", {.pdfOpen = "Yes", .copy = "Yes", .psKill = "Yes", .open = "Yes"});
    runMain(platform);
    // A fully successful run with all four actions on reports nothing.
    EXPECT_TRUE(platform.callsOf("reportFailure").empty());
}

// What follows a failed operation, by the route armed at that moment.
struct RouteCase {
    const char* label;
    Flags flags;
    std::vector<std::string> failing;  // "operation" fails every time, "operation#n" only its n-th call
    std::vector<std::string> expected;
};

class FailureRoutes : public testing::TestWithParam<RouteCase> {};

TEST_P(FailureRoutes, FollowTheArmedRoute) {
    const RouteCase& c = GetParam();
    FakePlatform platform = dropped(R"(C:\Work\report.ps)", "Default", c.flags);
    for (const std::string& failing : c.failing) {
        // An entry such as messageBox#1 splits at the #, std::stoi reads 1, and only that call
        // fails; an entry without # fails every call.
        const std::size_t hash = failing.find('#');
        if (hash == std::string::npos)
            platform.fail(failing);
        else
            platform.failCall(failing.substr(0, hash), std::stoi(failing.substr(hash + 1)));
    }
    const MainResult result = runMain(platform);
    EXPECT_EQ(trace(platform), c.expected);
    // Every row ends non-zero, including the routes that go on.
    EXPECT_NE(result.exitStatus, 0);
}

// Flag sets shared by the table rows; only fields set to Yes switch an action on.
const Flags kCopy{.copy = "Yes"};
const Flags kCopyKillOpen{.copy = "Yes", .psKill = "Yes", .open = "Yes"};
const Flags kKill{.psKill = "Yes"};
const Flags kPdfOnly{.pdfOpen = "Yes"};
const Flags kPdfCopyKillOpen{.pdfOpen = "Yes", .copy = "Yes", .psKill = "Yes", .open = "Yes"};
const Flags kPdfKill{.pdfOpen = "Yes", .psKill = "Yes"};
const Flags kOpen{.open = "Yes"};

// findGhostscript failing reports before any gs, and a failing runProgram ends right after gs. A
// failed first ending close is retried once after the report. Under route 2 a failed owner window
// is created again for the recycle step, with no ending close traced. When the message box itself
// fails, the run stops there with nothing traced after it.
INSTANTIATE_TEST_SUITE_P(
    Table, FailureRoutes,
    testing::Values(
        RouteCase{"ghostscriptCannotStart", kPdfCopyKillOpen, {"runProgram"}, {"gs", G}},
        RouteCase{"ghostscriptNowhere", kPdfCopyKillOpen, {"findGhostscript"}, {G}},
        // Route 1 still armed: any failure ends the run.
        RouteCase{"r1ClearClipboard", kCopyKillOpen, {"clearClipboard"}, {"gs", "clear", G}},
        RouteCase{"r1SetClipboard", kCopyKillOpen, {"setClipboardText"}, {"gs", "clear", "set", G}},
        RouteCase{"r1ClipboardMessage", kCopy, {"messageBox#1"}, {"gs", "clear", "set", C, G}},
        RouteCase{"r1OwnerWindow", kKill, {"createWindow"}, {"gs", "create", G}},
        RouteCase{"r1RecycleCall", kKill, {"moveToRecycleBin"}, {"gs", "create", kRecycle, G, "close frmOrvane"}},
        RouteCase{"r1EndingCloseRetriedOnce", kKill, {"closeWindow#1"}, {"gs", "create", kRecycle, "close frmOrvane", G, "close frmOrvane"}},
        RouteCase{"r1SecondEndingFailsToo", kKill, {"closeWindow"}, {"gs", "create", kRecycle, "close frmOrvane", G, "close frmOrvane"}},
        RouteCase{"r1MessageItselfFails", kCopy, {"messageBox"}, {"gs", "clear", "set", C, G}},
        // Route 2 armed by the PDF step: tell and go on.
        RouteCase{"r2OpenPdf", kPdfOnly, {"shellOpen"}, {"gs", "create", kPdf, P, "close frmOrvane"}},
        RouteCase{"r2OwnerForPdfAndRecycle", kPdfKill, {"createWindow"}, {"gs", "create", P, "create", P, R"(recycle C:\Work\report.ps)"}},
        RouteCase{"r2ClipboardHeld", {.pdfOpen = "Yes", .copy = "Yes"}, {"clearClipboard"}, {"gs", "create", kPdf, "clear", P, "set", C, "close frmOrvane"}},
        RouteCase{"r2SetClipboard", kPdfCopyKillOpen, {"setClipboardText"}, {"gs", "create", kPdf, "clear", "set", P, kRecycle, kFolder, "close frmOrvane"}},
        RouteCase{"r2RecycleCall", kPdfKill, {"moveToRecycleBin"}, {"gs", "create", kPdf, kRecycle, P, P0, "close frmOrvane"}},
        RouteCase{"r2ClipboardHeldForBoth", {.pdfOpen = "Yes", .copy = "Yes"}, {"clearClipboard", "setClipboardText"},
                  {"gs", "create", kPdf, "clear", P, "set", P, "close frmOrvane"}},
        RouteCase{"r2EndingClose", kPdfOnly, {"closeWindow"}, {"gs", "create", kPdf, "close frmOrvane", P}},
        RouteCase{"r2MessageItselfFails", {.pdfOpen = "Yes", .copy = "Yes"}, {"messageBox"}, {"gs", "create", kPdf, "clear", "set", C, P}},
        // Route 3 armed by the folder step.
        RouteCase{"r3OpenFolder", kOpen, {"shellOpen"}, {"gs", "create", kFolder, F, "close frmOrvane"}},
        RouteCase{"r3OwnerWindow", kOpen, {"createWindow"}, {"gs", "create", F}},
        RouteCase{"r3EndingClose", kOpen, {"closeWindow"}, {"gs", "create", kFolder, "close frmOrvane", F}},
        RouteCase{"r3MessageItselfFails", kOpen, {"shellOpen", "messageBox"}, {"gs", "create", kFolder, F}}),
    [](const auto& row) { return std::string(row.param.label); });

}  // namespace
}  // namespace orvane
