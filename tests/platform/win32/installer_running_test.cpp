// The installer and the uninstaller beside what else runs and against what they cannot
// write: the installed program in use, a folder the user cannot write, an install
// right after an uninstall, two installers at once, an upgrade over a version that
// carried other files. After each run, its exit code and what it left: files,
// shortcuts, the Apps entry.
//
// Environment as for installer_test.cpp, and:
//   ORVANE_OLD_STAGE         Unix folder with the files the older installer carries
//   ORVANE_OLD_ONLY_FILE     a file only the older installer carries
//   ORVANE_READONLY_INSTALL  Windows path of a folder the user cannot write
//                            (made so from the Linux side by installer_prefix.sh)
#include <gtest/gtest.h>

#include <shlobj.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "driver.h"
#include "installer_state.h"

namespace {

using namespace driver;
using namespace installer;

const std::wstring kName = L"PDF作成Orvane";
const std::wstring kUninstallKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orvane";

std::wstring windowsPathOf(const wchar_t* variable) { return windowsPath(utf8(environment(variable))); }
std::wstring setupOf(const wchar_t* variable) { return quotedIfBlank(windowsPathOf(variable)); }
std::wstring versionOf(const wchar_t* variable) { return environment(variable); }

std::optional<std::wstring> entryVersion() { return userString(kUninstallKey, L"DisplayVersion"); }

// The line an administrator or Windows' Apps page runs to uninstall silently.
std::wstring quietUninstallLine() { return userString(kUninstallKey, L"QuietUninstallString").value_or(L""); }

// The older installer over a newer install is a downgrade, which it is told to make.
const wchar_t* const kDowngrade = L" /DOWNGRADE";

// What a whole install of the version consists of, as text for one comparison.
std::vector<std::string> wholeInstallFaults(const wchar_t* versionVariable, const wchar_t* stageVariable) {
    std::vector<std::string> faults;
    if (entryVersion() != versionOf(versionVariable))
        faults.push_back("entry version " + utf8(entryVersion().value_or(L"(none)")));
    for (const wchar_t* name : {L"orvane.exe", L"README.txt", L"uninstall.exe"})
        if (!exists(installed(name))) faults.push_back("missing " + utf8(name));
    if (readFile(installed(L"orvane.exe")) != readFile(windowsPathOf(stageVariable) + L"\\orvane.exe"))
        faults.push_back("orvane.exe of another version");
    for (const InstalledShortcut& shortcut : installedShortcuts())
        if (!exists(linkPath(shortcut))) faults.push_back("missing " + utf8(linkPath(shortcut)));
    return faults;
}

// What is left of an install: nothing, when the uninstall is over.
std::vector<std::string> leftOver() {
    std::vector<std::string> left;
    for (const std::wstring& name : filesIn(programFolder())) left.push_back(utf8(installed(name)));
    for (const InstalledShortcut& shortcut : installedShortcuts())
        if (exists(linkPath(shortcut))) left.push_back(utf8(linkPath(shortcut)));
    if (entryVersion()) left.push_back("the Apps entry");
    return left;
}

// A process started and not waited for; ended by the test, if still running, with the scope.
class Started {
public:
    explicit Started(std::wstring commandLine) {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &process_))
            ADD_FAILURE() << "cannot start " << utf8(commandLine);
        else
            CloseHandle(process_.hThread);
    }
    ~Started() { end(); }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    DWORD id() const { return process_.dwProcessId; }
    std::optional<DWORD> waitForExit(std::chrono::milliseconds limit = std::chrono::seconds(180)) const {
        if (!process_.hProcess || WaitForSingleObject(process_.hProcess, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0)
            return std::nullopt;
        DWORD code = 0;
        GetExitCodeProcess(process_.hProcess, &code);
        return code;
    }
    void end() {
        if (!process_.hProcess) return;
        TerminateProcess(process_.hProcess, 99);
        WaitForSingleObject(process_.hProcess, 30000);
        CloseHandle(process_.hProcess);
        process_.hProcess = nullptr;
    }

private:
    PROCESS_INFORMATION process_{};
};

// The installed program with its settings window open, as a user leaves it.
class ProgramInUse : public Started {
public:
    ProgramInUse() : Started(L"\"" + installed(L"orvane.exe") + L"\"") {
        shown_ = eventually([&] { return !topLevelWindows(id()).empty(); }, std::chrono::seconds(60));
    }
    bool shown() const { return shown_; }

private:
    bool shown_ = false;
};

