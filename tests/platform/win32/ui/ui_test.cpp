// The two windows of orvane.exe driven from outside as a user would: the controls read
// back against the layout tables, real mouse and keyboard input, Setting.ini on disk
// after "設 定", the folder chooser answered, the version window's keys and links.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "driver.h"
#include "windows/frmAbout_layout.h"
#include "windows/frmOrvane_layout.h"

namespace {

using namespace driver;

// Controls get dialog id 100 plus their row in the layout table, and control() relies on this to
// find them.
constexpr int kFirstControlId = 100;  // the renderer's ids: 100 + row of the layout table
const std::wstring kSettingsCaption = L"PDF作成Orvane";
const std::wstring kAboutCaption = L"PDF作成Orvaneのﾊﾞｰｼﾞｮﾝ情報";
const std::wstring kWindowClass = L"OrvaneWindow";

// The screen's vertical DPI, read afresh on each call.
int systemDpi() {
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

// 1440 twips make an inch, so at 96 DPI 2340 twips give 156 pixels. MulDiv rounds to the nearest
// pixel.
int pixels(int twips) { return MulDiv(twips, systemDpi(), 1440); }

// The first row with the name wins. A missing name is a non-fatal failure and returns -1.
int rowOf(const orvane::WindowLayout& layout, std::string_view name) {
    for (size_t row = 0; row < layout.controls.size(); ++row)
        if (layout.controls[row].name == name) return static_cast<int>(row);
    ADD_FAILURE() << "no control " << name;
    return -1;
}

HWND control(HWND window, const orvane::WindowLayout& layout, std::string_view name) {
    return GetDlgItem(window, kFirstControlId + rowOf(layout, name));
}

// An indeterminate button counts as unchecked.
bool checked(HWND button) { return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// The screen rectangle is mapped into the parent's client coordinates, with the RECT passed as two
// POINTs.
RECT rectInParent(HWND child) {
    RECT rect;
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Adds the left and top of each enclosing frame until a row has no container, which gives the
// place relative to the window's client area.
orvane::TwipRect absoluteTwips(const orvane::WindowLayout& layout, const orvane::ControlLayout& row) {
    orvane::TwipRect rect = row.rect;
    for (std::string_view container = row.container; !container.empty();) {
        const orvane::ControlLayout& frame = layout.controls[static_cast<size_t>(rowOf(layout, container))];
        rect.left += frame.rect.left;
        rect.top += frame.rect.top;
        container = frame.container;
    }
    return rect;
}

// Every control of the table: its class and kind, text, place, size and state.
// The focused push button reads as the default one, as in any dialog.
void expectMatchesLayout(HWND window, const orvane::WindowLayout& layout, HWND focus,
                         const std::map<std::string_view, std::string>& textsSetOnLoad = {}) {
    RECT client;
    GetClientRect(window, &client);
    // The client size must equal the table's size in pixels.
    EXPECT_EQ(client.right, pixels(layout.clientWidth));
    EXPECT_EQ(client.bottom, pixels(layout.clientHeight));
    LONG style = GetWindowLongW(window, GWL_STYLE);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME)) << "a fixed frame";
    EXPECT_TRUE(style & WS_SYSMENU) << "the close box stays";

    for (const orvane::ControlLayout& row : layout.controls) {
        SCOPED_TRACE(std::string(row.name));
        HWND child = control(window, layout, row.name);
        ASSERT_TRUE(child);
        LONG childStyle = GetWindowLongW(child, GWL_STYLE);
        std::wstring kind = className(child);
        switch (row.kind) {
            case orvane::ControlKind::Label: EXPECT_EQ(kind, L"Static"); break;
            case orvane::ControlKind::TextBox: EXPECT_EQ(kind, L"Edit"); break;
            case orvane::ControlKind::Frame:
                EXPECT_EQ(kind, L"Button");
                EXPECT_EQ(childStyle & BS_TYPEMASK, BS_GROUPBOX);
                break;
            case orvane::ControlKind::OptionButton:
                EXPECT_EQ(kind, L"Button");
                EXPECT_EQ(childStyle & BS_TYPEMASK, BS_AUTORADIOBUTTON);
                break;
            case orvane::ControlKind::CheckBox:
                EXPECT_EQ(kind, L"Button");
                EXPECT_EQ(childStyle & BS_TYPEMASK, BS_AUTOCHECKBOX);
                break;
            case orvane::ControlKind::PushButton:
                EXPECT_EQ(kind, L"Button");
                // The default style goes to the table's default button or to the focused one; all
                // others must be plain push buttons.
                EXPECT_EQ(childStyle & BS_TYPEMASK, row.name == layout.defaultButton || child == focus
                                                        ? BS_DEFPUSHBUTTON
                                                        : BS_PUSHBUTTON);
                break;
        }
        auto loaded = textsSetOnLoad.find(row.name);
        // Texts set at load replace the table caption as the expected value.
        EXPECT_EQ(utf8(windowText(child)), loaded != textsSetOnLoad.end() ? loaded->second : std::string(row.caption));

        orvane::TwipRect twips = absoluteTwips(layout, row);
        RECT actual = rectInParent(child);
        // For centred auto-sized labels, the doubled centres are compared within 2, which allows
        // one pixel of drift.
        if (row.autoSize && row.align == orvane::TextAlign::Centre) {
            // Sized to its text around the centre the table gives it, as on every platform.
            EXPECT_LE(std::abs((actual.left + actual.right) - (2 * pixels(twips.left) + pixels(twips.width))), 2)
                << row.name << " left its centre";
        } else {
            EXPECT_EQ(actual.left, pixels(twips.left));
        }
        EXPECT_EQ(actual.top, pixels(twips.top));
        // Auto-sized controls need only a positive width and a height at most 4 pixels over the
        // table's. Every other control must match exactly.
        if (row.autoSize) {
            // Sized to its text: the whole caption is visible on one line.
            EXPECT_GT(actual.right - actual.left, 0);
            EXPECT_LE(actual.bottom - actual.top, pixels(twips.height) + 4);
        } else {
            EXPECT_EQ(actual.right - actual.left, pixels(twips.width));
            EXPECT_EQ(actual.bottom - actual.top, pixels(twips.height));
        }
        EXPECT_EQ(IsWindowEnabled(child) != FALSE, row.enabled);
        if (row.kind == orvane::ControlKind::OptionButton || row.kind == orvane::ControlKind::CheckBox) {
            EXPECT_EQ(checked(child), row.checked);
        }
        // The tab stops are the controls with a tab index of 0 or more, except option buttons that
        // are not checked.
        EXPECT_EQ((childStyle & WS_TABSTOP) != 0,
                  row.tabIndex >= 0 && (row.kind != orvane::ControlKind::OptionButton || row.checked))
            << "tab stops: the focusable controls, and of the option buttons the selected one";
    }
}

// Field order is initialisation order: first the sandbox, then the program started from it, then
// the wait on the program's id.
struct SettingsSession {
    Sandbox sandbox;
    Program program;
    HWND window;

    explicit SettingsSession(const std::wstring& name)
        : sandbox(name), program(Program::start(sandbox, L"")), window(waitForWindow(program.id(), kWindowClass.c_str(), kSettingsCaption)) {}

    HWND operator[](std::string_view name) const { return control(window, orvane::kfrmOrvaneLayout, name); }

    HWND openAbout() {
        click((*this)["Command3"]);
        return waitForWindow(program.id(), kWindowClass.c_str(), kAboutCaption);
    }
};

// A Setting.ini key as the program will read it back.
std::wstring storedValue(const std::wstring& file, const wchar_t* section, const wchar_t* key) {
    // "<absent>" marks a missing key, so it differs from an empty value.
    wchar_t value[1024] = {};
    GetPrivateProfileStringW(section, key, L"<absent>", value, 1024, file.c_str());
    return value;
}

std::wstring storedValue(const Sandbox& sandbox, const wchar_t* section, const wchar_t* key) {
    return storedValue(sandbox.settingsFile(), section, key);
}

// --- the settings window

TEST(SettingsWindow, ShowsTheLayoutWithCommand1Focused) {
    SettingsSession session(L"ui-layout");
    ASSERT_TRUE(session.window);
    // Waits until the program has moved focus to Command1 before checking the layout, because the
    // default-button style is expected to follow focus.
    ASSERT_TRUE(eventually([&] { return focusOf(session.program.threadId()) == session["Command1"]; }));
    // No load-time texts are given here, so every control must show its table caption.
    expectMatchesLayout(session.window, orvane::kfrmOrvaneLayout, session["Command1"]);
    EXPECT_EQ(GetWindow(session.window, GW_OWNER), nullptr) << "shown in the taskbar: no owner";
    EXPECT_FALSE(GetWindowLongW(session.window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
}

// One row per Setting.ini content. It holds the PDFOUT Path value, the four Command values, the
// option button that must end up selected, whether the folder controls are enabled, and the
// expected check box states.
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
    // A path that the ANSI code page cannot represent cannot be written to the file, so the case
    // is skipped rather than failed.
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

// Read together, the rows show how values are parsed. Only an exact "Yes" checks a box; "yes",
// "YES", "1" and an empty value leave it clear. Path "Default" and "Select" pick their options,
// while lower-case "default" is taken as a folder name and fills the enabled text box. Labels
// become test names, so they keep to letters, digits and underscores.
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

    // Choosing the folder option enables the text box and its button, and the radio group clears
    // the default option.
    click(session["optOutPath"]);
    EXPECT_TRUE(checked(session["optOutPath"]));
    EXPECT_FALSE(checked(session["optOutPathDefault"]));
    EXPECT_TRUE(IsWindowEnabled(session["txtOutPath"]));
    EXPECT_TRUE(IsWindowEnabled(session["cmdOutPath"]));
    // A folder in the system code page, with a character whose Shift JIS form ends in "\".
    std::wstring folder = fitsAnsi(L"C:\\ソフト\\表") ? L"C:\\ソフト\\表" : L"C:\\Müller Ärger";
    // The folder goes in by WM_SETTEXT rather than typed keys, straight into the box that is now
    // enabled.
    SendMessageW(session["txtOutPath"], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()));
    // Each box starts clear in this session, so one click checks it.
    for (const char* box : {"chkClipBoard", "chkOpen", "chkPDFOpen", "chkPSKill"}) {
        click(session[box]);
        EXPECT_TRUE(checked(session[box])) << box;
    }
    // Open is switched back off, so the save must write Open=No while the other three are Yes.
    click(session["chkOpen"]);  // and off again
    EXPECT_FALSE(checked(session["chkOpen"]));

    click(session["Command1"]);
    // PSKill=Yes shows the save has reached the file, so the remaining keys are read only after
    // it. The ASSERT stops the test if it never arrives.
    ASSERT_TRUE(eventually([&] { return storedValue(session.sandbox, L"Command", L"PSKill") == L"Yes"; }));
    EXPECT_EQ(storedValue(session.sandbox, L"PDFOUT", L"Path"), folder);
    EXPECT_EQ(storedValue(session.sandbox, L"Command", L"Copy"), L"Yes");
    EXPECT_EQ(storedValue(session.sandbox, L"Command", L"Open"), L"No");
    EXPECT_EQ(storedValue(session.sandbox, L"Command", L"PDFOpen"), L"Yes");
    EXPECT_EQ(storedValue(session.sandbox, L"Other", L"Key"), L"Value");
    std::string bytes = readFile(session.sandbox.settingsFile());
    // rfind with position 0 is a prefix test: the comment line must still open the file.
    EXPECT_EQ(bytes.rfind("; kept\r\n", 0), 0u) << bytes;
    // The file stays in the system's ANSI code page.
    EXPECT_NE(bytes.find("Path=" + ansi(folder) + "\r\n"), std::string::npos) << bytes;
    // In the written file the PDFOUT section must come before the Command section.
    EXPECT_LT(bytes.find("[PDFOUT]"), bytes.find("[Command]"));

    // The option buttons write their mode words: Select writes "Select", then the default option
    // writes "Default". The typed folder stays in the box throughout.
    click(session["optOutPathSelect"]);
    EXPECT_FALSE(IsWindowEnabled(session["txtOutPath"]));
    click(session["Command1"]);
    EXPECT_TRUE(eventually([&] { return storedValue(session.sandbox, L"PDFOUT", L"Path") == L"Select"; }));
    click(session["optOutPathDefault"]);
    EXPECT_EQ(windowText(session["txtOutPath"]), folder) << "the typed text stays in the disabled box";
    click(session["Command1"]);
    EXPECT_TRUE(eventually([&] { return storedValue(session.sandbox, L"PDFOUT", L"Path") == L"Default"; }));
    EXPECT_TRUE(IsWindow(session.window)) << "storing leaves the window open";

    // Command2 ends the program with exit code 0.
    click(session["Command2"]);
    auto code = session.program.waitForExit();
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0u);
}

// The message box of a failed save: its text, and that it belongs to the settings
// window, which takes no input until the box is closed.
void expectOwnedMessage(const SettingsSession& session, const std::string& text) {
    // An ASSERT here returns from this helper only; the calling test continues.
    auto box = waitForMessageBox(session.program.id());
    ASSERT_TRUE(box) << "no message box came: expected " << text;
    EXPECT_EQ(box->caption, utf8(kSettingsCaption));
    EXPECT_EQ(box->text, text);
    // A message box owned by the settings window disables that window until the box closes, and
    // the next check relies on this.
    EXPECT_EQ(GetWindow(box->window, GW_OWNER), session.window) << "owned by the settings window";
    EXPECT_FALSE(IsWindowEnabled(session.window)) << "the settings window waits for the box";
    pressOk(*box);
    // After OK, the window must be enabled again.
    EXPECT_TRUE(eventually([&] { return IsWindowEnabled(session.window) != FALSE; }));
}

TEST(SettingsWindow, AFolderTheCodePageCannotHoldIsNotStoredAndSaysSo) {
    SettingsSession session(L"ui-unstorable");
    ASSERT_TRUE(session.window);
    // Written after the window has loaded, so the save below is compared with this file. Path must
    // stay D:\Old because the folder is refused. The check boxes are still saved: all clear except
    // PSKill, which is clicked below.
    session.sandbox.writeSettings(L"D:\\Old", L"No", L"No", L"No", L"No");
    // Each name lacks characters of the code page under test.
    std::wstring folder = GetACP() == 932 ? L"Z:\\tmp\\café✓" : L"Z:\\tmp\\出力";
    // Guards the premise: the chosen name must really lack code-page characters, or the test would
    // prove nothing.
    ASSERT_FALSE(fitsAnsi(folder));
    click(session["optOutPath"]);
    SendMessageW(session["txtOutPath"], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()));
    click(session["chkPSKill"]);

