// The installer under Wine, about what it decides before and around the copying: an
// older version over a newer one, the settings the portable zip kept in %APPDATA%,
// the Apps entry's details, and what its pages show. Each test starts and ends with
// nothing installed, in the Wine prefix of installer_test.cpp's tests.
//
// Besides the environment installer_test.cpp describes:
//   ORVANE_OLD_STAGE                      Unix folder with the files the older installer carries
//   ORVANE_TWO_DIGIT_SETUP, ORVANE_TWO_DIGIT_VERSION
//                                         an installer of the older program whose version
//                                         has a two-digit part (0.10.0), newer than the older one
#include <gtest/gtest.h>

#include <shlobj.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "driver.h"
#include "installer_state.h"
#include "windows/frmAbout_layout.h"

namespace {

using namespace driver;
using namespace installer;

const std::wstring kName = L"PDF作成Orvane";
const std::wstring kUninstallKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orvane";

std::wstring windowsFolder(const wchar_t* variable) { return windowsPath(utf8(environment(variable))); }
std::wstring zipSettingsFolder() { return userFolder(CSIDL_APPDATA) + L"\\Orvane"; }
std::wstring zipSettings() { return zipSettingsFolder() + L"\\Setting.ini"; }

// An installer and what it carries.
struct Release {
    const wchar_t* setup;    // variables naming the installer,
    const wchar_t* stage;    // the folder of its files,
    const wchar_t* version;  // and its version
    std::wstring setupPath() const { return windowsFolder(setup); }
    std::wstring program() const { return windowsFolder(stage) + L"\\orvane.exe"; }
    std::wstring versionText() const { return environment(version); }
};
const Release kCurrent{L"ORVANE_SETUP", L"ORVANE_STAGE", L"ORVANE_VERSION"};
const Release kOlder{L"ORVANE_OLD_SETUP", L"ORVANE_OLD_STAGE", L"ORVANE_OLD_VERSION"};
const Release kTwoDigit{L"ORVANE_TWO_DIGIT_SETUP", L"ORVANE_OLD_STAGE", L"ORVANE_TWO_DIGIT_VERSION"};

std::optional<DWORD> runSetup(const Release& release, const std::wstring& switches = L"/S") {
    return runAndWait(quotedIfBlank(release.setupPath()) + L" " + switches);
}

// The silent uninstall line returns when the uninstall is over.
void uninstallSilently() {
    auto code = uninstallQuietly();
    ASSERT_TRUE(code) << "the uninstaller did not end";
    ASSERT_EQ(*code, 0u);
    ASSERT_FALSE(exists(installed(L"uninstall.exe"))) << "the uninstall line returned before the uninstall was over";
}

// Every file of the program folder with its bytes.
std::map<std::wstring, std::string> programFolderContents() {
    std::map<std::wstring, std::string> contents;
    for (const std::wstring& name : filesIn(programFolder())) contents[name] = readFile(programFolder() + L"\\" + name);
    return contents;
}

// The program started as from the Explorer, not waited for: its window is driven.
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

class InstallerChoices : public testing::Test {
protected:
    void SetUp() override { removeWhatIsInstalled(); }
    void TearDown() override { removeWhatIsInstalled(); }

