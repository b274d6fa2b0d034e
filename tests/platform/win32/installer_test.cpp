// The per-user installer under Wine, run as a user or an administrator runs it:
// silently (/S), in a Wine prefix made for these tests alone, so that what the
// installer leaves in the user's folders and registry is all there is to see.
// Each test starts with nothing installed and leaves nothing installed.
//
// The test environment (set by tests/platform/win32/CMakeLists.txt and
// installer_prefix.sh):
//   ORVANE_SETUP, ORVANE_OLD_SETUP  Unix paths of the installer under test and of one
//                                   of an older version (a different program inside)
//   ORVANE_STAGE                    Unix folder with the files the installer carries
//   ORVANE_VERSION, ORVANE_OLD_VERSION
//   ORVANE_TEST_TOOLS, ORVANE_TEST_SCRATCH  as for the driver
#include <gtest/gtest.h>

#include <shlobj.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "driver.h"
#include "installer_state.h"

namespace {

using namespace driver;
using namespace installer;

const std::wstring kName = L"PDF作成Orvane";
const std::wstring kUninstallKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orvane";
const std::wstring kProgId = L"Orvane.PostScript";

std::wstring setupOf(const wchar_t* variable) { return windowsPath(utf8(environment(variable))); }
std::wstring stagedFile(const wchar_t* name) { return setupOf(L"ORVANE_STAGE") + L"\\" + name; }
std::string version(const wchar_t* variable) { return utf8(environment(variable)); }

std::wstring shortcut(int folder) { return userFolder(folder) + L"\\" + kName + L".lnk"; }
// The "Send to" entry that makes one PDF of all the files sent.
std::wstring mergeShortcut() { return userFolder(CSIDL_SENDTO) + L"\\PDF作成Orvane（1つのPDFにまとめる）.lnk"; }

bool isPdf(const std::wstring& path) {
    std::string bytes = readFile(path);
    return bytes.rfind("%PDF-", 0) == 0 && bytes.find("%%EOF") != std::string::npos;
}

void install(const wchar_t* setupVariable) {
    auto code = runAndWait(quotedIfBlank(setupOf(setupVariable)) + L" /S");
    ASSERT_TRUE(code) << "the installer did not end";
    ASSERT_EQ(*code, 0u);
    ASSERT_TRUE(exists(installed(L"uninstall.exe")));
}

// The silent uninstall line returns when the uninstall is over.
void uninstallSilently() {
    auto code = uninstallQuietly();
    ASSERT_TRUE(code) << "the uninstaller did not end";
    ASSERT_EQ(*code, 0u);
    ASSERT_FALSE(exists(installed(L"uninstall.exe"))) << "the uninstall line returned before the uninstall was over";
}

// The user's profile as the fresh prefix had it, before any test installed anything:
// what every uninstall must come back to.
class PristineProfile : public testing::Environment {
public:
    void SetUp() override {
        // Every Windows profile has the user's class registrations; a fresh Wine prefix
        // makes the key only when something first writes below it.
        HKEY classes = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Classes", 0, nullptr, 0, KEY_READ, nullptr, &classes,
                            nullptr) == ERROR_SUCCESS)
            RegCloseKey(classes);
        state_ = ProfileState::now();
    }
    static const ProfileState& state() { return state_; }

private:
    static inline ProfileState state_;
};

const testing::Environment* const pristineProfile = testing::AddGlobalTestEnvironment(new PristineProfile);

const std::string kChangedSettings =
    "[PDFOUT]\r\nPath=Select\r\n[Command]\r\nCopy=Yes\r\nOpen=No\r\nPDFOpen=Yes\r\nPSKill=No\r\n";

class Installer : public testing::Test {
protected:
    void SetUp() override { removeWhatIsInstalled(); }
    void TearDown() override { removeWhatIsInstalled(); }

    // What an earlier, failed test left: uninstalled, and its Setting.ini deleted.
    static void removeWhatIsInstalled() {
        if (exists(installed(L"uninstall.exe"))) uninstallSilently();
        DeleteFileW(installed(L"Setting.ini").c_str());
        RemoveDirectoryW(programFolder().c_str());
    }
};

// --- a silent install lays everything out

TEST_F(Installer, SilentInstallPutsTheProgramAndItsReadmeInTheUsersProgramsFolder) {
    install(L"ORVANE_SETUP");
    EXPECT_EQ(readFile(installed(L"orvane.exe")), readFile(stagedFile(L"orvane.exe")));
    EXPECT_EQ(readFile(installed(L"README.txt")), readFile(stagedFile(L"README.txt")));
    EXPECT_FALSE(exists(installed(L"Setting.ini")));
}