    click(session["Command1"]);
    // The message names the refused folder on its second line.
    expectOwnedMessage(session, "出力先フォルダの名前に、Setting.ini に保存できない文字が含まれています。"
                                "出力先は保存されませんでした。\n" + utf8(folder));

    EXPECT_EQ(storedValue(session.sandbox, L"PDFOUT", L"Path"), L"D:\\Old");
    EXPECT_EQ(storedValue(session.sandbox, L"Command", L"PSKill"), L"Yes");
    for (const wchar_t* key : {L"Copy", L"Open", L"PDFOpen"})
        EXPECT_EQ(storedValue(session.sandbox, L"Command", key), L"No") << utf8(key);
    // A lossy conversion to the code page would leave '?' for each missing character, so none may
    // reach the file.
    EXPECT_EQ(readFile(session.sandbox.settingsFile()).find('?'), std::string::npos);
}

TEST(SettingsWindow, ASaveThatFailsIsReportedOverTheWindow) {
    SettingsSession session(L"ui-save-fails");
    ASSERT_TRUE(session.window);
    // A folder in the way of the file stops every user, the administrator as well.
    ASSERT_TRUE(CreateDirectoryW(session.sandbox.settingsFile().c_str(), nullptr));

    // The save fails because Setting.ini is a directory. The message names the file on its second
    // line.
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
    // makeFolder gives the full path of a new folder in the sandbox, with a code-page name where
    // the system allows one.
    std::wstring start = session.sandbox.makeFolder(fitsAnsi(L"開始 表") ? L"開始 表" : L"Start ü");
    click(session["optOutPath"]);
    SendMessageW(session["txtOutPath"], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(start.c_str()));

    // The chooser opens from cmdOutPath, which is enabled only after optOutPath is selected.
    click(session["cmdOutPath"]);
    HWND dialog = waitForFolderDialog(session.program.id());
    ASSERT_TRUE(dialog);
    bool titled = false;
    // A capture-free lambda converts to the enumeration callback. The result comes back through
    // the LPARAM pointer to titled, and returning TRUE visits every child.
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM found) -> BOOL {
            if (windowText(child) == L"PDFの出力先を選択します。") *reinterpret_cast<bool*>(found) = true;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&titled));
    EXPECT_TRUE(titled) << "the dialog shows the title";
    // Only the last path component is compared, meaning the text after the final backslash, such
    // as "開始 表".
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
    // Cancelling leaves the box empty rather than restoring the earlier text.
    EXPECT_TRUE(eventually([&] { return windowText(session["txtOutPath"]).empty(); })) << "cancel empties the box";
}

