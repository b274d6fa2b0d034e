// The version window of orvane.exe driven from outside: its layout and place, its
// keys, and its links underlined and opened as the pointer and the buttons ask.
#include "ui_support.h"

namespace {

using namespace driver;
using namespace ui;

// --- the version window

TEST(VersionWindow, ShowsTheLayoutAtItsPlaceOutsideTheTaskbar) {
    SettingsSession session(L"ui-about-layout");
    ASSERT_TRUE(session.window);
    HWND about = session.openAbout();
    ASSERT_TRUE(about);
    HWND close = control(about, orvane::kfrmAboutLayout, "cmdClose");
    EXPECT_TRUE(eventually([&] { return focusOf(session.program.threadId()) == close; }));
    expectMatchesLayout(about, orvane::kfrmAboutLayout, close, {{"lblVersion", "ﾊﾞｰｼﾞｮﾝ 1.5.6"}});

    POINT origin{0, 0};
    ClientToScreen(about, &origin);
    EXPECT_EQ(origin.x, pixels(2340));
    EXPECT_EQ(origin.y, pixels(1935));
    HWND owner = GetWindow(about, GW_OWNER);
    EXPECT_TRUE(owner && !IsWindowVisible(owner)) << "owned by a hidden window, so not in the taskbar";
    EXPECT_NE(owner, session.window) << "not owned by the settings window";

    // A second press brings the same window forward instead of opening another.
    bringToFront(session.window);
    click(session["Command3"]);
    EXPECT_TRUE(eventually([&] { return GetForegroundWindow() == about; })) << "not brought forward";
    EXPECT_EQ(topLevelWindows(session.program.id(), kWindowClass.c_str()).size(), 2u);
    EXPECT_TRUE(IsWindow(about));
}

class VersionWindowKey : public testing::TestWithParam<WORD> {};

TEST_P(VersionWindowKey, ClosesIt) {
    SettingsSession session(L"ui-about-key-" + std::to_wstring(GetParam()));
    ASSERT_TRUE(session.window);
    HWND about = session.openAbout();
    ASSERT_TRUE(about);
    bringToFront(about);
    pressKey(GetParam());
    EXPECT_TRUE(eventually([&] { return !IsWindow(about); }));
    EXPECT_TRUE(IsWindowVisible(session.window));
}

INSTANTIATE_TEST_SUITE_P(EnterAndEsc, VersionWindowKey, testing::Values(WORD{VK_RETURN}, WORD{VK_ESCAPE}),
                         [](const auto& row) { return row.param == VK_RETURN ? "Enter" : "Esc"; });

TEST(VersionWindow, HoverUnderlinesOneLinkAtATime) {
    SettingsSession session(L"ui-about-hover");
    ASSERT_TRUE(session.window);
    HWND about = session.openAbout();
    ASSERT_TRUE(about);
    auto at = [&](std::string_view name) { return control(about, orvane::kfrmAboutLayout, name); };
    const COLORREF blue = RGB(0, 0, 255);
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
    moveMouseOver(at("cmdClose"));
    EXPECT_TRUE(underlines(false, true));
    RECT client;
    GetClientRect(about, &client);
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
    std::string mail = inQuotes(std::string("mailto:").append(utf8(windowText(at("lblEmailAddress")))));
    std::string web = inQuotes(utf8(windowText(at("lblWebAddress"))));

    click(at("lblEmailAddress"));
    click(at("lblWebAddress"), MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
    click(at("lblWebAddress"), MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP);
    click(at("lblEmailTitle"));  // not a link

    EXPECT_TRUE(eventually([&] { return session.sandbox.openRequests().size() >= 3; }));
    // The pointer handled over a link after the last click: that click has been
    // handled too, and whatever it opened has been recorded once the openers are done.
    moveMouseOver(at("lblEmailAddress"));
    EXPECT_TRUE(eventually([&] { return showsUnderline(at("lblEmailAddress"), RGB(0, 0, 255)); }));
    ASSERT_TRUE(openRecordersFinished());
    // Each request starts its own handler process, so they may be written in any order.
    std::vector<std::string> requests = session.sandbox.openRequests();
    std::sort(requests.begin(), requests.end());
    EXPECT_EQ(requests, (std::vector<std::string>{web, web, mail}));
    EXPECT_TRUE(IsWindowVisible(about)) << "the window stays open";
    EXPECT_TRUE(topLevelWindows(session.program.id(), L"#32768").empty()) << "no context menu";
}

}  // namespace