    // What an earlier, failed test left: uninstalled, Setting.ini deleted, and the
    // zip's settings too.
    static void removeWhatIsInstalled() {
        if (exists(installed(L"uninstall.exe"))) uninstallSilently();
        DeleteFileW(installed(L"Setting.ini").c_str());
        RemoveDirectoryW(programFolder().c_str());
        DeleteFileW(zipSettings().c_str());
        RemoveDirectoryW(zipSettingsFolder().c_str());
    }
};

// --- an older version over a newer one

struct OneOverAnother {
    const char* label;
    Release first;
    Release second;
    const wchar_t* switches;
    bool refused;
};
const OneOverAnother kOneOverAnother[] = {
    {"older_over_newer", kCurrent, kOlder, L"/S", true},
    {"older_over_newer_when_asked_for", kCurrent, kOlder, L"/S /DOWNGRADE", false},
    {"same_version_again", kCurrent, kCurrent, L"/S", false},
    {"newer_over_older", kOlder, kCurrent, L"/S", false},
    // Part by part as numbers: 0.10.0 is newer than 0.9.0, though "1" sorts before "9".
    {"nine_over_ten", kTwoDigit, kOlder, L"/S", true},
    {"ten_over_nine", kOlder, kTwoDigit, L"/S", false},
};

TEST_F(InstallerChoices, AnOlderVersionReplacesANewerOneOnlyWhenAskedFor) {
    for (const OneOverAnother& round : kOneOverAnother) {
        SCOPED_TRACE(round.label);
        removeWhatIsInstalled();
        auto first = runSetup(round.first);
        ASSERT_EQ(first, std::optional<DWORD>(0));
        const auto contentsBefore = programFolderContents();
        const ProfileState before = ProfileState::now();

        auto second = runSetup(round.second, round.switches);

        ASSERT_TRUE(second) << "the second installer did not end";
        if (round.refused) {
            EXPECT_NE(*second, 0u);
            EXPECT_EQ(userString(kUninstallKey, L"DisplayVersion"), round.first.versionText());
            EXPECT_TRUE(programFolderContents() == contentsBefore) << "the program folder changed";
            const ProfileState after = ProfileState::now();
            EXPECT_EQ(after.filesAddedSince(before), std::vector<std::string>{});
            EXPECT_EQ(after.filesRemovedSince(before), std::vector<std::string>{});
            EXPECT_EQ(after.registryAddedSince(before), std::vector<std::string>{});
            EXPECT_EQ(after.registryRemovedSince(before), std::vector<std::string>{});
        } else {
            EXPECT_EQ(*second, 0u);
            EXPECT_EQ(userString(kUninstallKey, L"DisplayVersion"), round.second.versionText());
            EXPECT_TRUE(readFile(installed(L"orvane.exe")) == readFile(round.second.program()))
                << "orvane.exe is not the second installer's";
        }
    }
}

// Asked on the screen instead, the user's answer decides.
struct Answer {
    const char* label;
    int button;
    bool downgraded;
};
const Answer kAnswers[] = {{"no", IDNO, false}, {"yes", IDYES, true}};

// The installer's question: a dialog of the process with the given button.
HWND waitForQuestion(DWORD processId, int button) {
    HWND found = nullptr;
    eventually(
        [&] {
            for (HWND window : topLevelWindows(processId, L"#32770"))
                if (GetDlgItem(window, button)) found = window;
            return found != nullptr;
        },
        std::chrono::seconds(60));
    return found;
}

std::wstring questionText(HWND question) {
    std::wstring text;
    for (HWND child = FindWindowExW(question, nullptr, L"Static", nullptr); child;
         child = FindWindowExW(question, child, L"Static", nullptr))
        text += windowText(child);
    return text;
}

TEST_F(InstallerChoices, AnOlderVersionStartedOnTheScreenAsksNamingBothVersions) {
    for (const Answer& answer : kAnswers) {
        SCOPED_TRACE(answer.label);
        removeWhatIsInstalled();
        ASSERT_EQ(runSetup(kCurrent), std::optional<DWORD>(0));
        const auto contentsBefore = programFolderContents();
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        std::wstring commandLine = quotedIfBlank(kOlder.setupPath());
        ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                   &startup, &process));
        CloseHandle(process.hThread);

        HWND question = waitForQuestion(process.dwProcessId, answer.button);
        std::wstring text = question ? questionText(question) : L"";
        if (question) PostMessageW(GetDlgItem(question, answer.button), BM_CLICK, 0, 0);
        if (answer.downgraded) {
            HWND wizard = Wizard::waitFor(kName + L" " + kOlder.versionText() + L" セットアップ");
            EXPECT_TRUE(wizard && Wizard::nextUntilClosed(wizard)) << "no installer window after the answer";
        }
        DWORD code = 99;
        if (WaitForSingleObject(process.hProcess, 180000) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
        else TerminateProcess(process.hProcess, 99);
        CloseHandle(process.hProcess);

        ASSERT_TRUE(question) << "no question";
        EXPECT_NE(text.find(kCurrent.versionText()), std::wstring::npos) << utf8(text);
        EXPECT_NE(text.find(kOlder.versionText()), std::wstring::npos) << utf8(text);
        if (answer.downgraded) {
            EXPECT_EQ(code, 0u);
            EXPECT_EQ(userString(kUninstallKey, L"DisplayVersion"), kOlder.versionText());
        } else {
            EXPECT_NE(code, 0u);
            EXPECT_EQ(userString(kUninstallKey, L"DisplayVersion"), kCurrent.versionText());
            EXPECT_TRUE(programFolderContents() == contentsBefore) << "the program folder changed";
        }
    }
}