TEST(SettingsWindow, TabOrderAndArrowsInTheOptionGroup) {
    SettingsSession session(L"ui-keys");
    ASSERT_TRUE(session.window);
    // Synthetic keys go to the foreground window, so the settings window is brought forward first.
    bringToFront(session.window);
    DWORD thread = session.program.threadId();
    // Each check waits until the focus of the program's UI thread lands on the named control.
    auto focusIs = [&](std::string_view name) { return eventually([&] { return focusOf(thread) == session[name]; }); };
    ASSERT_TRUE(focusIs("Command1"));

    // Disabled controls and unselected option buttons are skipped.
    for (const char* next : {"Command2", "optOutPathDefault", "Command3", "chkClipBoard", "chkOpen", "chkPDFOpen",
                             "chkPSKill", "Command1"}) {
        // From Command1, each Tab must land on the next name in the list. The list ends back at
        // Command1, so the order wraps.
        pressKey(VK_TAB);
        EXPECT_TRUE(focusIs(next)) << "Tab to " << next;
    }
    // Two Tabs from Command1 pass Command2 and reach the selected option.
    pressKey(VK_TAB);
    pressKey(VK_TAB);
    ASSERT_TRUE(focusIs("optOutPathDefault"));

    pressKey(VK_DOWN);  // selects the next option, which enables the folder controls
    EXPECT_TRUE(focusIs("optOutPath"));
    EXPECT_TRUE(checked(session["optOutPath"]));
    EXPECT_TRUE(IsWindowEnabled(session["txtOutPath"]));
    // Once enabled, the folder controls join the order after optOutPath and before Command3.
    for (const char* next : {"cmdOutPath", "txtOutPath", "Command3"}) {
        pressKey(VK_TAB);
        EXPECT_TRUE(focusIs(next)) << "Tab to " << next;
    }
    // Clicking puts focus back on optOutPath for the arrow key.
    click(session["optOutPath"]);
    pressKey(VK_DOWN);  // past the folder controls to the last option of the group
    EXPECT_TRUE(focusIs("optOutPathSelect"));
    EXPECT_TRUE(checked(session["optOutPathSelect"]));
    EXPECT_FALSE(IsWindowEnabled(session["txtOutPath"]));
    pressKey(VK_DOWN);  // and round to the first
    EXPECT_TRUE(focusIs("optOutPathDefault"));
    pressKey(VK_UP);
    EXPECT_TRUE(focusIs("optOutPathSelect"));

    pressKey(VK_ESCAPE);  // no cancel button: nothing closes
    // Keys are handled in order: once the Tab after it has moved the focus, Esc has
    // been handled.
    pressKey(VK_TAB);
    // Waits for focus to leave the option, which proves the Tab, and so the Esc before it, were
    // handled.
    EXPECT_TRUE(eventually([&] { return focusOf(thread) != session["optOutPathSelect"]; }));
    EXPECT_TRUE(IsWindowVisible(session.window));
}

