// The version window as Qt renders it, and how the program ends with its windows:
// a second press, links opened and underlined as the pointer moves, Enter and Esc,
// the close box and the close button.

#include "qt_windows_support.h"

namespace orvane {
namespace {

using namespace qtwindows;
namespace fs = std::filesystem;

// --- the version window

TEST_F(QtWindows, VersionButtonTwiceShowsOneWindowInFront) {
    QWidget* window = openSettings();
    ASSERT_NE(window, nullptr);
    QWidget* about = openAbout(window);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->windowTitle().toStdString(), std::string(build::kApplicationTitle) + "のﾊﾞｰｼﾞｮﾝ情報");
    EXPECT_EQ(control<QLabel>(about, "lblVersion")->text().toStdString(), "ﾊﾞｰｼﾞｮﾝ 1.5.6");

    // The settings window is made active again before the second press, so the checks below show
    // that the press itself brings the one version window to the front.
    QApplication::setActiveWindow(window);
    QTest::mouseClick(control(window, "Command3"), Qt::LeftButton);
    // visibleWindow counts every visible top-level window named frmAbout; a count of 1 means the
    // second press reused the open window rather than making another.
    int count = 0;
    EXPECT_EQ(visibleWindow("frmAbout", &count), about);
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(QTest::qWaitForWindowActive(about));
}

struct LinkCase {
    const char* label;
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
    const char* opened;
};

class QtLinks : public QtWindows, public ::testing::WithParamInterface<LinkCase> {};

// The link has to open on the press alone: the record is checked while the button is still held
// down, and the release comes only afterwards.
TEST_P(QtLinks, APressOpensTheLinkAtOnce) {
    const LinkCase& c = GetParam();
    QWidget* about = openAbout(openSettings());
    ASSERT_NE(about, nullptr);
    QTest::mousePress(control(about, c.label), c.button, c.modifiers);
    // The opener runs detached; its record appears whole, moved into place.
    EXPECT_TRUE(QTest::qWaitFor([] { return fs::exists(gOpenLog); }, 10000));
    // Exactly one line in the record means the opener was started once, with the link's target.
    EXPECT_EQ(readFile(gOpenLog), std::string(c.opened) + "\n");
    EXPECT_TRUE(about->isVisible());
    QTest::mouseRelease(control(about, c.label), c.button, c.modifiers);
}

// The cases cover the left, right and middle buttons, the last with Shift and Control held; each
// one still opens its link.
INSTANTIATE_TEST_SUITE_P(
    Buttons, QtLinks,
    ::testing::Values(LinkCase{"lblEmailAddress", Qt::LeftButton, Qt::NoModifier, "mailto:orvane@example.org"},
                      LinkCase{"lblWebAddress", Qt::RightButton, Qt::NoModifier, "https://example.org/orvane/"},
                      LinkCase{"lblWebAddress", Qt::MiddleButton, Qt::ShiftModifier | Qt::ControlModifier,
                               "https://example.org/orvane/"}));

// Where the last pointer move the application handled took the pointer: the sign
// that a move made on the X server has reached the windows.
class PointerMoves : public QObject {
public:
    // A filter on the application sees every event delivered to any of its objects, so a move over
    // any widget of the window is recorded; the destructor removes it again.
    PointerMoves() { qApp->installEventFilter(this); }
    ~PointerMoves() override { qApp->removeEventFilter(this); }
    bool waitUntilAt(QPoint global) {
        // Polls for up to 5000 ms while Qt processes events, and returns false if no move to that
        // global point was ever handled.
        return QTest::qWaitFor([&] { return last_ == global; }, 5000);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseMove)
            last_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        // Returning false lets every event go on to its widget, so the window still reacts to the
        // move by changing its underlines.
        return false;
    }

private:
    QPoint last_{-1, -1};
};

