// The settings window of orvane.exe driven from outside as a user would: the controls
// read back against the layout table, real mouse and keyboard input, Setting.ini on
// disk after "設 定", the folder chooser answered.
#include "ui_support.h"

namespace {

using namespace driver;
using namespace ui;

// --- the settings window

TEST(SettingsWindow, ShowsTheLayoutWithCommand1Focused) {
    SettingsSession session(L"ui-layout");
    ASSERT_TRUE(session.window);
    ASSERT_TRUE(eventually([&] { return focusOf(session.program.threadId()) == session["Command1"]; }));
    expectMatchesLayout(session.window, orvane::kfrmOrvaneLayout, session["Command1"], {{"cboKind", "標準"}});
    EXPECT_EQ(GetWindow(session.window, GW_OWNER), nullptr) << "shown in the taskbar: no owner";
    EXPECT_FALSE(GetWindowLongW(session.window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
}

struct LoadCase {
    const char* label;
    const wchar_t* path;
    const wchar_t* copy;
    const wchar_t* open;
    const wchar_t* pdfOpen;
    const wchar_t* psKill;
    const char* selected;  // the option button
    bool folderEnabled;
    bool boxes[4];  // chkClipBoard, chkOpen, chkPDFOpen, chkPSKill
};

class SettingsLoad : public testing::TestWithParam<LoadCase> {};

TEST_P(SettingsLoad, ShowsWhatSettingIniHolds) {
    const LoadCase& c = GetParam();
    Sandbox sandbox(std::wstring(L"ui-load-") + wide(c.label));
    std::wstring path = c.path;
    if (!fitsAnsi(path)) GTEST_SKIP() << "the system code page cannot hold this path";
    sandbox.writeSettings(path, c.copy, c.open, c.pdfOpen, c.psKill);
    Program program = Program::start(sandbox, L"");
    HWND window = waitForWindow(program.id(), kWindowClass.c_str(), kSettingsCaption);
    ASSERT_TRUE(window);
    auto at = [&](std::string_view name) { return control(window, orvane::kfrmOrvaneLayout, name); };

    EXPECT_TRUE(checked(at(c.selected)));
    EXPECT_EQ(IsWindowEnabled(at("txtOutPath")) != FALSE, c.folderEnabled);
    EXPECT_EQ(IsWindowEnabled(at("cmdOutPath")) != FALSE, c.folderEnabled);
    EXPECT_EQ(windowText(at("txtOutPath")), c.folderEnabled ? path : L"C:\\");
    const char* boxes[] = {"chkClipBoard", "chkOpen", "chkPDFOpen", "chkPSKill"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(checked(at(boxes[i])), c.boxes[i]) << boxes[i];
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsLoad,
    testing::Values(LoadCase{"default", L"Default", L"Yes", L"No", L"yes", L"YES", "optOutPathDefault", false,
                             {true, false, false, false}},
                    LoadCase{"select", L"Select", L"", L"Yes", L"Yes", L"1", "optOutPathSelect", false,
                             {false, true, true, false}},
                    LoadCase{"lower_case_mode_is_a_folder", L"default", L"No", L"No", L"No", L"Yes", "optOutPath", true,
                             {false, false, false, true}},
                    LoadCase{"japanese_folder", L"D:\\PDF\\ソフト 表", L"Yes", L"Yes", L"Yes", L"Yes", "optOutPath",
                             true, {true, true, true, true}},
                    LoadCase{"western_folder", L"D:\\Müller\\PDF", L"No", L"No", L"No", L"No", "optOutPath", true,
                             {false, false, false, false}}),
    [](const auto& row) { return std::string(row.param.label); });

TEST(SettingsWindow, ClicksOnEveryControlAndStoringWritesSettingIni) {
    SettingsSession session(L"ui-store");
    ASSERT_TRUE(session.window);
    // Another section and a comment of an earlier file stay as they were.
    writeFile(session.sandbox.settingsFile(), "; kept\r\n[Other]\r\nKey=Value\r\n");

    click(session["optOutPath"]);
    EXPECT_TRUE(eventually([&] { return checked(session["optOutPath"]); }));
    EXPECT_TRUE(eventually([&] { return !checked(session["optOutPathDefault"]); }));
    EXPECT_TRUE(eventually([&] { return IsWindowEnabled(session["txtOutPath"]); }));
    EXPECT_TRUE(eventually([&] { return IsWindowEnabled(session["cmdOutPath"]); }));
    // A folder in the system code page, with a character whose Shift JIS form ends in "\".
    std::wstring folder = fitsAnsi(L"C:\\ソフト\\表") ? L"C:\\ソフト\\表" : L"C:\\Müller Ärger";
    SendMessageW(session["txtOutPath"], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()));
    for (const char* box : {"chkClipBoard", "chkOpen", "chkPDFOpen", "chkPSKill"}) {
        click(session[box]);
        EXPECT_TRUE(eventually([&] { return checked(session[box]); })) << box;
    }
    click(session["chkOpen"]);  // and off again
    EXPECT_TRUE(eventually([&] { return !checked(session["chkOpen"]); }));

    click(session["Command1"]);
    ASSERT_TRUE(eventually([&] { return storedValue(session.sandbox, L"Command", L"PSKill") == L"Yes"; }));
    EXPECT_EQ(storedValue(session.sandbox, L"PDFOUT", L"Path"), folder);
    EXPECT_EQ(storedValue(session.sandbox, L"Command", L"Copy"), L"Yes");
    EXPECT_EQ(storedValue(session.sandbox, L"Command", L"Open"), L"No");
    EXPECT_EQ(storedValue(session.sandbox, L"Command", L"PDFOpen"), L"Yes");
    EXPECT_EQ(storedValue(session.sandbox, L"Other", L"Key"), L"Value");
    std::string bytes = readFile(session.sandbox.settingsFile());
    EXPECT_EQ(bytes.rfind("; kept\r\n", 0), 0u) << bytes;
    // The file stays in the system's ANSI code page.
    EXPECT_NE(bytes.find("Path=" + ansi(folder) + "\r\n"), std::string::npos) << bytes;
    EXPECT_LT(bytes.find("[PDFOUT]"), bytes.find("[Command]"));

    click(session["optOutPathSelect"]);
    EXPECT_TRUE(eventually([&] { return !IsWindowEnabled(session["txtOutPath"]); }));
    click(session["Command1"]);
    EXPECT_TRUE(eventually([&] { return storedValue(session.sandbox, L"PDFOUT", L"Path") == L"Select"; }));
    click(session["optOutPathDefault"]);
    ASSERT_TRUE(eventually([&] { return checked(session["optOutPathDefault"]); }));
    EXPECT_EQ(windowText(session["txtOutPath"]), folder) << "the typed text stays in the disabled box";
    click(session["Command1"]);
    EXPECT_TRUE(eventually([&] { return storedValue(session.sandbox, L"PDFOUT", L"Path") == L"Default"; }));
    EXPECT_TRUE(IsWindow(session.window)) << "storing leaves the window open";

    click(session["Command2"]);
    auto code = session.program.waitForExit();
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0u);
}

// The message box of a failed save: its text, and that it belongs to the settings
// window, which takes no input until the box is closed.
void expectOwnedMessage(const SettingsSession& session, const std::string& text) {
    auto box = waitForMessageBox(session.program.id());
    ASSERT_TRUE(box) << "no message box came: expected " << text;
    EXPECT_EQ(box->caption, utf8(kSettingsCaption));
    EXPECT_EQ(box->text, text);
    EXPECT_EQ(GetWindow(box->window, GW_OWNER), session.window) << "owned by the settings window";
    EXPECT_FALSE(IsWindowEnabled(session.window)) << "the settings window waits for the box";
    pressOk(*box);
    EXPECT_TRUE(eventually([&] { return IsWindowEnabled(session.window) != FALSE; }));
}

TEST(SettingsWindow, AFolderTheCodePageCannotHoldIsNotStoredAndSaysSo) {
    SettingsSession session(L"ui-unstorable");
    ASSERT_TRUE(session.window);
    session.sandbox.writeSettings(L"D:\\Old", L"No", L"No", L"No", L"No");
    // Each name lacks characters of the code page under test.
    std::wstring folder = GetACP() == 932 ? L"Z:\\tmp\\café✓" : L"Z:\\tmp\\出力";
    ASSERT_FALSE(fitsAnsi(folder));
    click(session["optOutPath"]);
    // The text goes straight to the box, ahead of the queued click: wait for the click.
    ASSERT_TRUE(eventually([&] { return checked(session["optOutPath"]); }));
    SendMessageW(session["txtOutPath"], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()));
    click(session["chkPSKill"]);

    click(session["Command1"]);
    expectOwnedMessage(session, "出力先フォルダの名前に、Setting.ini に保存できない文字が含まれています。"
                                "出力先は保存されませんでした。\n" + utf8(folder));

    EXPECT_EQ(storedValue(session.sandbox, L"PDFOUT", L"Path"), L"D:\\Old");
    EXPECT_EQ(storedValue(session.sandbox, L"Command", L"PSKill"), L"Yes");
    for (const wchar_t* key : {L"Copy", L"Open", L"PDFOpen"})
        EXPECT_EQ(storedValue(session.sandbox, L"Command", key), L"No") << utf8(key);
    EXPECT_EQ(readFile(session.sandbox.settingsFile()).find('?'), std::string::npos);
}

TEST(SettingsWindow, ASaveThatFailsIsReportedOverTheWindow) {
    SettingsSession session(L"ui-save-fails");
    ASSERT_TRUE(session.window);
    // A folder in the way of the file stops every user, the administrator as well.
    ASSERT_TRUE(CreateDirectoryW(session.sandbox.settingsFile().c_str(), nullptr));

    click(session["Command1"]);
    expectOwnedMessage(session, "設定を保存できませんでした。次のファイルに書き込めません。\n" +
                                    utf8(session.sandbox.settingsFile()));
    click(session["Command1"]);  // usable again, and says it again
    expectOwnedMessage(session, "設定を保存できませんでした。次のファイルに書き込めません。\n" +
                                    utf8(session.sandbox.settingsFile()));
}

TEST(SettingsWindow, FolderChooserOpensOnTheTextAndAnswersIntoIt) {
    SettingsSession session(L"ui-chooser");
    ASSERT_TRUE(session.window);
    std::wstring start = session.sandbox.makeFolder(fitsAnsi(L"開始 表") ? L"開始 表" : L"Start ü");
    click(session["optOutPath"]);
    // The text goes straight to the box, ahead of the queued click: wait for the click.
    ASSERT_TRUE(eventually([&] { return checked(session["optOutPath"]); }));
    SendMessageW(session["txtOutPath"], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(start.c_str()));

    click(session["cmdOutPath"]);
    HWND dialog = waitForFolderDialog(session.program.id());
    ASSERT_TRUE(dialog);
    bool titled = false;
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM found) -> BOOL {
            if (windowText(child) == L"PDFの出力先を選択します。") *reinterpret_cast<bool*>(found) = true;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&titled));
    EXPECT_TRUE(titled) << "the dialog shows the title";
    std::wstring startName = start.substr(start.rfind(L'\\') + 1);
    EXPECT_TRUE(eventually([&] { return selectedFolderName(dialog) == startName; }))
        << "opens on the text box's folder, not on " << utf8(selectedFolderName(dialog));
    answerFolderDialog(dialog, true);  // accepting at once answers the start folder
    EXPECT_TRUE(eventually([&] { return windowText(session["txtOutPath"]) == start; }))
        << utf8(windowText(session["txtOutPath"]));

    click(session["cmdOutPath"]);
    dialog = waitForFolderDialog(session.program.id());
    ASSERT_TRUE(dialog);
    answerFolderDialog(dialog, false);
    EXPECT_TRUE(eventually([&] { return windowText(session["txtOutPath"]).empty(); })) << "cancel empties the box";
}

