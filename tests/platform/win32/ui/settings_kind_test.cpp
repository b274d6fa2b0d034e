// The settings window's list of the kinds of PDF in orvane.exe, driven from outside:
// the combo box chosen with the mouse and the arrow keys, Setting.ini's Kind after
// "設 定", the program started again reading it back, and every name and description
// whole at the screen's dpi.
#include "platform/win32/win32_fonts.h"
#include "settings/pdf_kind.h"
#include "ui_support.h"

namespace {

using namespace driver;
using namespace ui;
using orvane::kPdfKinds;

std::wstring wideOf(std::string_view text) { return wide(std::string(text)); }

int chosenRow(HWND list) { return static_cast<int>(SendMessageW(list, CB_GETCURSEL, 0, 0)); }

// The program's window once started on the sandbox's Setting.ini.
struct KindSession {
    Sandbox& sandbox;
    Program program;
    HWND window;

    explicit KindSession(Sandbox& box)
        : sandbox(box), program(Program::start(box, L"")),
          window(waitForWindow(program.id(), kWindowClass.c_str(), kSettingsCaption)) {}
    HWND operator[](std::string_view name) const { return control(window, orvane::kfrmOrvaneLayout, name); }

    bool shows(std::size_t row) const {
        return chosenRow((*this)["cboKind"]) == static_cast<int>(row) &&
               windowText((*this)["cboKind"]) == wideOf(kPdfKinds[row].name) &&
               windowText((*this)["lblKind"]) == wideOf(kPdfKinds[row].description);
    }
    // Once in a CI run the click on "閉じる" after the list was used did not end the
    // program: the window is brought to the front and clicked again, a few times at most.
    void close() {
        std::optional<DWORD> code;
        for (int attempt = 0; attempt < 3 && !code; ++attempt) {
            bringToFront(window);
            click((*this)["Command2"]);
            code = program.waitForExit(std::chrono::seconds(15));
        }
        ASSERT_TRUE(code);
        EXPECT_EQ(*code, 0u);
    }
};

// The open list of the program's combo box: a top-level window of its own.
HWND openList(DWORD processId) {
    HWND found = nullptr;
    eventually([&] {
        const auto lists = topLevelWindows(processId, L"ComboLBox");
        found = lists.empty() ? nullptr : lists.front();
        return found != nullptr;
    });
    return found;
}

// The user opens the list with the mouse and clicks the item in it.
void chooseWithTheMouse(const KindSession& session, std::size_t row) {
    click(session["cboKind"]);
    HWND list = openList(session.program.id());
    ASSERT_TRUE(list) << "the list did not open";
    RECT item{};
    ASSERT_NE(SendMessageW(list, LB_GETITEMRECT, row, reinterpret_cast<LPARAM>(&item)), LB_ERR);
    RECT inside;
    GetClientRect(list, &inside);
    EXPECT_LE(item.bottom, inside.bottom) << "every item shows without scrolling";
    POINT centre{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    ClientToScreen(list, &centre);
    moveMouseTo(centre);
    INPUT input[2]{};
    input[0].type = input[1].type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, input, sizeof(INPUT));
}

class KindChoice : public testing::TestWithParam<std::size_t> {};

TEST_P(KindChoice, ChosenWithTheMouseIsStoredAndReadBackByTheNextStart) {
    const std::size_t row = GetParam();
    Sandbox sandbox(L"ui-kind-" + std::to_wstring(row));
    // An unknown value shows 標準.
    ASSERT_TRUE(writeFile(sandbox.settingsFile(), "[PDFOUT]\r\nPath=Default\r\nKind=Archive\r\n"));
    {
        KindSession session(sandbox);
        ASSERT_TRUE(session.window);
        EXPECT_TRUE(eventually([&] { return session.shows(0); }));
        chooseWithTheMouse(session, row);
        EXPECT_TRUE(eventually([&] { return session.shows(row); })) << windowText(session["lblKind"]);
        click(session["Command1"]);
        EXPECT_TRUE(eventually([&] {
            return storedValue(sandbox, L"PDFOUT", L"Kind") == wideOf(kPdfKinds[row].iniValue);
        })) << storedValue(sandbox, L"PDFOUT", L"Kind");
        EXPECT_EQ(storedValue(sandbox, L"PDFOUT", L"Path"), L"Default");
        EXPECT_EQ(storedValue(sandbox, L"Command", L"PSKill"), L"No");
        session.close();
    }
    KindSession again(sandbox);
    ASSERT_TRUE(again.window);
    EXPECT_TRUE(eventually([&] { return again.shows(row); })) << chosenRow(again["cboKind"]);
    again.close();
}

INSTANTIATE_TEST_SUITE_P(Kinds, KindChoice, testing::Range<std::size_t>(0, kPdfKinds.size()));

// Shift+Tab from "設 定" reaches the list, the last of the tab order; the arrow keys
// change it, the description following; Tab goes on round to "設 定".
TEST(SettingsKind, TheListIsLastInTheTabOrderAndTheArrowKeysChangeIt) {
    Sandbox sandbox(L"ui-kind-keys");
    KindSession session(sandbox);
    ASSERT_TRUE(session.window);
    bringToFront(session.window);
    const DWORD thread = session.program.threadId();
    auto focusIs = [&](std::string_view name) { return eventually([&] { return focusOf(thread) == session[name]; }); };
    ASSERT_TRUE(focusIs("Command1"));
    pressKey(VK_TAB);
    ASSERT_TRUE(focusIs("Command2"));
    for (const char* next : {"optOutPathDefault", "Command3", "chkClipBoard", "chkOpen", "chkPDFOpen", "chkPSKill",
                             "cboKind"}) {
        pressKey(VK_TAB);
        EXPECT_TRUE(focusIs(next)) << "Tab to " << next;
    }
    for (std::size_t row = 1; row < kPdfKinds.size(); ++row) {
        pressKey(VK_DOWN);
        EXPECT_TRUE(eventually([&] { return session.shows(row); })) << "Down to " << row;
    }
    pressKey(VK_UP);
    EXPECT_TRUE(eventually([&] { return session.shows(kPdfKinds.size() - 2); }));
    pressKey(VK_TAB);
    EXPECT_TRUE(focusIs("Command1"));
    pressKey(VK_SPACE);
    EXPECT_TRUE(eventually([&] { return storedValue(sandbox, L"PDFOUT", L"Kind") == L"Prepress"; }))
        << storedValue(sandbox, L"PDFOUT", L"Kind");
    session.close();
}

// Measured in the font the program draws them with, at the screen's dpi: every name
// fits the closed list beside its arrow, the open list holds all six, and every
// description fits its line.
TEST(SettingsKind, EveryNameAndDescriptionShowsWhole) {
    Sandbox sandbox(L"ui-kind-fit");
    KindSession session(sandbox);
    ASSERT_TRUE(session.window);
    const HWND list = session["cboKind"];
    const HWND description = session["lblKind"];
    const orvane::win32::FontPair fonts = orvane::win32::makeFonts(nullptr, systemDpi());
    const HDC screen = GetDC(nullptr);
    const HGDIOBJ previous = SelectObject(screen, fonts.plain.get());
    auto extent = [&](std::string_view text) {
        const std::wstring wideText = wideOf(text);
        SIZE size{};
        GetTextExtentPoint32W(screen, wideText.c_str(), static_cast<int>(wideText.size()), &size);
        return size;
    };
    const RECT closed = rectInParent(list);
    const RECT line = rectInParent(description);
    const int room = (closed.right - closed.left) - GetSystemMetrics(SM_CXVSCROLL) - 4 * GetSystemMetrics(SM_CXEDGE);
    for (const orvane::PdfKindInfo& kind : kPdfKinds) {
        EXPECT_LE(extent(kind.name).cx, room) << kind.iniValue;
        EXPECT_LE(extent(kind.name).cy, closed.bottom - closed.top) << kind.iniValue;
        EXPECT_LE(extent(kind.description).cx, line.right - line.left) << kind.iniValue;
        EXPECT_LE(extent(kind.description).cy, line.bottom - line.top) << kind.iniValue;
    }
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);

    // The whole of the closed list lies inside the frame, above the bottom row.
    const RECT frame = rectInParent(session["fraKind"]);
    EXPECT_LE(closed.bottom, frame.bottom);
    EXPECT_LE(line.bottom, frame.bottom);

    click(list);
    HWND open = openList(session.program.id());
    ASSERT_TRUE(open) << "the list did not open";
    EXPECT_EQ(SendMessageW(open, LB_GETCOUNT, 0, 0), static_cast<LRESULT>(kPdfKinds.size()));
    RECT last{};
    SendMessageW(open, LB_GETITEMRECT, kPdfKinds.size() - 1, reinterpret_cast<LPARAM>(&last));
    RECT inside;
    GetClientRect(open, &inside);
    EXPECT_LE(last.bottom, inside.bottom) << "the open list shows all six names";
    EXPECT_EQ(SendMessageW(open, LB_GETTOPINDEX, 0, 0), 0);
    pressKey(VK_ESCAPE);
    EXPECT_TRUE(eventually([&] { return !IsWindowVisible(open); }));
    session.close();
}

}  // namespace