TEST_F(QtWindows, PointerOverALinkUnderlinesItUntilTheBackgroundOrTheOtherLink) {
    QWidget* about = openAbout(openSettings());
    ASSERT_NE(about, nullptr);
    auto* email = control<QLabel>(about, "lblEmailAddress");
    auto* web = control<QLabel>(about, "lblWebAddress");
    // The centres are in the version window's own coordinates, which is what QTest::mouseMove
    // takes for it.
    const auto centreOf = [about](std::string_view name) {
        QWidget* widget = control(about, name);
        return widget->mapTo(about, widget->rect().center());
    };
    // Four pixels in from the bottom-right corner; the assertion makes sure no child widget is
    // there, so this step lands on the bare background.
    const QPoint background(about->width() - 4, about->height() - 4);
    ASSERT_EQ(about->childAt(background), nullptr);

    struct Step {
        QPoint at;
        bool email;
        bool web;
    };
    // Each step gives where the pointer goes and which link should be underlined afterwards: an
    // underline stays on while the pointer crosses other controls, and changes only on the other
    // link or the background.
    const Step steps[] = {
        {centreOf("lblEmailAddress"), true, false},
        {centreOf("lblEmailTitle"), true, false},   // the title keeps it
        {centreOf("cmdClose"), true, false},        // so does the button
        {centreOf("lblWebAddress"), false, true},   // straight onto the other link
        {centreOf("lblProgrammer"), false, true},
        {background, false, false},
    };
    // The pointer moves on the X server; the window hears of it later.
    PointerMoves moves;
    for (const Step& step : steps) {
        QTest::mouseMove(about, step.at);
        // The filter records global positions, hence mapToGlobal; the underlines are only checked
        // once the move has arrived.
        EXPECT_TRUE(moves.waitUntilAt(about->mapToGlobal(step.at))) << step.at.x() << "," << step.at.y();
        EXPECT_EQ(email->font().underline(), step.email) << step.at.x() << "," << step.at.y();
        EXPECT_EQ(web->font().underline(), step.web) << step.at.x() << "," << step.at.y();
    }
}

TEST_F(QtWindows, EnterAndEscCloseTheVersionWindow) {
    QWidget* settingsWindow = openSettings();
    ASSERT_NE(settingsWindow, nullptr);
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        // The QPointer turns null if closing deletes the window, so a window that is deleted and
        // one that is only hidden both count as closed.
        QPointer<QWidget> about = openAbout(settingsWindow);
        ASSERT_TRUE(about);
        ASSERT_TRUE(QTest::qWaitForWindowActive(about));
        QTest::keyClick(about, key);
        EXPECT_TRUE(!about || !about->isVisible()) << key;
        EXPECT_EQ(visibleWindow("frmAbout"), nullptr);
        EXPECT_TRUE(settingsWindow->isVisible());
    }
}

// --- how the program ends

TEST_F(QtWindows, CloseBoxOfTheSettingsWindowLeavesTheVersionWindowAndTheProgramRunning) {
    QWidget* settingsWindow = openSettings();
    ASSERT_NE(settingsWindow, nullptr);
    QPointer<QWidget> about = openAbout(settingsWindow);
    ASSERT_TRUE(about);

    bool runningWithVersionWindowOnly = false;
    // A zero-delay single shot runs only once runEventLoop has started, so the close happens
    // inside the program's own loop.
    QTimer::singleShot(0, [settingsWindow] { settingsWindow->close(); });  // what the close box sends
    // After 300 ms the test records whether only the version window is still up, then closes it
    // with Esc, which must let the loop end with 0.
    QTimer::singleShot(300, [&] {
        runningWithVersionWindowOnly = visibleWindow("frmOrvane") == nullptr && about && about->isVisible();
        if (about) QTest::keyClick(about, Qt::Key_Escape);
    });
    // After 10 s the loop is made to exit with 99, so the expectation of 0 fails instead of the
    // test hanging.
    QTimer::singleShot(10000, [] { QApplication::exit(99); });  // a loop that never ends fails the test
    EXPECT_EQ(gPlatform->runEventLoop(), 0);
    EXPECT_TRUE(runningWithVersionWindowOnly);
}

TEST_F(QtWindows, CloseButtonClosesBothWindowsAndEndsTheProgram) {
    QWidget* settingsWindow = openSettings();
    ASSERT_NE(settingsWindow, nullptr);
    ASSERT_NE(openAbout(settingsWindow), nullptr);
    QTimer::singleShot(0, [settingsWindow] { QTest::mouseClick(control(settingsWindow, "Command2"), Qt::LeftButton); });
    QTimer::singleShot(10000, [] { QApplication::exit(99); });
    EXPECT_EQ(gPlatform->runEventLoop(), 0);
    EXPECT_EQ(visibleWindow("frmOrvane"), nullptr);
    EXPECT_EQ(visibleWindow("frmAbout"), nullptr);
}

TEST_F(QtWindows, TheHiddenOwnerWindowHasAHandleAndIsNeverShown) {
    // The Forms object is made without showSettings, so its owner window exists but has never been
    // shown.
    forms = std::make_unique<Forms>(*gPlatform, settings, IniFile, chooser);
    auto handle = forms->settingsHandle();
    ASSERT_TRUE(handle.ok());
    // The handle is the native window id; QWidget::find maps it back to its widget.
    QWidget* widget = QWidget::find(static_cast<WId>(*handle));
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->objectName(), "frmOrvane");
    EXPECT_FALSE(widget->isVisible());
    EXPECT_TRUE(forms->closeSettings().ok());
}

}  // namespace
}  // namespace orvane