TEST(SettingsWindow, CloseBoxLeavesTheVersionWindowOpen) {
    SettingsSession session(L"ui-closebox");
    ASSERT_TRUE(session.window);
    HWND about = session.openAbout();
    ASSERT_TRUE(about);

    // Posted as the close box would send it, without waiting for the program.
    PostMessageW(session.window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(eventually([&] { return !IsWindow(session.window); }));
    // The settings window is gone, but the version window keeps the program running.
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
    // Command2 closes the version window as well, and the program exits with 0.
    click(session["Command2"]);
    auto code = session.program.waitForExit();
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0u);
}

// --- where Setting.ini lives: beside the program, unless the user cannot write there
// and none is there; then in the user's application data.

// A program folder of the test set-up that this user cannot write.
std::wstring readOnlyProgramFolder(const wchar_t* name) {
    // The test set-up names the parent folder in ORVANE_READONLY_PROGRAMS, and name picks a
    // program folder beneath it.
    return windowsPath(utf8(environment(L"ORVANE_READONLY_PROGRAMS"))) + L"\\" + name;
}

bool canWriteIn(const std::wstring& folder) {
    const std::wstring probe = folder + L"\\probe.tmp";
    // CREATE_NEW with delete-on-close makes the probe vanish when it is closed. Any failure,
    // including a leftover probe.tmp, reads as not writable.
    HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

// %APPDATA%\Orvane, empty before and after the test.
class UserSettingsFolder {
public:
    // Clears the folder on construction and destruction, so each test starts and ends with no
    // settings there.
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
        // The error_code overload never throws, so a missing folder or a failed removal is
        // ignored; the destructor needs this.
        std::filesystem::remove_all(std::filesystem::path(folder_), ignored);
    }
    std::wstring folder_;
};