class InstallerBeside : public testing::Test {
protected:
    void SetUp() override { removeWhatIsInstalled(); }
    void TearDown() override { removeWhatIsInstalled(); }

    static void removeWhatIsInstalled() {
        if (exists(installed(L"uninstall.exe"))) {
            uninstallQuietly();
            eventually([] { return !exists(installed(L"uninstall.exe")); }, std::chrono::seconds(60));
        }
        DeleteFileW(installed(L"Setting.ini").c_str());
        RemoveDirectoryW(programFolder().c_str());
    }

    static void installSilently(const wchar_t* setupVariable, const wchar_t* extra = L"") {
        auto code = runAndWait(setupOf(setupVariable) + L" /S" + extra);
        ASSERT_EQ(code, std::optional<DWORD>(0));
    }
};

// --- the installed program in use

TEST_F(InstallerBeside, ASilentUpgradeWhileTheProgramRunsFailsAndChangesNothing) {
    installSilently(L"ORVANE_SETUP");
    const ProfileState before = ProfileState::now();
    {
        ProgramInUse program;
        ASSERT_TRUE(program.shown()) << "the settings window did not open";

        auto code = runAndWait(setupOf(L"ORVANE_OLD_SETUP") + L" /S" + kDowngrade);

        ASSERT_TRUE(code) << "the installer did not end";
        EXPECT_NE(*code, 0u);
        EXPECT_EQ(wholeInstallFaults(L"ORVANE_VERSION", L"ORVANE_STAGE"), std::vector<std::string>{});
        const ProfileState after = ProfileState::now();
        EXPECT_EQ(after.registryAddedSince(before), std::vector<std::string>{});
        EXPECT_EQ(after.registryRemovedSince(before), std::vector<std::string>{});
        EXPECT_EQ(after.filesAddedSince(before), std::vector<std::string>{});
        EXPECT_EQ(after.filesRemovedSince(before), std::vector<std::string>{});
    }
    // Once the program has ended, the same upgrade goes through.
    installSilently(L"ORVANE_OLD_SETUP", kDowngrade);
    EXPECT_EQ(wholeInstallFaults(L"ORVANE_OLD_VERSION", L"ORVANE_OLD_STAGE"), std::vector<std::string>{});
}

TEST_F(InstallerBeside, ASilentUninstallWhileTheProgramRunsFailsAndRemovesNothing) {
    installSilently(L"ORVANE_SETUP");
    const ProfileState before = ProfileState::now();
    {
        ProgramInUse program;
        ASSERT_TRUE(program.shown()) << "the settings window did not open";

        auto code = runAndWait(quietUninstallLine());

        ASSERT_TRUE(code) << "the uninstaller did not end";
        EXPECT_NE(*code, 0u);
        EXPECT_EQ(wholeInstallFaults(L"ORVANE_VERSION", L"ORVANE_STAGE"), std::vector<std::string>{});
        const ProfileState after = ProfileState::now();
        EXPECT_EQ(after.registryRemovedSince(before), std::vector<std::string>{});
        EXPECT_EQ(after.filesRemovedSince(before), std::vector<std::string>{});
    }
    auto code = runAndWait(quietUninstallLine());
    ASSERT_EQ(code, std::optional<DWORD>(0));
    EXPECT_EQ(leftOver(), std::vector<std::string>{});
}

// The program and the installer name the same folder in different forms: the program
// by the path it was started from, the installer by the folder it was given.
struct FolderForm {
    const char* label;
    std::wstring (*of)(const std::wstring& folder);
};
std::wstring shortForm(const std::wstring& folder) {
    wchar_t path[MAX_PATH] = {};
    return GetShortPathNameW(folder.c_str(), path, MAX_PATH) ? std::wstring(path) : folder;
}
const FolderForm kFolderForms[] = {
    {"short_form", shortForm},
    {"trailing_backslash", [](const std::wstring& folder) { return folder + L"\\"; }},
    {"upper_case", [](const std::wstring& folder) {
         std::wstring upper = folder;
         CharUpperW(upper.data());
         return upper;
     }},
};

