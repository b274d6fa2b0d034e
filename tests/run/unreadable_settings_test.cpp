// Setting.ini there but unreadable (another program holds it open without sharing, a
// file without read permission): waited for up to two seconds, then told, and
// nothing converted; a file that becomes readable meanwhile is used as it says.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "run/run_test_support.h"
#include "settings/settings_file.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;

// Expected trace entry for the unreadable-settings message: "msg " marks a message box, then the
// message line, Setting.ini's path and the reason, each on its own line. The reason is the same
// text heldSettings gives the fake, so the message must pass the platform's reason through
// unchanged.
const std::string kUnreadable =
    std::string("msg 設定ファイルを読めませんでした。\n") + kSettingIni + "\nThe process cannot access the file";

// A drop of C:\Work\report.ps with D:\PDF as the output folder and kAll's actions, whose
// Setting.ini read fails with the given reason. With std::nullopt the file stays unreadable
// throughout; with a duration it becomes readable once the fake's profile clock reaches it, as the
// 1500ms case below relies on.
FakePlatform heldSettings(std::optional<std::chrono::milliseconds> readableFrom) {
    FakePlatform platform = dropped(R"(C:\Work\report.ps)", R"(D:\PDF)", kAll);
    platform.unreadableProfiles[kSettingIni] = {"The process cannot access the file", readableFrom};
    return platform;
}

// The failure is told once, and nothing before or after it runs: no Ghostscript lookup and no
// program call.
TEST(UnreadableSettings, AreToldWithPathAndReasonAndNothingIsConverted) {
    FakePlatform platform = heldSettings(std::nullopt);
    const MainResult result = runMain(platform);

    // The trace holds only the message, so no "gs" or "create" entry came before or after it.
    EXPECT_EQ(trace(platform), (std::vector<std::string>{kUnreadable}));
    EXPECT_NE(result.exitStatus, 0);
    EXPECT_TRUE(platform.callsOf("findGhostscript").empty());
    EXPECT_TRUE(platform.programCalls.empty());
    // Waited for two seconds of its clock first, trying again all the while.
    EXPECT_GE(platform.profileNow.time_since_epoch(), 2s);
    // The wait stops within two pauses past two seconds; it does not keep trying beyond the limit.
    EXPECT_LT(platform.profileNow.time_since_epoch(), 2s + kSettingsRetryPause * 2);
    // Ten reads or more show the file was re-read throughout the wait, not tried once at the start
    // and once at the end.
    EXPECT_GE(platform.callsOf("readProfileFile").size(), 10u);
}

TEST(UnreadableSettings, AFileReadableWithinTwoSecondsIsUsed) {
    // 1500ms falls inside the two-second wait, so a later retry finds the file readable.
    FakePlatform platform = heldSettings(1500ms);
    const MainResult result = runMain(platform);

    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(outputFolder(platform), R"(D:\PDF\)");
    EXPECT_EQ(platform.programCalls.size(), 1u);
    // A single clipboard copy is one of kAll's actions, so the settings taken from the late read
    // were acted on.
    EXPECT_TRUE(platform.callsOf("setClipboardText").size() == 1u) << "the file's actions run";
    // Other message boxes may appear, but none of them may carry the unreadable-settings text.
    for (const FakeCall& box : platform.callsOf("messageBox"))
        EXPECT_EQ(box.arguments.at(1).find("設定ファイル"), std::string::npos);
}

TEST(UnreadableSettings, AMissingFileIsNoSuchCase) {
    // No output settings are given and the file map is cleared, so Setting.ini does not exist at
    // all.
    FakePlatform platform = dropped(R"(C:\Work\report.ps)");
    platform.files.clear();
    const MainResult result = runMain(platform);

    EXPECT_EQ(result.exitStatus, 0);
    // Without the file, the output goes beside the dropped file, the same as the Default path.
    EXPECT_EQ(outputFolder(platform), R"(C:\Work\)");
    // A missing file is not waited for: there is one read and no pause.
    EXPECT_TRUE(platform.callsOf("pauseBeforeRereading").empty());
    EXPECT_EQ(platform.callsOf("readProfileFile").size(), 1u);
}

// One modOrvane serves both drops, so this checks that the settings are read again on each drop
// rather than kept from the first.
TEST(UnreadableSettings, EachDropOfARunningProgramReadsAgain) {
    FakePlatform platform = heldSettings(std::nullopt);
    modOrvane program(platform);
    // runDrop takes the raw argument text and its word list.
    EXPECT_NE(program.runDrop({R"(C:\Work\report.ps)", {R"(C:\Work\report.ps)"}}).exitStatus, 0);
    EXPECT_TRUE(platform.programCalls.empty());

    // Clearing unreadableProfiles makes the same file readable for the second drop.
    platform.unreadableProfiles.clear();
    EXPECT_EQ(program.runDrop({R"(C:\Work\report.ps)", {R"(C:\Work\report.ps)"}}).exitStatus, 0);
    EXPECT_EQ(outputFolder(platform), R"(D:\PDF\)");
}

TEST(UnreadableSettings, TheSettingsWindowSaysSoWhenItOpensAndWritesNothing) {
    FakePlatform platform = heldSettings(std::nullopt);
    // Empty arguments make Main open the settings window instead of converting.
    platform.arguments = "";
    modOrvane program(platform);
    const MainResult result = program.Main();
    ASSERT_TRUE(result.settingsWindowShown);
    FakeWindow* window = platform.window("frmOrvane");
    ASSERT_NE(window, nullptr);
    // "create" comes before the message: the box waits for the window so that the window can own
    // it.
    EXPECT_EQ(trace(platform), (std::vector<std::string>{"create", kUnreadable}));
    const auto boxes = platform.callsOf("messageBox");
    ASSERT_EQ(boxes.size(), 1u);
    // A messageBox call's third argument is the owner window's handle.
    EXPECT_EQ(boxes[0].arguments.at(2), std::to_string(window->handle())) << "owned by the settings window";

    platform.clearCalls();
    // Command1 is the save button. While the file is still unreadable, the only trace entry is the
    // message again.
    window->click("Command1");
    EXPECT_EQ(trace(platform), (std::vector<std::string>{kUnreadable}));
}

// The text read once gives every key, as the profile routines would read them.
TEST(SettingsText, GivesEveryKeyFromOneText) {
    // The text starts with a UTF-8 byte-order mark and uses CRLF line ends, and the keys must
    // still be found. PSKill= gives an empty value.
    const RunSettings settings = runSettingsFrom(
        "\xEF\xBB\xBF[PDFOUT]\r\nPath=C:\\出力\r\n[Command]\r\nCopy=Yes\r\nOpen=No\r\nPDFOpen=Yes\r\nPSKill=\r\n");
    EXPECT_EQ(settings.OutPath, "C:\\出力");
    EXPECT_EQ(settings.CmdCopy, "Yes");
    EXPECT_EQ(settings.CmdOpen, "No");
    EXPECT_EQ(settings.CmdPDFOpen, "Yes");
    EXPECT_EQ(settings.CmdPSKill, "");
    // An empty text has no Path key, so OutPath falls back to "Default".
    EXPECT_EQ(runSettingsFrom("").OutPath, "Default");
}

}  // namespace
}  // namespace orvane