// The clipboard message appears only after Copy=Yes was read. Pressing OK lets the program finish
// with exit code 0, and the ASSERTs return from this helper only.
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
    // The third field sets the program path, so orvane.exe runs from the read-only folder.
    StartOptions options{L"", L"", programFolder + L"\\orvane.exe"};

    {
        // This program lives inside its own block, so it is out of scope before the conversion
        // starts.
        Program program = Program::start(sandbox, L"", options);
        HWND window = waitForWindow(program.id(), kWindowClass.c_str(), kSettingsCaption);
        ASSERT_TRUE(window);
        click(control(window, orvane::kfrmOrvaneLayout, "chkClipBoard"));
        click(control(window, orvane::kfrmOrvaneLayout, "Command1"));
        // The first save creates the file under AppData, and Copy=Yes comes from the clicked box.
        EXPECT_TRUE(eventually([&] { return storedValue(userSettings.settingsFile(), L"Command", L"Copy") == L"Yes"; }))
            << "the first save makes %APPDATA%\\Orvane\\Setting.ini";
        // No folder option was touched, so Path holds Default.
        EXPECT_EQ(storedValue(userSettings.settingsFile(), L"PDFOUT", L"Path"), L"Default");
        // #32770 is the dialog class that message boxes use, and none may be open after the save.
        EXPECT_TRUE(topLevelWindows(program.id(), L"#32770").empty()) << "no message: the save worked";
        // Nothing may be written beside the program.
        EXPECT_FALSE(exists(programFolder + L"\\Setting.ini"));
        click(control(window, orvane::kfrmOrvaneLayout, "Command2"));
        ASSERT_TRUE(program.waitForExit());
    }

    // A conversion reads the file the settings window wrote.
    options.searchFolder = toolsFolder();
    // The conversion run keeps the read-only program path and adds the tools folder as its search
    // folder.
    std::wstring input = sandbox.makePostScript(L"in\\a.ps");
    // Copy=Yes can come only from the AppData file written above, so the clipboard message proves
    // that file was read.
    expectClipboardMessageAndSuccess(Program::start(sandbox, input, options));
}