// A typed folder that is not there still opens the chooser, where the shell opens it
// by itself; cancelling it empties the box as ever.
TEST(SettingsWindow, FolderChooserOpensAlsoOnAFolderThatIsNotThere) {
    SettingsSession session(L"ui-chooser-gone");
    ASSERT_TRUE(session.window);
    const std::wstring gone = session.sandbox.makeFolder(L"here") + L"\\gone";
    click(session["optOutPath"]);
    ASSERT_TRUE(eventually([&] { return checked(session["optOutPath"]); }));
    SendMessageW(session["txtOutPath"], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(gone.c_str()));

    click(session["cmdOutPath"]);
    HWND dialog = waitForFolderDialog(session.program.id());
    ASSERT_TRUE(dialog) << "the chooser opens";
    EXPECT_NE(selectedFolderName(dialog), L"gone");
    answerFolderDialog(dialog, false);
    EXPECT_TRUE(eventually([&] { return windowText(session["txtOutPath"]).empty(); })) << "cancel empties the box";
}

TEST(SettingsWindow, TabOrderAndArrowsInTheOptionGroup) {
    SettingsSession session(L"ui-keys");
    ASSERT_TRUE(session.window);
    bringToFront(session.window);
    DWORD thread = session.program.threadId();
    auto focusIs = [&](std::string_view name) { return eventually([&] { return focusOf(thread) == session[name]; }); };
    ASSERT_TRUE(focusIs("Command1"));

    // Disabled controls and unselected option buttons are skipped.
    for (const char* next : {"Command2", "optOutPathDefault", "Command3", "chkClipBoard", "chkOpen", "chkPDFOpen",
                             "chkPSKill", "cboKind", "Command1"}) {
        pressKey(VK_TAB);
        EXPECT_TRUE(focusIs(next)) << "Tab to " << next;
    }
    pressKey(VK_TAB);
    pressKey(VK_TAB);
    ASSERT_TRUE(focusIs("optOutPathDefault"));

    pressKey(VK_DOWN);  // selects the next option, which enables the folder controls
    EXPECT_TRUE(focusIs("optOutPath"));
    EXPECT_TRUE(eventually([&] { return checked(session["optOutPath"]); }));
    EXPECT_TRUE(eventually([&] { return IsWindowEnabled(session["txtOutPath"]); }));
    for (const char* next : {"cmdOutPath", "txtOutPath", "Command3"}) {
        pressKey(VK_TAB);
        EXPECT_TRUE(focusIs(next)) << "Tab to " << next;
    }
    click(session["optOutPath"]);
    pressKey(VK_DOWN);  // past the folder controls to the last option of the group
    EXPECT_TRUE(focusIs("optOutPathSelect"));
    EXPECT_TRUE(eventually([&] { return checked(session["optOutPathSelect"]); }));
    EXPECT_TRUE(eventually([&] { return !IsWindowEnabled(session["txtOutPath"]); }));
    pressKey(VK_DOWN);  // and round to the first
    EXPECT_TRUE(focusIs("optOutPathDefault"));
    pressKey(VK_UP);
    EXPECT_TRUE(focusIs("optOutPathSelect"));

    pressKey(VK_ESCAPE);  // no cancel button: nothing closes
    // Keys are handled in order: once the Tab after it has moved the focus, Esc has
    // been handled.
    pressKey(VK_TAB);
    EXPECT_TRUE(eventually([&] { return focusOf(thread) != session["optOutPathSelect"]; }));
    EXPECT_TRUE(IsWindowVisible(session.window));
}

TEST(SettingsWindow, CloseBoxLeavesTheVersionWindowOpen) {
    SettingsSession session(L"ui-closebox");
    ASSERT_TRUE(session.window);
    HWND about = session.openAbout();
    ASSERT_TRUE(about);

    PostMessageW(session.window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(eventually([&] { return !IsWindow(session.window); }));
    EXPECT_TRUE(session.program.running());
    EXPECT_TRUE(IsWindowVisible(about));

    PostMessageW(about, WM_SYSCOMMAND, SC_CLOSE, 0);
    auto code = session.program.waitForExit();
    ASSERT_TRUE(code) << "the program ends with its last window";
}

TEST(SettingsWindow, Command2ClosesBothWindows) {
    SettingsSession session(L"ui-command2");
    ASSERT_TRUE(session.window);
    ASSERT_TRUE(session.openAbout());
    click(session["Command2"]);
    auto code = session.program.waitForExit();
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0u);
}

}  // namespace