TEST_F(Installer, SilentInstallMakesTheShortcutsToTheProgram) {
    install(L"ORVANE_SETUP");
    for (const InstalledShortcut& place : installedShortcuts()) {
        SCOPED_TRACE(place.label);
        std::wstring link = linkPath(place);
        ASSERT_TRUE(exists(link)) << utf8(link);
        auto target = readShortcut(link);
        ASSERT_TRUE(target);
        EXPECT_EQ(utf8(target->path), utf8(installed(L"orvane.exe")));
        EXPECT_EQ(utf8(target->arguments), utf8(place.arguments));
        EXPECT_EQ(utf8(target->icon), utf8(installed(L"orvane.exe")));
    }
}

TEST_F(Installer, SilentInstallRegistersOpenWithAndTheUninstallEntry) {
    install(L"ORVANE_SETUP");
    const std::wstring exe = installed(L"orvane.exe");
    const std::wstring uninstaller = L"\"" + installed(L"uninstall.exe") + L"\"";
    const std::wstring classes = L"Software\\Classes\\";
    const std::map<std::pair<std::wstring, std::wstring>, std::wstring> expected = {
        {{classes + kProgId + L"\\shell\\open\\command", L""}, L"\"" + exe + L"\" \"%1\""},
        {{classes + kProgId + L"\\DefaultIcon", L""}, exe + L",0"},
        {{kUninstallKey, L"DisplayName"}, kName},
        {{kUninstallKey, L"DisplayVersion"}, wide(version(L"ORVANE_VERSION"))},
        {{kUninstallKey, L"Publisher"}, L"Orvane 開発チーム"},
        {{kUninstallKey, L"DisplayIcon"}, exe + L",0"},
        {{kUninstallKey, L"InstallLocation"}, programFolder()},
        // Run in place (_?=), the uninstaller is waited for by whoever starts it.
        {{kUninstallKey, L"UninstallString"}, uninstaller + L" _?=" + programFolder()},
        {{kUninstallKey, L"QuietUninstallString"}, uninstaller + L" /S _?=" + programFolder()},
    };
    for (const auto& [where, value] : expected) {
        SCOPED_TRACE(utf8(where.first) + " " + utf8(where.second));
        EXPECT_EQ(utf8(userString(where.first, where.second).value_or(L"(missing)")), utf8(value));
    }
    // Offered under "Open with", never made the default program of the extension.
    for (const wchar_t* extension : {L".ps", L".eps"}) {
        SCOPED_TRACE(utf8(extension));
        EXPECT_EQ(userValueType(classes + extension + L"\\OpenWithProgids", kProgId), std::optional<DWORD>(REG_NONE));
        EXPECT_FALSE(userValueType(classes + extension, L""));
    }
}

// --- the pages, for a user who chooses

// Started as from the Explorer: not waited for, the window is driven instead.
void start(const std::wstring& program) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::wstring commandLine = L"\"" + program + L"\"";
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &process));
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

TEST_F(Installer, TheDesktopShortcutIsAChoiceOnTheInstallersFirstPage) {
    start(setupOf(L"ORVANE_SETUP"));
    HWND wizard = Wizard::waitFor(kName + L" " + wide(version(L"ORVANE_VERSION")) + L" セットアップ");
    ASSERT_TRUE(wizard) << "no installer window";
    ASSERT_TRUE(Wizard::toggleComponent(wizard, 1));
    ASSERT_TRUE(Wizard::nextUntilClosed(wizard));

    ASSERT_TRUE(eventually([] { return exists(installed(L"uninstall.exe")); }));
    EXPECT_TRUE(exists(shortcut(CSIDL_PROGRAMS)));
    EXPECT_TRUE(exists(shortcut(CSIDL_SENDTO)));
    EXPECT_TRUE(exists(mergeShortcut()));
    EXPECT_FALSE(exists(shortcut(CSIDL_DESKTOPDIRECTORY)));
}

