// The version window over the fake platform: caption and version text, the hover
// rules of the two links, and opening them on any mouse button.

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "build_settings.h"
#include "filename/clsNewFileManage.h"
#include "folder/modFolder.h"
#include "platform/fake/fake_platform.h"
#include "settings/run_settings.h"
#include "windows/forms.h"
#include "windows/frmAbout.h"

namespace orvane {
namespace {

// A test name made of the case's label, in the characters GoogleTest allows.
template <class Case>
std::string LabelName(const ::testing::TestParamInfo<Case>& param) {
    // GoogleTest accepts only letters, digits and underscores in test names, so every other byte
    // becomes '_'. For example, "over mail" becomes "over_mail". The cast to unsigned char keeps
    // std::isalnum defined for bytes above 127; each byte of a multi-byte character becomes its
    // own '_'.
    std::string name = param.param.label;
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
}

// One VersionText input and the exact text expected for it.
struct VersionCase {
    int major, minor, revision;
    const char* text;
};

TEST(VersionText, WritesPlainDecimalNumbers) {
    // The cases cover zeros, a two-digit minor and a three-digit revision, so the numbers must be
    // written without padding or grouping.
    const VersionCase cases[] = {
        {1, 5, 6, "ﾊﾞｰｼﾞｮﾝ 1.5.6"},
        {1, 10, 0, "ﾊﾞｰｼﾞｮﾝ 1.10.0"},
        {0, 0, 0, "ﾊﾞｰｼﾞｮﾝ 0.0.0"},
        {12, 5, 123, "ﾊﾞｰｼﾞｮﾝ 12.5.123"},
    };
    for (const auto& c : cases) EXPECT_EQ(VersionText(c.major, c.minor, c.revision), c.text);
}

// The fixture sets the executable path and Setting.ini's name before any window opens. Members are
// built in declaration order, so the platform, settings, IniFile and folder all exist before
// Forms, which takes them.
class VersionWindow : public ::testing::Test {
protected:
    VersionWindow() {
        fake.executable = "C:\\Orvane\\Orvane.exe";
        IniFile.FileName("C:\\Orvane\\Setting.ini");
    }

    // The fixture shows the settings window only if it is not already there, then clicks Command3,
    // the version button, and returns the version window. A second call reuses the same settings
    // window.
    FakeWindow& open() {
        FakeWindow* settingsWindow = fake.window("frmOrvane");
        if (!settingsWindow) {
            EXPECT_TRUE(forms.showSettings().ok());
            settingsWindow = fake.window("frmOrvane");
        }
        settingsWindow->click("Command3");
        FakeWindow* window = fake.window("frmAbout");
        EXPECT_NE(window, nullptr);
        return *window;
    }

