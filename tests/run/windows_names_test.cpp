// Names Windows cannot take as they are written. Its path functions drop a name's
// closing dots and blanks ("report.ps." becomes "report.ps", another file) and take
// CON, NUL and the like for devices, whatever folder or extension they have. Such a
// file, folder or output folder is refused before Ghostscript with the name as the
// user gave it, and nothing on the disk changes; on Linux they are ordinary names.
#include <gtest/gtest.h>

#include <ostream>

#include "run/run_test_support.h"

namespace orvane {
namespace {

std::string alone(const char* text, const std::string& path) { return std::string(text) + "\n" + path; }

const char* const kEnding = message::kNameEndsInDotOrBlank;
const char* const kDevice = message::kNameReservedByWindows;

struct NameCase {
    const char* label;
    std::string argument;  // as the shell hands it over
    std::string outPath;   // Setting.ini's [PDFOUT] Path=
    std::string said;      // "" : converts
    friend std::ostream& operator<<(std::ostream& out, const NameCase& row) { return out << row.label; }
};

class WindowsNames : public testing::TestWithParam<NameCase> {};

TEST_P(WindowsNames, AreRefusedBeforeGhostscriptTouchingNothing) {
    const NameCase& c = GetParam();
    // The recycle step on: it would throw away the file Windows took the name for.
    FakePlatform platform = dropped(c.argument, c.outPath, {.psKill = "Yes"});
    // Beside the dropped name, the file Windows would take it for.
    platform.addFile(R"(C:\Work\report.ps)", "the other report");
    const auto before = platform.diskFiles;

    const MainResult result = runMain(platform);

    if (c.said.empty()) {
        EXPECT_EQ(platform.callsOf("runProgram").size(), 1u);
        EXPECT_TRUE(platform.callsOf("messageBox").empty());
        return;
    }
    ASSERT_EQ(platform.callsOf("messageBox").size(), 1u);
    EXPECT_EQ(platform.callsOf("messageBox")[0].arguments[1], c.said);
    EXPECT_TRUE(platform.callsOf("runProgram").empty());
    EXPECT_TRUE(platform.callsOf("moveToRecycleBin").empty());
    EXPECT_EQ(platform.diskFiles, before);
    EXPECT_NE(result.exitStatus, 0);
}

INSTANTIATE_TEST_SUITE_P(
    EndingInDotOrBlank, WindowsNames,
    testing::Values(
        NameCase{"dot", R"(C:\Work\report.ps.)", "Default", alone(kEnding, R"(C:\Work\report.ps.)")},
        NameCase{"dots", R"(C:\Work\report.ps..)", "Default", alone(kEnding, R"(C:\Work\report.ps..)")},
        NameCase{"blank", R"("C:\Work\report.ps ")", "Default", alone(kEnding, R"(C:\Work\report.ps )")},
        NameCase{"dotThenBlank", R"("C:\Work\report.ps. ")", "Default", alone(kEnding, R"(C:\Work\report.ps. )")},
        NameCase{"folderDot", R"(C:\Work.\a.ps)", "Default", alone(kEnding, R"(C:\Work.\a.ps)")},
        NameCase{"folderBlank", R"("C:\Work \a.ps")", "Default", alone(kEnding, R"(C:\Work \a.ps)")},
        NameCase{"outputFolderDot", R"(C:\Work\a.ps)", R"(C:\Out.)", alone(kEnding, R"(C:\Out.\)")},
        NameCase{"outputFolderBlank", R"(C:\Work\a.ps)", R"(C:\Out )", alone(kEnding, R"(C:\Out \)")},
        NameCase{"outputSubfolderDot", R"(C:\Work\a.ps)", R"(C:\Out.\PDF)", alone(kEnding, R"(C:\Out.\PDF\)")},
        // "." and ".." are the folder itself and its parent, not names.
        NameCase{"currentFolder", R"(C:\Work\.\a.ps)", "Default", ""},
        NameCase{"parentFolder", R"(C:\Work\..\Work\a.ps)", "Default", ""},
        NameCase{"dotInside", R"(C:\Work\a.b.ps)", "Default", ""},
        NameCase{"blankInside", R"("C:\My Work\a b.ps")", "Default", ""}),
    [](const auto& row) { return std::string(row.param.label); });

INSTANTIATE_TEST_SUITE_P(
    ReservedForDevices, WindowsNames,
    testing::Values(
        NameCase{"nul", R"(C:\Work\NUL.ps)", "Default", alone(kDevice, R"(C:\Work\NUL.ps)")},
        NameCase{"conLowerCase", R"(C:\Work\con.eps)", "Default", alone(kDevice, R"(C:\Work\con.eps)")},
        NameCase{"blankBeforeDot", R"("C:\Work\NUL .ps")", "Default", alone(kDevice, R"(C:\Work\NUL .ps)")},
        NameCase{"prnTwoDots", R"(C:\Work\Prn.a.ps)", "Default", alone(kDevice, R"(C:\Work\Prn.a.ps)")},
        NameCase{"aux", R"(C:\Work\aux.ps)", "Default", alone(kDevice, R"(C:\Work\aux.ps)")},
        NameCase{"com1", R"(C:\Work\COM1.ps)", "Default", alone(kDevice, R"(C:\Work\COM1.ps)")},
        NameCase{"lpt9", R"(C:\Work\lpt9.ps)", "Default", alone(kDevice, R"(C:\Work\lpt9.ps)")},
        NameCase{"comSuperscript", "C:\\Work\\COM\xC2\xB9.ps", "Default", alone(kDevice, "C:\\Work\\COM\xC2\xB9.ps")},
        NameCase{"lptSuperscript", "C:\\Work\\lpt\xC2\xB3.ps", "Default", alone(kDevice, "C:\\Work\\lpt\xC2\xB3.ps")},
        NameCase{"conin", R"(C:\Work\CONIN$.ps)", "Default", alone(kDevice, R"(C:\Work\CONIN$.ps)")},
        NameCase{"conout", R"(C:\Work\conout$.ps)", "Default", alone(kDevice, R"(C:\Work\conout$.ps)")},
        NameCase{"folder", R"(C:\CON\a.ps)", "Default", alone(kDevice, R"(C:\CON\a.ps)")},
        NameCase{"folderWithExtension", R"(C:\aux.old\a.ps)", "Default", alone(kDevice, R"(C:\aux.old\a.ps)")},
        NameCase{"outputFolder", R"(C:\Work\a.ps)", R"(C:\CON)", alone(kDevice, R"(C:\CON\)")},
        NameCase{"outputSubfolder", R"(C:\Work\a.ps)", R"(C:\Out\Lpt1)", alone(kDevice, R"(C:\Out\Lpt1\)")},
        // Names that only look like one.
        NameCase{"console", R"(C:\Work\CONSOLE.ps)", "Default", ""},
        NameCase{"com0", R"(C:\Work\COM0.ps)", "Default", ""},
        NameCase{"com10", R"(C:\Work\COM10.ps)", "Default", ""},
        NameCase{"lptAlone", R"(C:\Work\LPT.ps)", "Default", ""},
        NameCase{"afterTheFirstDot", R"(C:\Work\a.nul.ps)", "Default", ""},
        NameCase{"nulInside", R"(C:\Work\nul-list.ps)", "Default", ""},
        NameCase{"blankBeforeTheName", R"("C:\Work\ nul.ps")", "Default", ""}),
    [](const auto& row) { return std::string(row.param.label); });

// "nul" would make "nul.pdf" in the fixed folder, a device too: said once, for the file.
TEST(WindowsNames, AFileWhosePdfWouldBeADeviceIsRefusedOnce) {
    FakePlatform platform = dropped(R"(C:\Work\nul)", R"(C:\Out)", kAll);
    runMain(platform);
    ASSERT_EQ(platform.callsOf("messageBox").size(), 1u);
    EXPECT_EQ(platform.callsOf("messageBox")[0].arguments[1], alone(kDevice, R"(C:\Work\nul)"));
    EXPECT_TRUE(platform.callsOf("runProgram").empty());
}

TEST(WindowsNames, InADropOfSeveralFilesAreLinesOfOneBoxAndTheOthersConvert) {
    FakePlatform platform = dropped("");
    platform.arguments = R"(C:\Work\report.ps. C:\Work\NUL.ps C:\Work\b.ps)";
    platform.addFile(R"(C:\Work\report.ps)");
    platform.addFile(R"(C:\Work\b.ps)");
    runMain(platform);
    ASSERT_EQ(platform.callsOf("messageBox").size(), 1u);
    EXPECT_EQ(platform.callsOf("messageBox")[0].arguments[1],
              std::string(kEnding) + R"( C:\Work\report.ps.)" + "\n" + kDevice + R"( C:\Work\NUL.ps)");
    ASSERT_EQ(platform.callsOf("runProgram").size(), 1u);
    EXPECT_EQ(platform.callsOf("runProgram")[0].arguments.back(), R"(C:\Work\b.ps)");
}

// On Linux the same names are ordinary files, and convert.
TEST(WindowsNames, AreOrdinaryNamesOnLinux) {
    for (const std::string path : {"/w/report.ps.", "/w/report.ps ", "/w./a.ps", "/w/NUL.ps", "/CON/a.ps",
                                   "/w/conout$.ps"}) {
        FakePlatform platform(PathStyle::Posix);
        platform.files[platform.settingsFilePath()] = {{"PDFOUT", "Path", "Default"}};
        platform.argumentWords = {path};
        platform.arguments = path;
        platform.addFile(path);
        runMain(platform);
        EXPECT_TRUE(platform.callsOf("messageBox").empty()) << path;
        EXPECT_EQ(platform.callsOf("runProgram").size(), 1u) << path;
    }
}

// "いいえ" to the recycle bin's own question is the user keeping the file: no message,
// the folder step still runs, and the run succeeded.
TEST(DecliningTheRecycleBin, IsNoFailure) {
    FakePlatform platform = dropped(R"(C:\Work\a.ps)", "Default", {.psKill = "Yes", .open = "Yes"});
    platform.recycleDeclined = true;
    const MainResult result = runMain(platform);
    EXPECT_EQ(trace(platform), (std::vector<std::string>{"gs", "create", R"(recycle C:\Work\a.ps)",
                                                         R"(open C:\Work\)", "close frmOrvane"}));
    EXPECT_EQ(result.exitStatus, 0);
}

TEST(DecliningTheRecycleBin, ForOneFileOfSeveralRecyclesTheOthers) {
    FakePlatform platform = dropped("", "Default", {.psKill = "Yes"});
    platform.arguments = R"(C:\Work\a.ps C:\Work\b.ps)";
    platform.addFile(R"(C:\Work\a.ps)");
    platform.addFile(R"(C:\Work\b.ps)");
    platform.recycleDeclined = true;
    const MainResult result = runMain(platform);
    EXPECT_EQ(platform.callsOf("moveToRecycleBin").size(), 2u);
    EXPECT_TRUE(platform.callsOf("messageBox").empty());
    EXPECT_EQ(result.exitStatus, 0);
}

}  // namespace
}  // namespace orvane