TEST_F(InstallerBeside, TheInstallerFindsTheRunningProgramWhateverFormItsFolderIsGivenIn) {
    const std::wstring folder = userFolder(CSIDL_LOCAL_APPDATA) + L"\\Programs\\Orvane 別の場所 Ä";
    std::error_code failed;
    std::filesystem::create_directories(std::filesystem::path(folder), failed);
    ASSERT_FALSE(failed) << failed.message();
    ASSERT_EQ(runAndWait(setupOf(L"ORVANE_SETUP") + L" /S /D=" + folder), std::optional<DWORD>(0));
    ASSERT_NE(shortForm(folder), folder) << "no short name here: the test proves nothing for it";
    // A copy of the program runs, so that no installed file is in use: only the
    // program's mark can stop the installer.
    const std::wstring copy = folder + L"\\running copy.exe";
    ASSERT_TRUE(CopyFileW((folder + L"\\orvane.exe").c_str(), copy.c_str(), FALSE));
    for (const FolderForm& form : kFolderForms) {
        SCOPED_TRACE(form.label);
        Started program(L"\"" + copy + L"\"");
        ASSERT_TRUE(eventually([&] { return !topLevelWindows(program.id()).empty(); }, std::chrono::seconds(60)));

        EXPECT_NE(runAndWait(setupOf(L"ORVANE_SETUP") + L" /S /D=" + form.of(folder)), std::optional<DWORD>(0));
    }
    ASSERT_TRUE(DeleteFileW(copy.c_str()));
    ASSERT_EQ(runAndWait(quietUninstallLine()), std::optional<DWORD>(0));
    EXPECT_EQ(filesIn(folder), std::set<std::wstring>{});
    RemoveDirectoryW(folder.c_str());
}

// Interactive, the installer asks to close the program: 再試行 once it has ended goes
// on to the pages, キャンセル ends the installer changing nothing.
struct RunningAnswer {
    const char* label;
    bool closeProgramAndRetry;
};
const RunningAnswer kRunningAnswers[] = {{"retry_after_closing", true}, {"cancel", false}};

void press(HWND box, int button) { PostMessageW(GetDlgItem(box, button), BM_CLICK, 0, 0); }

TEST_F(InstallerBeside, AnInteractiveInstallerAsksToCloseTheRunningProgram) {
    installSilently(L"ORVANE_SETUP");
    for (const RunningAnswer& answer : kRunningAnswers) {
        SCOPED_TRACE(answer.label);
        ProgramInUse program;
        ASSERT_TRUE(program.shown()) << "the settings window did not open";
        const ProfileState before = ProfileState::now();
        Started setup(setupOf(L"ORVANE_SETUP"));

        auto box = waitForMessageBox(setup.id());
        ASSERT_TRUE(box) << "no question";
        EXPECT_EQ(box->text.rfind(utf8(kName + L" が動いています。"), 0), 0u) << box->text;
        EXPECT_TRUE(GetDlgItem(box->window, IDRETRY) && GetDlgItem(box->window, IDCANCEL));

        if (answer.closeProgramAndRetry) {
            program.end();
            press(box->window, IDRETRY);
            HWND wizard = Wizard::waitFor(kName + L" " + versionOf(L"ORVANE_VERSION") + L" セットアップ");
            ASSERT_TRUE(wizard) << "no installer window after 再試行";
            ASSERT_TRUE(Wizard::nextUntilClosed(wizard));
            EXPECT_EQ(setup.waitForExit(), std::optional<DWORD>(0));
            EXPECT_EQ(wholeInstallFaults(L"ORVANE_VERSION", L"ORVANE_STAGE"), std::vector<std::string>{});
        } else {
            press(box->window, IDCANCEL);
            auto code = setup.waitForExit();
            ASSERT_TRUE(code) << "the installer did not end";
            EXPECT_NE(*code, 0u);
            const ProfileState after = ProfileState::now();
            EXPECT_EQ(after.filesAddedSince(before), std::vector<std::string>{});
            EXPECT_EQ(after.filesRemovedSince(before), std::vector<std::string>{});
            EXPECT_EQ(after.registryAddedSince(before), std::vector<std::string>{});
            EXPECT_EQ(after.registryRemovedSince(before), std::vector<std::string>{});
        }
    }
}

// --- a folder the user cannot write