    FakePlatform fake;
    // All the flags are "No" and Unreadable is empty, so opening the window shows no message.
    RunSettings settings{.OutPath = "Default", .CmdCopy = "No", .CmdOpen = "No", .CmdPDFOpen = "No", .CmdPSKill = "No", .Unreadable = ""};
    clsNewFileManage IniFile{fake};
    modFolder folder{fake};
    Forms forms{fake, settings, IniFile, folder};
};

TEST_F(VersionWindow, LoadsCaptionAndVersionFromTheBuild) {
    FakeWindow& window = open();
    // The caption is the build's application title followed by a fixed suffix.
    EXPECT_EQ(window.text(""), std::string(build::kApplicationTitle) + "のﾊﾞｰｼﾞｮﾝ情報");
    EXPECT_EQ(window.text("lblVersion"),
              VersionText(build::kVersionMajor, build::kVersionMinor, build::kVersionRevision));
    EXPECT_TRUE(window.isVisible());
    // Neither link is underlined before the pointer moves.
    EXPECT_FALSE(window.isUnderlined("lblEmailAddress"));
    EXPECT_FALSE(window.isUnderlined("lblWebAddress"));
}

// One pointer path, and the underline state expected on each link at its end.
struct HoverCase {
    const char* label;
    // Controls are visited in this order; "" stands for the window background.
    std::vector<std::string> path;  // controls the pointer crosses, "" the background
    bool email;
    bool web;
    friend std::ostream& operator<<(std::ostream& out, const HoverCase& c) { return out << c.label; }
};

// Only the two address labels change the underline, and at most one link is underlined at a time.
// Titles, the other labels and the close button keep whichever link is underlined, and the
// background clears it.
const HoverCase kHovers[] = {
    {"nothing yet", {}, false, false},
    {"over mail", {"lblEmailAddress"}, true, false},
    {"over web", {"lblWebAddress"}, false, true},
    {"mail then its title keeps it", {"lblEmailAddress", "lblEmailTitle"}, true, false},
    {"web then other labels and the button keep it",
     {"lblWebAddress", "lblWebTitle", "lblProgrammer", "lblVersion", "cmdClose"}, false, true},
    {"mail straight onto web moves it", {"lblEmailAddress", "lblWebAddress"}, false, true},
    {"web straight onto mail moves it", {"lblWebAddress", "lblEmailAddress"}, true, false},
    {"background clears it", {"lblEmailAddress", "lblEmailTitle", ""}, false, false},
    {"background clears the web link", {"lblWebAddress", ""}, false, false},
};

class Hover : public VersionWindow, public ::testing::WithParamInterface<HoverCase> {};

TEST_P(Hover, UnderlinesAtMostOneLink) {
    const auto& c = GetParam();
    FakeWindow& window = open();
    // Only the state after the last move is checked, so the whole path decides the result.
    for (const auto& control : c.path) window.moveOver(control);
    EXPECT_EQ(window.isUnderlined("lblEmailAddress"), c.email);
    EXPECT_EQ(window.isUnderlined("lblWebAddress"), c.web);
}

INSTANTIATE_TEST_SUITE_P(Links, Hover, ::testing::ValuesIn(kHovers), LabelName<HoverCase>);

struct PressCase {
    const char* control;
    MouseButton button;
    // The enum is printed as a number so that a failing case names its button.
    friend std::ostream& operator<<(std::ostream& out, const PressCase& c) {
        return out << c.control << " button " << static_cast<int>(c.button);
    }
};

class Press : public VersionWindow, public ::testing::WithParamInterface<PressCase> {};

// Any button opens the link at once, owned by the version window, and the window stays open.
TEST_P(Press, OpensTheLinkOnTheSpotAndStaysOpen) {
    const auto& c = GetParam();
    FakeWindow& window = open();
    fake.clearCalls();
    window.press(c.control, c.button);

    const std::string text = window.text(c.control);
    // The email link opens as a mail address. For example, the text a@b opens "mailto:a@b", while
    // the web link opens its text as it is.
    const std::string expected = std::string(c.control) == "lblEmailAddress" ? "mailto:" + text : text;
    // Exactly one shellOpen call is expected; its arguments are the owner handle and the target.
    const std::vector<FakeCall> expectedCalls{{"shellOpen", {std::to_string(window.handle()), expected}}};
    EXPECT_EQ(fake.callsOf("shellOpen"), expectedCalls);
    EXPECT_TRUE(window.isOpen());
}

// Every button is tried on the web link, and all but Other on the email link.
INSTANTIATE_TEST_SUITE_P(
    Buttons, Press,
    ::testing::Values(PressCase{"lblEmailAddress", MouseButton::Left}, PressCase{"lblEmailAddress", MouseButton::Right},
                      PressCase{"lblEmailAddress", MouseButton::Middle}, PressCase{"lblWebAddress", MouseButton::Left},
                      PressCase{"lblWebAddress", MouseButton::Right}, PressCase{"lblWebAddress", MouseButton::Middle},
                      PressCase{"lblWebAddress", MouseButton::Other}));

// The target is read from the label when it is pressed, not when the window loads, so changed text
// is what opens.
TEST_F(VersionWindow, LinksOpenTheTextTheyShowAtTheMoment) {
    FakeWindow& window = open();
    window.setText("lblWebAddress", "https://example.net/changed");
    window.setText("lblEmailAddress", "someone@example.net");
    fake.clearCalls();
    window.press("lblWebAddress", MouseButton::Right);
    // Calls are recorded in press order, so opens[0] is the web link.
    window.press("lblEmailAddress", MouseButton::Left);
    const auto opens = fake.callsOf("shellOpen");
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_EQ(opens[0].arguments.at(1), "https://example.net/changed");
    EXPECT_EQ(opens[1].arguments.at(1), "mailto:someone@example.net");
}

TEST_F(VersionWindow, PressingElsewhereOpensNothing) {
    FakeWindow& window = open();
    fake.clearCalls();
    // "" presses the background. Titles and other labels are not links.
    for (const char* control : {"", "lblEmailTitle", "lblWebTitle", "lblProgrammer", "lblVersion"}) {
        window.press(control, MouseButton::Left);
    }
    EXPECT_TRUE(fake.callsOf("shellOpen").empty());
    EXPECT_TRUE(window.isOpen());
}

// Enter and Esc reach the window as a click on cmdClose, the default and cancel button.
TEST_F(VersionWindow, CloseButtonAndCloseBoxCloseIt) {
    FakeWindow& byButton = open();
    // By handle: the closed window's object may be gone and its memory reused.
    const WindowHandle closedByButton = byButton.handle();
    byButton.click("cmdClose");
    EXPECT_FALSE(byButton.isOpen());
    // Closing the version window leaves the settings window open.
    EXPECT_TRUE(fake.window("frmOrvane")->isOpen());

    FakeWindow& byBox = open();
    // open() reuses the settings window but creates a new version window, with a handle different
    // from the closed one.
    EXPECT_NE(byBox.handle(), closedByButton);
    byBox.closeBox();
    EXPECT_FALSE(byBox.isOpen());
    EXPECT_TRUE(fake.window("frmOrvane")->isOpen());
}

TEST_F(VersionWindow, AReopenedWindowStartsWithoutUnderline) {
    FakeWindow& first = open();
    first.moveOver("lblWebAddress");
    first.click("cmdClose");
    FakeWindow& second = open();
    // Underline state from the closed window does not carry over to a new one.
    EXPECT_FALSE(second.isUnderlined("lblWebAddress"));
}

}  // namespace
}  // namespace orvane
