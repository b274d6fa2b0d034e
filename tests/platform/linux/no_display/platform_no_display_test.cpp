// The Linux platform in a process without any display, where the toolkit must never
// start: messages on stderr, the freedesktop trash, and texts that cannot reach the
// system.

#include "platform/linux/linux_platform.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>

#include "test_support.h"

namespace orvane {
namespace {

// Moving files to the trash under a trash of the test's own.
void expectTrashed(const TempFolder& folder, LinuxPlatform& platform) {
    const ScopedEnvironment dataHome("XDG_DATA_HOME", (folder / "data").c_str());
    const std::string file = folder / "ごみ 箱'$.ps";
    writeFile(file, "%!PS\n");

    const Outcome<int> moved = platform.moveToRecycleBin(0, file);
    ASSERT_TRUE(moved.ok());
    EXPECT_EQ(*moved, 0);
    EXPECT_FALSE(fs::exists(file));
    const fs::path trash = folder.path() / "data" / "Trash";
    EXPECT_EQ(readFile(trash / "files" / "ごみ 箱'$.ps"), "%!PS\n");
    const std::string info = readFile(trash / "info" / "ごみ 箱'$.ps.trashinfo");
    EXPECT_NE(info.find("[Trash Info]"), std::string::npos) << info;
    EXPECT_NE(info.find("Path="), std::string::npos) << info;
    EXPECT_NE(info.find("DeletionDate="), std::string::npos) << info;

    const Outcome<int> missing = platform.moveToRecycleBin(0, folder / "missing.ps");
    ASSERT_TRUE(missing.ok());
    EXPECT_NE(*missing, 0);
}

struct TrashNameCase {
    const char* label;
    const char* name;
    const char* path;  // as the .trashinfo's Path= gives the name
    friend std::ostream& operator<<(std::ostream& out, const TrashNameCase& row) { return out << row.label; }
};

class LinuxNoDisplayTrashInfo : public testing::TestWithParam<TrashNameCase> {};

// The freedesktop trash gives the original path in Path= escaped as in a URL, so
// that a file manager restores the file where it was.
TEST_P(LinuxNoDisplayTrashInfo, GivesTheOriginalPathEscaped) {
    TempFolder folder;
    const ScopedEnvironment dataHome("XDG_DATA_HOME", (folder / "data").c_str());
    writeFile(folder / GetParam().name, "%!PS\n");
    LinuxPlatform platform = makePlatform();

    const Outcome<int> moved = platform.moveToRecycleBin(0, folder / GetParam().name);

    ASSERT_TRUE(moved.ok());
    ASSERT_EQ(*moved, 0);
    const std::string info =
        readFile(folder.path() / "data" / "Trash" / "info" / (std::string(GetParam().name) + ".trashinfo"));
    // The temporary folder's own name needs no escape.
    EXPECT_NE(info.find("\nPath=" + folder.path().string() + "/" + GetParam().path + "\n"), std::string::npos)
        << info;
    EXPECT_TRUE(info.starts_with("[Trash Info]\n")) << info;
    EXPECT_NE(info.find("\nDeletionDate="), std::string::npos) << info;
}

INSTANTIATE_TEST_SUITE_P(
    Names, LinuxNoDisplayTrashInfo,
    testing::Values(TrashNameCase{"plain", "report-1_a.~.ps", "report-1_a.~.ps"},
                    TrashNameCase{"blank", "my report.ps", "my%20report.ps"},
                    TrashNameCase{"percent", "50%.ps", "50%25.ps"},
                    TrashNameCase{"hash", "#1.ps", "%231.ps"},
                    TrashNameCase{"nonAscii", "日本.ps", "%E6%97%A5%E6%9C%AC.ps"},
                    TrashNameCase{"shellCharacters", "it's $x.ps", "it%27s%20%24x.ps"}),
    [](const auto& row) { return std::string(row.param.label); });

// Without HOME (a service, `env -i`), the trash is the account's own, in the home
// folder the account database names, as the settings are. Only this test's own file
// goes there, and it is taken out again.
TEST(LinuxNoDisplayTrash, WithoutHomeIsTheAccountsOwn) {
    const passwd* account = ::getpwuid(::getuid());
    ASSERT_NE(account, nullptr);
    const std::string name = "orvane-trash-test-" + std::to_string(::getpid()) + ".ps";
    TempFolder folder;
    writeFile(folder / name, "%!PS\n");
    const ScopedEnvironment home("HOME", nullptr);
    const ScopedEnvironment dataHome("XDG_DATA_HOME", nullptr);
    LinuxPlatform platform = makePlatform();

    const Outcome<int> moved = platform.moveToRecycleBin(0, folder / name);

    std::set<fs::path> found;
    for (const fs::path& trash : {fs::path(account->pw_dir) / ".local/share/Trash", fs::path("/.local/share/Trash")}) {
        for (const fs::path& file : {trash / "files" / name, trash / "info" / (name + ".trashinfo")}) {
            if (fs::exists(file)) found.insert(file);
            std::error_code ignored;
            fs::remove(file, ignored);
        }
    }
    ASSERT_TRUE(moved.ok());
    EXPECT_EQ(*moved, 0);
    const fs::path accountTrash = fs::path(account->pw_dir) / ".local/share/Trash";
    EXPECT_EQ(found,
              (std::set<fs::path>{accountTrash / "files" / name, accountTrash / "info" / (name + ".trashinfo")}));
}

struct DisplayCase {
    const char* label;
    const char* display;
    const char* wayland;
    friend std::ostream& operator<<(std::ostream& out, const DisplayCase& row) { return out << row.label; }
};

class LinuxNoDisplay : public testing::TestWithParam<DisplayCase> {};

TEST_P(LinuxNoDisplay, MessagesGoToStderrAndTheRunNeedsNoToolkit) {
    const ScopedEnvironment display("DISPLAY", GetParam().display);
    const ScopedEnvironment wayland("WAYLAND_DISPLAY", GetParam().wayland);
    const ScopedEnvironment platformName("QT_QPA_PLATFORM", nullptr);
    TempFolder folder;
    LinuxPlatform platform = makePlatform();

    testing::internal::CaptureStderr();
    const Status shown = platform.messageBox("PDF作成Orvane", "PDFファイルが見つかりません。");
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(shown.ok());
    EXPECT_EQ(printed, "PDF作成Orvane: PDFファイルが見つかりません。\n");

    // Each says what failed, so that the run's message can say it too.
    for (const Status& failed : {platform.clearClipboard(), platform.setClipboardText("text"),
                                 platform.shellOpen(0, folder.path().string())}) {
        ASSERT_FALSE(failed.ok());
        EXPECT_EQ(failed.failure().kind, FailureKind::NoDisplay) << failed.failure().reason;
    }
    EXPECT_FALSE(platform.chooseFolder(0, "", "").ok());

    // The owner window is there, with an empty handle, and the recycle step works.
    NoEvents events;
    auto owner = platform.createWindow(kSmallWindow, events);
    ASSERT_TRUE(owner.ok());
    EXPECT_EQ(owner.value()->handle(), WindowHandle{0});
    EXPECT_EQ(owner.value()->text(""), "テスト");
    EXPECT_EQ(platform.runEventLoop(), 0);
    expectTrashed(folder, platform);
    EXPECT_TRUE(owner.value()->close().ok());

    EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Displays, LinuxNoDisplay,
                         testing::Values(DisplayCase{"none", nullptr, nullptr},
                                         DisplayCase{"x11ServerAbsent", ":4747", nullptr},
                                         DisplayCase{"waylandSocketAbsent", nullptr, "orvane-no-such-wayland"}),
                         [](const auto& row) { return std::string(row.param.label); });

// A text holding a NUL byte would reach the system cut short at it, naming another
// file than the one meant: every operation refuses such a text, and nothing happens.
struct NulCase {
    const char* label;
    // Calls the operation with a text that holds a NUL byte; the failure it gave, or
    // nothing when it did not fail.
    std::optional<Failure> (*refused)(LinuxPlatform& platform, const TempFolder& folder, const std::string& more);
    friend std::ostream& operator<<(std::ostream& out, const NulCase& row) { return out << row.label; }
};

template <class Result>
std::optional<Failure> failureOf(const Result& result) {
    if (result.ok()) return std::nullopt;
    return result.failure();
}

const NulCase kNulCases[] = {
    {"runProgram",
     [](LinuxPlatform& platform, const TempFolder& folder, const std::string& more) {
         ProgramCall call;
         call.argv = {"sh", "-c", "touch '" + (folder / "started") + "'" + more};
         Unwatched unwatched;
         return failureOf(platform.runProgram(call, unwatched));
     }},
    {"writeProfileString",
     [](LinuxPlatform& platform, const TempFolder& folder, const std::string& more) {
         return failureOf(platform.writeProfileString(folder / "new.ini" + more, "PDFOUT", "Path", "x"));
     }},
    {"moveToRecycleBin",
     [](LinuxPlatform& platform, const TempFolder& folder, const std::string& more) {
         return failureOf(platform.moveToRecycleBin(0, folder / "kept.ps" + more));
     }},
    {"shellOpen",
     [](LinuxPlatform& platform, const TempFolder& folder, const std::string& more) {
         return failureOf(platform.shellOpen(0, folder / "kept.ps" + more));
     }},
    {"setClipboardText",
     [](LinuxPlatform& platform, const TempFolder&, const std::string& more) {
         return failureOf(platform.setClipboardText("gs" + more));
     }},
    {"chooseFolder",
     [](LinuxPlatform& platform, const TempFolder&, const std::string& more) {
         return failureOf(platform.chooseFolder(0, "title" + more, ""));
     }},
    {"messageBox",
     [](LinuxPlatform& platform, const TempFolder&, const std::string& more) {
         testing::internal::CaptureStderr();
         const Status shown = platform.messageBox("PDF作成Orvane", "text" + more);
         const std::string printed = testing::internal::GetCapturedStderr();
         EXPECT_EQ(printed, "");
         return failureOf(shown);
     }},
};

class LinuxNoDisplayText : public testing::TestWithParam<NulCase> {};

TEST_P(LinuxNoDisplayText, HoldingANulByteIsRefused) {
    TempFolder folder;
    const ScopedEnvironment dataHome("XDG_DATA_HOME", (folder / "data").c_str());
    writeFile(folder / "kept.ps", "%!PS\n");
    LinuxPlatform platform = makePlatform();

    const std::optional<Failure> failure = GetParam().refused(platform, folder, std::string("\0more", 5));

    ASSERT_TRUE(failure) << "the operation went on";
    EXPECT_NE(failure->reason.find("NUL"), std::string::npos) << failure->reason;
    // What the cut-short text would have made or moved.
    EXPECT_TRUE(fs::exists(folder / "kept.ps"));
    EXPECT_FALSE(fs::exists(folder / "started"));
    EXPECT_FALSE(fs::exists(folder / "new.ini"));
}

INSTANTIATE_TEST_SUITE_P(Operations, LinuxNoDisplayText, testing::ValuesIn(kNulCases),
                         [](const auto& row) { return std::string(row.param.label); });

// A settings file named with a NUL byte is never read: the reader gets nothing.
TEST(LinuxNoDisplayText, ASettingsFileNamedWithANulByteReadsAsEmpty) {
    TempFolder folder;
    writeFile(folder / "Setting.ini", "[PDFOUT]\nPath=/x\n");
    LinuxPlatform platform = makePlatform();
    EXPECT_EQ(platform.readProfileString(folder / "Setting.ini" + std::string("\0more", 5), "PDFOUT", "Path"), "");
}

}  // namespace
}  // namespace orvane
