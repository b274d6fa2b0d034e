// Where the settings window keeps Setting.ini: beside the program, unless the user
// cannot write there.
#include "ui_support.h"

namespace {

using namespace driver;
using namespace ui;

// --- where Setting.ini lives: beside the program, unless the user cannot write there
// and none is there; then in the user's application data.

// A program folder of the test set-up that this user cannot write.
std::wstring readOnlyProgramFolder(const wchar_t* name) {
    return windowsPath(utf8(environment(L"ORVANE_READONLY_PROGRAMS"))) + L"\\" + name;
}

bool canWriteIn(const std::wstring& folder) {
    const std::wstring probe = folder + L"\\probe.tmp";
    HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

// %APPDATA%\Orvane, empty before and after the test.
class UserSettingsFolder {
public:
    UserSettingsFolder() {
        wchar_t appData[MAX_PATH] = {};
        SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData);
        folder_ = std::wstring(appData) + L"\\Orvane";
        clear();
    }
    ~UserSettingsFolder() { clear(); }
    std::wstring settingsFile() const { return folder_ + L"\\Setting.ini"; }
    const std::wstring& folder() const { return folder_; }

private:
    void clear() const {
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(folder_), ignored);
    }
    std::wstring folder_;
};

void expectClipboardMessageAndSuccess(const Program& program) {
    auto box = waitForMessageBox(program.id());
    ASSERT_TRUE(box) << "no message: Copy=Yes was not read";
    EXPECT_EQ(box->text, "クリップボードにコマンドを送信しました。");
    pressOk(*box);
    auto code = program.waitForExit();
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0u);
}

TEST(SettingsPlace, AProgramFolderTheUserCannotWriteKeepsSettingsInAppData) {
    UserSettingsFolder userSettings;
    const std::wstring programFolder = readOnlyProgramFolder(L"empty");
    ASSERT_FALSE(canWriteIn(programFolder)) << "the test set-up makes this folder read-only";
    Sandbox sandbox(L"ui-appdata");
    StartOptions options{L"", L"", programFolder + L"\\orvane.exe"};

    {
        Program program = Program::start(sandbox, L"", options);
        HWND window = waitForWindow(program.id(), kWindowClass.c_str(), kSettingsCaption);
        ASSERT_TRUE(window);
        click(control(window, orvane::kfrmOrvaneLayout, "chkClipBoard"));
        click(control(window, orvane::kfrmOrvaneLayout, "Command1"));
        EXPECT_TRUE(eventually([&] { return storedValue(userSettings.settingsFile(), L"Command", L"Copy") == L"Yes"; }))
            << "the first save makes %APPDATA%\\Orvane\\Setting.ini";
        EXPECT_EQ(storedValue(userSettings.settingsFile(), L"PDFOUT", L"Path"), L"Default");
        EXPECT_TRUE(topLevelWindows(program.id(), L"#32770").empty()) << "no message: the save worked";
        EXPECT_FALSE(exists(programFolder + L"\\Setting.ini"));
        click(control(window, orvane::kfrmOrvaneLayout, "Command2"));
        ASSERT_TRUE(program.waitForExit());
    }

    // A conversion reads the file the settings window wrote.
    options.searchFolder = toolsFolder();
    std::wstring input = sandbox.makePostScript(L"in\\a.ps");
    expectClipboardMessageAndSuccess(Program::start(sandbox, input, options));
}

TEST(SettingsPlace, ASettingIniBesideTheProgramStaysInUseInAReadOnlyFolder) {
    UserSettingsFolder userSettings;
    std::filesystem::create_directories(std::filesystem::path(userSettings.folder()));
    writeFile(userSettings.settingsFile(), "[Command]\r\nCopy=No\r\n");
    const std::wstring programFolder = readOnlyProgramFolder(L"portable");
    ASSERT_FALSE(canWriteIn(programFolder)) << "the test set-up makes this folder read-only";
    Sandbox sandbox(L"ui-portable");
    std::wstring input = sandbox.makePostScript(L"in\\a.ps");

    // Copy=Yes comes from the Setting.ini beside the program.
    expectClipboardMessageAndSuccess(
        Program::start(sandbox, input, StartOptions{toolsFolder(), L"", programFolder + L"\\orvane.exe"}));
}

}  // namespace