TEST_F(Installer, TheUninstallersPageRemovesSettingIniWhenAskedTo) {
    install(L"ORVANE_SETUP");
    ASSERT_TRUE(writeFile(installed(L"Setting.ini"), kChangedSettings));

    start(installed(L"uninstall.exe"));
    HWND wizard = Wizard::waitFor(kName + L" " + wide(version(L"ORVANE_VERSION")) + L" のアンインストール");
    ASSERT_TRUE(wizard) << "no uninstaller window";
    ASSERT_TRUE(Wizard::next(wizard));  // past the confirmation, to the choice
    ASSERT_TRUE(Wizard::toggleComponent(wizard, 1));
    ASSERT_TRUE(Wizard::nextUntilClosed(wizard));

    EXPECT_TRUE(eventually([] { return !exists(programFolder()); }))
        << "left: " << testing::PrintToString(filesIn(programFolder()));
    EXPECT_FALSE(exists(shortcut(CSIDL_SENDTO)));
    EXPECT_FALSE(exists(mergeShortcut()));
}

// --- "Send to": Explorer starts the shortcut's program with the selected files

TEST_F(Installer, AFileSentToTheSendToShortcutBecomesAPdf) {
    install(L"ORVANE_SETUP");
    std::wstring folder = windowsPath(utf8(environment(L"ORVANE_TEST_SCRATCH"))) + L"\\send-to\\ソフト 表";
    std::filesystem::remove_all(std::filesystem::path(folder).parent_path());
    std::filesystem::create_directories(std::filesystem::path(folder));
    std::wstring input = folder + L"\\予定 表.ps";
    ASSERT_TRUE(writeFile(input, "%!PS\n/Helvetica findfont 24 scalefont setfont\n72 700 moveto (Sent) show\nshowpage\n"));
    GhostscriptDouble ghostscript(folder + L"\\gswin32c.log");

    auto code = runAndWait(L"start.exe /wait " + quotedIfBlank(shortcut(CSIDL_SENDTO)) + L" " + quotedIfBlank(input));

    ASSERT_TRUE(code) << "the program sent to did not end";
    EXPECT_TRUE(eventually([&] { return isPdf(folder + L"\\予定 表.pdf"); }));
    EXPECT_EQ(installer::lines(readFile(folder + L"\\gswin32c.log")).size(), 1u);
}

// --- upgrade in place

TEST_F(Installer, InstallingANewerVersionReplacesTheProgramAndKeepsSettingIni) {
    install(L"ORVANE_OLD_SETUP");
    ASSERT_EQ(userString(kUninstallKey, L"DisplayVersion"), wide(version(L"ORVANE_OLD_VERSION")));
    ASSERT_NE(readFile(installed(L"orvane.exe")), readFile(stagedFile(L"orvane.exe")));
    ASSERT_TRUE(writeFile(installed(L"Setting.ini"), kChangedSettings));

    install(L"ORVANE_SETUP");

    EXPECT_EQ(readFile(installed(L"Setting.ini")), kChangedSettings);
    EXPECT_EQ(readFile(installed(L"orvane.exe")), readFile(stagedFile(L"orvane.exe")));
    EXPECT_EQ(userString(kUninstallKey, L"DisplayVersion"), wide(version(L"ORVANE_VERSION")));
    EXPECT_EQ(filesIn(programFolder()),
              (std::set<std::wstring>{L"README.txt", L"Setting.ini", L"orvane.exe", L"pdfa-output-intent.ps",
                                      L"sRGB.icc", L"uninstall.exe"}));
}

// --- uninstall

TEST_F(Installer, SilentUninstallLeavesNothingButTheKeptSettingIni) {
    const ProfileState& before = PristineProfile::state();
    install(L"ORVANE_SETUP");
    ASSERT_TRUE(writeFile(installed(L"Setting.ini"), kChangedSettings));

    uninstallSilently();

    EXPECT_EQ(readFile(installed(L"Setting.ini")), kChangedSettings);
    for (const InstalledShortcut& place : installedShortcuts())
        EXPECT_FALSE(exists(linkPath(place))) << utf8(linkPath(place));
    const ProfileState after = ProfileState::now();
    EXPECT_EQ(after.registryAddedSince(before), std::vector<std::string>{});
    EXPECT_EQ(after.registryRemovedSince(before), std::vector<std::string>{});
    EXPECT_EQ(after.filesRemovedSince(before), std::vector<std::string>{});
    // The folders on the way to the kept file stay, since it lies in them.
    std::vector<std::string> kept;
    for (std::wstring path = installed(L"Setting.ini"); before.files.count(path) == 0;
         path = path.substr(0, path.rfind(L'\\')))
        kept.insert(kept.begin(), utf8(path));
    EXPECT_EQ(after.filesAddedSince(before), kept);
}

}  // namespace