// --- the portable zip's settings

// Settings as the zip's program saved them: in the ANSI code page, Japanese included.
std::string zipSettingsNaming(const std::wstring& outputFolder) {
    return "[PDFOUT]\r\nPath=" + ansi(outputFolder) +
           "\r\n[Command]\r\nCopy=No\r\nOpen=No\r\nPDFOpen=No\r\nPSKill=No\r\n";
}

struct SettingsBeside {
    const char* label;
    std::optional<std::string> before;  // Setting.ini beside orvane.exe before the install
};
const SettingsBeside kSettingsBeside[] = {
    {"none_beside_the_program", std::nullopt},
    {"one_kept_by_an_uninstall", std::string("[PDFOUT]\r\nPath=Select\r\n")},
};

TEST_F(InstallerChoices, TheZipsSettingsComeBesideTheProgramWhenNoneIsThere) {
    // ソ and 表 end in the byte of a backslash in code page 932.
    const std::string zipped = zipSettingsNaming(L"C:\\変換済み\\ソフト表");
    for (const SettingsBeside& round : kSettingsBeside) {
        SCOPED_TRACE(round.label);
        removeWhatIsInstalled();
        std::filesystem::create_directories(std::filesystem::path(zipSettingsFolder()));
        ASSERT_TRUE(writeFile(zipSettings(), zipped));
        if (round.before) {
            std::filesystem::create_directories(std::filesystem::path(programFolder()));
            ASSERT_TRUE(writeFile(installed(L"Setting.ini"), *round.before));
        }

        ASSERT_EQ(runSetup(kCurrent), std::optional<DWORD>(0));

        EXPECT_EQ(readFile(installed(L"Setting.ini")), round.before.value_or(zipped));
        EXPECT_EQ(readFile(zipSettings()), zipped) << "the zip's settings must stay";
    }
}

TEST_F(InstallerChoices, TheInstalledProgramConvertsIntoTheFolderTheZipsSettingsName) {
    const std::wstring folder = windowsFolder(L"ORVANE_TEST_SCRATCH") + L"\\zip-settings";
    const std::wstring output = folder + L"\\出力先";
    std::filesystem::remove_all(std::filesystem::path(folder));
    std::filesystem::create_directories(std::filesystem::path(output));
    const std::wstring input = folder + L"\\予定.ps";
    ASSERT_TRUE(writeFile(input, "%!PS\n/Helvetica findfont 24 scalefont setfont\n72 700 moveto (Zip) show\nshowpage\n"));
    std::filesystem::create_directories(std::filesystem::path(zipSettingsFolder()));
    ASSERT_TRUE(writeFile(zipSettings(), zipSettingsNaming(output)));
    ASSERT_EQ(runSetup(kCurrent), std::optional<DWORD>(0));
    GhostscriptDouble ghostscript(folder + L"\\gswin32c.log");

    auto code = runAndWait(quotedIfBlank(installed(L"orvane.exe")) + L" " + quotedIfBlank(input));

    ASSERT_TRUE(code) << "the installed program did not end";
    EXPECT_TRUE(eventually([&] { return readFile(output + L"\\予定.pdf").rfind("%PDF-", 0) == 0; }));
    EXPECT_FALSE(exists(folder + L"\\予定.pdf"));
}

// --- the Apps entry

std::wstring localDate() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    wchar_t text[16] = {};
    swprintf(text, std::size(text), L"%04u%02u%02u", now.wYear, now.wMonth, now.wDay);
    return text;
}

std::wstring aboutCaption(std::string_view control) {
    for (const orvane::ControlLayout& row : orvane::kfrmAboutLayout.controls)
        if (row.name == control) return wide(std::string(row.caption));
    return L"(no " + wide(std::string(control)) + L")";
}

TEST_F(InstallerChoices, TheAppsEntryCarriesTheInstallDateAndTheVersionWindowsLinks) {
    const std::wstring dayBefore = localDate();
    ASSERT_EQ(runSetup(kCurrent), std::optional<DWORD>(0));
    const std::wstring dayAfter = localDate();

    const std::wstring date = userString(kUninstallKey, L"InstallDate").value_or(L"(missing)");
    EXPECT_TRUE(date == dayBefore || date == dayAfter) << utf8(date) << " is not " << utf8(dayAfter);
    EXPECT_EQ(userString(kUninstallKey, L"URLInfoAbout"), aboutCaption("lblWebAddress"));
    EXPECT_EQ(userString(kUninstallKey, L"HelpLink"), L"mailto:" + aboutCaption("lblEmailAddress"));
}