TEST(SettingsPlace, ASettingIniBesideTheProgramStaysInUseInAReadOnlyFolder) {
    UserSettingsFolder userSettings;
    std::filesystem::create_directories(std::filesystem::path(userSettings.folder()));
    // AppData holds Copy=No, so a clipboard message can only come from the file beside the
    // program.
    writeFile(userSettings.settingsFile(), "[Command]\r\nCopy=No\r\n");
    const std::wstring programFolder = readOnlyProgramFolder(L"portable");
    ASSERT_FALSE(canWriteIn(programFolder)) << "the test set-up makes this folder read-only";
    Sandbox sandbox(L"ui-portable");
    std::wstring input = sandbox.makePostScript(L"in\\a.ps");

    // Copy=Yes comes from the Setting.ini beside the program.
    expectClipboardMessageAndSuccess(
        Program::start(sandbox, input, StartOptions{toolsFolder(), L"", programFolder + L"\\orvane.exe"}));
}

// --- the version window

TEST(VersionWindow, ShowsTheLayoutAtItsPlaceOutsideTheTaskbar) {
    SettingsSession session(L"ui-about-layout");
    ASSERT_TRUE(session.window);
    HWND about = session.openAbout();
    ASSERT_TRUE(about);
    HWND close = control(about, orvane::kfrmAboutLayout, "cmdClose");
    // Focus goes to cmdClose, which must therefore carry the default style.
    EXPECT_TRUE(eventually([&] { return focusOf(session.program.threadId()) == close; }));
    // lblVersion is filled in at load, so its text is compared with the given string rather than
    // the table caption.
    expectMatchesLayout(about, orvane::kfrmAboutLayout, close, {{"lblVersion", "ﾊﾞｰｼﾞｮﾝ 1.5.6"}});

    POINT origin{0, 0};
    ClientToScreen(about, &origin);
    // The client origin sits at fixed twips on the screen: at 96 DPI, 2340 and 1935 twips give 156
    // and 129 pixels.
    EXPECT_EQ(origin.x, pixels(2340));
    EXPECT_EQ(origin.y, pixels(1935));
    // A hidden owner keeps the window out of the taskbar without tying it to the settings window.
    HWND owner = GetWindow(about, GW_OWNER);
    EXPECT_TRUE(owner && !IsWindowVisible(owner)) << "owned by a hidden window, so not in the taskbar";
    EXPECT_NE(owner, session.window) << "not owned by the settings window";

    // A second press brings the same window forward instead of opening another.
    bringToFront(session.window);
    // Command3 is pressed again, this time with the settings window in front.
    click(session["Command3"]);
    EXPECT_TRUE(eventually([&] { return GetForegroundWindow() == about; })) << "not brought forward";
    // There are still exactly two windows of the program's class.
    EXPECT_EQ(topLevelWindows(session.program.id(), kWindowClass.c_str()).size(), 2u);
    EXPECT_TRUE(IsWindow(about));
}