TEST_F(InstallerBeside, AnInstallIntoAFolderTheUserCannotWriteFailsAndRegistersNothing) {
    const std::wstring folder = environment(L"ORVANE_READONLY_INSTALL");
    ASSERT_FALSE(folder.empty());
    ASSERT_FALSE(writeFile(folder + L"\\probe.txt", "x")) << "the folder is writable: the test proves nothing";
    const ProfileState before = ProfileState::now();

    auto code = runAndWait(setupOf(L"ORVANE_SETUP") + L" /S /D=" + folder);

    ASSERT_TRUE(code) << "the installer did not end";
    EXPECT_NE(*code, 0u);
    EXPECT_EQ(filesIn(folder), std::set<std::wstring>{});
    const ProfileState after = ProfileState::now();
    EXPECT_EQ(after.registryAddedSince(before), std::vector<std::string>{});
    EXPECT_EQ(after.filesAddedSince(before), std::vector<std::string>{});
}

// --- uninstall, then install at once

TEST_F(InstallerBeside, TheQuietUninstallLineReturnsOnlyWhenNothingIsLeftAndAnInstallRightAfterIsWhole) {
    installSilently(L"ORVANE_SETUP");
    for (int round = 1; round <= 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::wstring line = quietUninstallLine();
        ASSERT_NE(line, L"");

        ASSERT_EQ(runAndWait(line), std::optional<DWORD>(0));
        EXPECT_EQ(leftOver(), std::vector<std::string>{});

        installSilently(L"ORVANE_SETUP");
        EXPECT_EQ(wholeInstallFaults(L"ORVANE_VERSION", L"ORVANE_STAGE"), std::vector<std::string>{});
    }
}

// --- two installers at once

TEST_F(InstallerBeside, AnInstallerBesideAnotherRefusesAndChangesNothing) {
    // Another installer's run, held for the length of the test.
    HANDLE other = CreateMutexW(nullptr, TRUE, L"Local\\Orvane-Setup");
    ASSERT_TRUE(other);

    auto code = runAndWait(setupOf(L"ORVANE_SETUP") + L" /S");

    ReleaseMutex(other);
    CloseHandle(other);
    ASSERT_TRUE(code) << "the installer did not end";
    EXPECT_NE(*code, 0u);
    EXPECT_EQ(leftOver(), std::vector<std::string>{});
}

TEST_F(InstallerBeside, TwoInstallersStartedAtOnceLeaveOneWholeInstallOfOneVersion) {
    std::optional<DWORD> newer, older;
    {
        Started first(setupOf(L"ORVANE_SETUP") + L" /S");
        Started second(setupOf(L"ORVANE_OLD_SETUP") + L" /S" + kDowngrade);
        newer = first.waitForExit();
        older = second.waitForExit();
    }
    ASSERT_TRUE(newer && older) << "an installer did not end";
    // Each either refused or made a whole install: the last to succeed is what is there.
    EXPECT_TRUE(*newer == 0 || *older == 0);
    const bool olderLast = entryVersion() == versionOf(L"ORVANE_OLD_VERSION");
    if (olderLast) {
        EXPECT_EQ(*older, 0u);
        EXPECT_EQ(wholeInstallFaults(L"ORVANE_OLD_VERSION", L"ORVANE_OLD_STAGE"), std::vector<std::string>{});
    } else {
        EXPECT_EQ(*newer, 0u);
        EXPECT_EQ(wholeInstallFaults(L"ORVANE_VERSION", L"ORVANE_STAGE"), std::vector<std::string>{});
    }
}

// --- an upgrade in place

TEST_F(InstallerBeside, AnUpgradeRemovesAFileOnlyTheOlderVersionHad) {
    const std::wstring oldOnly = environment(L"ORVANE_OLD_ONLY_FILE");
    installSilently(L"ORVANE_OLD_SETUP");
    ASSERT_TRUE(exists(installed(oldOnly)));

    installSilently(L"ORVANE_SETUP");

    EXPECT_FALSE(exists(installed(oldOnly)));
    EXPECT_EQ(filesIn(programFolder()), (std::set<std::wstring>{L"README.txt", L"orvane.exe", L"pdfa-output-intent.ps",
                                                             L"sRGB.icc", L"uninstall.exe"}));
    EXPECT_EQ(wholeInstallFaults(L"ORVANE_VERSION", L"ORVANE_STAGE"), std::vector<std::string>{});
}

}  // namespace