// --- the pages

// The texts of the controls the wizard's current page shows, the buttons included.
std::vector<std::wstring> shownTexts(HWND wizard) {
    std::vector<std::wstring> texts;
    EnumChildWindows(
        wizard,
        [](HWND child, LPARAM data) -> BOOL {
            if (IsWindowVisible(child)) reinterpret_cast<std::vector<std::wstring>*>(data)->push_back(windowText(child));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&texts));
    return texts;
}

bool showsTextStarting(HWND wizard, const std::wstring& start) {
    for (const std::wstring& text : shownTexts(wizard))
        if (text.rfind(start, 0) == 0) return true;
    return false;
}

// What a failed check prints: the page's texts.
std::string described(HWND wizard) {
    std::vector<std::string> texts;
    for (const std::wstring& text : shownTexts(wizard)) texts.push_back(utf8(text));
    return testing::PrintToString(texts);
}

// The components page's list, once it shows (null before).
HWND componentList(HWND wizard) {
    HWND found = nullptr;
    EnumChildWindows(
        wizard,
        [](HWND child, LPARAM data) -> BOOL {
            if (!IsWindowVisible(child) || className(child) != L"SysTreeView32") return TRUE;
            *reinterpret_cast<HWND*>(data) = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}
bool showsComponentList(HWND wizard) { return componentList(wizard) != nullptr; }

// A name wider than the list is cut off, and the list scrolls sideways to show it.
bool listScrollsSideways(HWND wizard) {
    return (GetWindowLongW(componentList(wizard), GWL_STYLE) & WS_HSCROLL) != 0;
}

const std::wstring kSpaceRequired = L"必要容量";
const std::wstring kRunOffer = kName + L" を実行(&R)";
const std::wstring kReadmeOffer = L"説明書 (README.txt) を表示(&S)";

TEST_F(InstallerChoices, TheComponentsFitTheirListAndTheFinishPageOffersTheProgramAndTheReadme) {
    start(kCurrent.setupPath());
    HWND wizard = Wizard::waitFor(kName + L" " + kCurrent.versionText() + L" セットアップ");
    ASSERT_TRUE(wizard) << "no installer window";
    ASSERT_TRUE(eventually([&] { return showsComponentList(wizard); })) << described(wizard);
    // The installer's own list tells the space it needs: the check below can see it.
    EXPECT_TRUE(showsTextStarting(wizard, kSpaceRequired)) << described(wizard);
    EXPECT_FALSE(listScrollsSideways(wizard)) << "a component's name is cut off";
    ASSERT_TRUE(Wizard::next(wizard));  // to the folder
    ASSERT_TRUE(Wizard::next(wizard));  // installs, then the finish page

    EXPECT_TRUE(eventually([&] { return showsTextStarting(wizard, kRunOffer) && showsTextStarting(wizard, kReadmeOffer); },
                           std::chrono::seconds(60)))
        << described(wizard);
    ASSERT_TRUE(Wizard::nextUntilClosed(wizard));
    EXPECT_TRUE(exists(installed(L"uninstall.exe")));
}

TEST_F(InstallerChoices, TheUninstallersChoiceFitsItsListAndShowsNoSpaceRequired) {
    ASSERT_EQ(runSetup(kCurrent), std::optional<DWORD>(0));
    start(installed(L"uninstall.exe"));
    HWND wizard = Wizard::waitFor(kName + L" " + kCurrent.versionText() + L" のアンインストール");
    ASSERT_TRUE(wizard) << "no uninstaller window";
    ASSERT_TRUE(Wizard::next(wizard));  // past the confirmation, to the choice

    ASSERT_TRUE(eventually([&] { return showsComponentList(wizard); })) << described(wizard);
    EXPECT_FALSE(showsTextStarting(wizard, kSpaceRequired)) << described(wizard);
    EXPECT_FALSE(listScrollsSideways(wizard)) << "a component's name is cut off";
    ASSERT_TRUE(Wizard::nextUntilClosed(wizard));
    EXPECT_TRUE(eventually([] { return !exists(installed(L"uninstall.exe")); }, std::chrono::seconds(60)));
}

}  // namespace