class VersionWindowKey : public testing::TestWithParam<WORD> {};

TEST_P(VersionWindowKey, ClosesIt) {
    // The key code in the sandbox name keeps the two runs apart: 13 for Enter and 27 for Esc.
    SettingsSession session(L"ui-about-key-" + std::to_wstring(GetParam()));
    ASSERT_TRUE(session.window);
    HWND about = session.openAbout();
    ASSERT_TRUE(about);
    // Brought forward so that the synthetic key reaches it.
    bringToFront(about);
    pressKey(GetParam());
    EXPECT_TRUE(eventually([&] { return !IsWindow(about); }));
    // Only the version window closes.
    EXPECT_TRUE(IsWindowVisible(session.window));
}

// Names the tests Enter and Esc instead of by the numeric parameter.
INSTANTIATE_TEST_SUITE_P(EnterAndEsc, VersionWindowKey, testing::Values(WORD{VK_RETURN}, WORD{VK_ESCAPE}),
                         [](const auto& row) { return row.param == VK_RETURN ? "Enter" : "Esc"; });

TEST(VersionWindow, HoverUnderlinesOneLinkAtATime) {
    SettingsSession session(L"ui-about-hover");
    ASSERT_TRUE(session.window);
    HWND about = session.openAbout();
    ASSERT_TRUE(about);
    auto at = [&](std::string_view name) { return control(about, orvane::kfrmAboutLayout, name); };
    const COLORREF blue = RGB(0, 0, 255);
    // Waits up to 3 seconds until both links show exactly the wanted state of blue underline.
    auto underlines = [&](bool mail, bool web) {
        return eventually(
            [&] { return showsUnderline(at("lblEmailAddress"), blue) == mail && showsUnderline(at("lblWebAddress"), blue) == web; },
            std::chrono::seconds(3));
    };

    EXPECT_TRUE(underlines(false, false));
    moveMouseOver(at("lblEmailAddress"));
    EXPECT_TRUE(underlines(true, false));
    moveMouseOver(at("lblWebAddress"));
    EXPECT_TRUE(underlines(false, true));
    moveMouseOver(at("lblEmailTitle"));  // another label changes nothing
    EXPECT_TRUE(underlines(false, true));
    // Over a button the last link stays underlined too; only the window background clears it.
    moveMouseOver(at("cmdClose"));
    EXPECT_TRUE(underlines(false, true));
    RECT client;
    GetClientRect(about, &client);
    // A point 4 pixels in from the bottom-right corner of the client area.
    POINT background{client.right - 4, client.bottom - 4};
    ClientToScreen(about, &background);
    moveMouseTo(background);
    EXPECT_TRUE(underlines(false, false));
}

TEST(VersionWindow, AnyButtonPressOnALinkOpensIt) {
    SettingsSession session(L"ui-about-links");
    ASSERT_TRUE(session.window);
    HWND about = session.openAbout();
    ASSERT_TRUE(about);
    auto at = [&](std::string_view name) { return control(about, orvane::kfrmAboutLayout, name); };
    // The expected requests are built from the labels' own text: the address with mailto: in
    // front, and the web text, each in quotes.
    std::string mail = inQuotes(std::string("mailto:").append(utf8(windowText(at("lblEmailAddress")))));
    std::string web = inQuotes(utf8(windowText(at("lblWebAddress"))));

    click(at("lblEmailAddress"));
    // Right and middle presses on the web link must each open it, as the left press on the address
    // does.
    click(at("lblWebAddress"), MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
    click(at("lblWebAddress"), MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP);
    click(at("lblEmailTitle"));  // not a link

    // At least three requests are expected, one per press on a link.
    EXPECT_TRUE(eventually([&] { return session.sandbox.openRequests().size() >= 3; }));
    // The pointer handled over a link after the last click: that click has been
    // handled too, and whatever it opened has been recorded once the openers are done.
    moveMouseOver(at("lblEmailAddress"));
    EXPECT_TRUE(eventually([&] { return showsUnderline(at("lblEmailAddress"), RGB(0, 0, 255)); }));
    ASSERT_TRUE(openRecordersFinished());
    // Each request starts its own handler process, so they may be written in any order.
    std::vector<std::string> requests = session.sandbox.openRequests();
    // Sorting makes the comparison independent of the order in which the handler processes wrote.
    std::sort(requests.begin(), requests.end());
    // Two web requests come from the right and middle presses and one mail request from the left
    // press; the title click adds nothing.
    EXPECT_EQ(requests, (std::vector<std::string>{web, web, mail}));
    EXPECT_TRUE(IsWindowVisible(about)) << "the window stays open";
    // #32768 is the menu window class, so the right press must not open a context menu.
    EXPECT_TRUE(topLevelWindows(session.program.id(), L"#32768").empty()) << "no context menu";
}

}  // namespace
