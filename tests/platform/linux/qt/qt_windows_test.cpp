// The settings window and the version window as Qt renders them, under Xvfb, driven
// the way a user drives them: mouse clicks, pointer moves, keys, the real folder
// dialog and message box, a real Setting.ini on disk, and links handed to a stand-in
// xdg-open that records what it was asked to open.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "build_settings.h"
#include "filename/clsNewFileManage.h"
#include "folder/modFolder.h"
#include "platform/linux/linux_platform.h"
#include "settings/run_settings.h"
#include "windows/forms.h"
#include "windows/frmAbout_layout.h"
#include "windows/frmOrvane_layout.h"
#include "test_files.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

LinuxPlatform* gPlatform = nullptr;
fs::path gOpenLog;  // where the stand-in xdg-open appends what it was given

using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

QWidget* visibleWindow(const char* name, int* count = nullptr) {
    QWidget* found = nullptr;
    int n = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String(name) && widget->isVisible()) {
            found = widget;
            ++n;
        }
    }
    if (count) *count = n;
    return found;
}

template <class T = QWidget>
T* control(QWidget* window, std::string_view name) {
    return window->findChild<T*>(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
}

int px(int twips) { return qRound(twips / 15.0); }  // the tests run at 96 dpi

// Answers every modal window that opens while the code under test runs its own loop.
class ModalAnswerer {
public:
    explicit ModalAnswerer(std::function<void(QWidget*)> answer) : answer_(std::move(answer)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || modal == last_) return;
            last_ = modal;
            ++answered_;
            answer_(modal);
        });
        poll_.start(20);
    }
    int answered() const { return answered_; }

private:
    std::function<void(QWidget*)> answer_;
    QTimer poll_;
    QPointer<QWidget> last_;
    int answered_ = 0;
};

// What the run builds for a start without a file: the run settings, IniFile naming
// Setting.ini in a folder of the test's own, and the two windows.
class QtWindows : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::primaryScreen()->logicalDotsPerInch(), 96.0);
        iniPath = folder.path() / "Setting.ini";
        IniFile.FileName(iniPath.string());
        fs::remove(gOpenLog);
    }

    QWidget* openSettings() {
        forms = std::make_unique<Forms>(*gPlatform, settings, IniFile, chooser);
        EXPECT_TRUE(forms->showSettings().ok());
        QWidget* window = visibleWindow("frmOrvane");
        EXPECT_NE(window, nullptr);
        if (window) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        }
        return window;
    }

    QWidget* openAbout(QWidget* settingsWindow) {
        QTest::mouseClick(control(settingsWindow, "Command3"), Qt::LeftButton);
        QWidget* about = visibleWindow("frmAbout");
        EXPECT_NE(about, nullptr);
        if (about) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(about));
        }
        return about;
    }

    TempFolder folder;
    fs::path iniPath;
    RunSettings settings{.OutPath = "Default", .CmdCopy = "No", .CmdOpen = "No", .CmdPDFOpen = "No", .CmdPSKill = "No"};
    clsNewFileManage IniFile{*gPlatform};
    modFolder chooser{*gPlatform};
    std::unique_ptr<Forms> forms;
};

// --- what the windows look like

struct LayoutCase {
    const WindowLayout* layout;
    friend std::ostream& operator<<(std::ostream& out, const LayoutCase& c) { return out << c.layout->name; }
};

class QtWindowLayout : public QtWindows, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(QtWindowLayout, PlacesEveryControlByTheTableAndShowsEveryCaptionWhole) {
    const WindowLayout& layout = *GetParam().layout;
    settings.OutPath = "/srv/pdf";  // every control enabled
    QWidget* settingsWindow = openSettings();
    ASSERT_NE(settingsWindow, nullptr);
    QWidget* window = layout.name == "frmAbout" ? openAbout(settingsWindow) : settingsWindow;
    ASSERT_NE(window, nullptr);

    const QSize client(px(layout.clientWidth), px(layout.clientHeight));
    EXPECT_EQ(window->size(), client);
    EXPECT_EQ(window->minimumSize(), client);
    EXPECT_EQ(window->maximumSize(), client);
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(window->windowIcon().availableSizes().contains(QSize(32, 32)));
    if (layout.fixedPosition) {
        EXPECT_EQ(window->geometry().topLeft(), QPoint(px(layout.fixedPosition->left), px(layout.fixedPosition->top)));
    }

    for (const ControlLayout& c : layout.controls) {
        SCOPED_TRACE(std::string(c.name));
        QWidget* widget = control(window, c.name);
        ASSERT_NE(widget, nullptr);
        const QWidget* container = c.container.empty() ? window : control(window, c.container);
        EXPECT_EQ(widget->parentWidget(), container);
        const QRect table(px(c.rect.left), px(c.rect.top), px(c.rect.width), px(c.rect.height));
        const QRect actual = widget->geometry();
        if (c.autoSize) {
            // Sized to its text, anchored at its left edge or, centred, at its centre.
            EXPECT_EQ(actual.size(), widget->sizeHint());
            EXPECT_EQ(actual.top(), table.top());
            if (c.align == TextAlign::Centre) {
                EXPECT_LE(std::abs(actual.center().x() - table.center().x()), 1);
            } else {
                EXPECT_EQ(actual.left(), table.left());
            }
        } else {
            EXPECT_EQ(actual, table);
        }
        EXPECT_TRUE(container->rect().contains(actual)) << "cut off by its container";

        // The whole caption fits in the control.
        const QFontMetrics metrics(widget->font());
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
            EXPECT_LE(metrics.horizontalAdvance(button->text()) + margin, actual.width());
            EXPECT_LE(metrics.height(), actual.height());
        } else if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget)) {
            EXPECT_LE(widget->sizeHint().width(), actual.width());
            EXPECT_LE(metrics.height(), actual.height());
        } else if (auto* frame = qobject_cast<QGroupBox*>(widget)) {
            EXPECT_LE(metrics.horizontalAdvance(frame->title()), actual.width());
        }

        if (c.font) {
            const QFontInfo font(widget->font());
            EXPECT_TRUE(font.family() == "ＭＳ Ｐゴシック" || font.family() == "IPAPGothic") << font.family().toStdString();
            EXPECT_TRUE(font.bold());
            EXPECT_DOUBLE_EQ(widget->font().pointSizeF(), 9.75);
        }
        // Every control can show Japanese text without falling back to another face.
        EXPECT_TRUE(QFontMetrics(widget->font()).inFont(QChar(0x8a2d)));  // 設
        if (c.textColour) {
            const QColor colour = widget->palette().color(QPalette::WindowText);
            EXPECT_EQ(colour, QColor(c.textColour->red, c.textColour->green, c.textColour->blue));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, QtWindowLayout,
                         ::testing::Values(LayoutCase{&kfrmOrvaneLayout}, LayoutCase{&kfrmAboutLayout}));

// The window states as the window manager reads them from the X server.
std::string netWmState(QWidget* window) {
    QProcess xprop;
    xprop.start("xprop", {"-id", QString::number(window->winId()), "_NET_WM_STATE"});
    xprop.waitForFinished();
    return xprop.readAllStandardOutput().toStdString();
}

TEST_F(QtWindows, OnlyTheSettingsWindowIsInTheTaskbar) {
    QWidget* settingsWindow = openSettings();
    ASSERT_NE(settingsWindow, nullptr);
    QWidget* about = openAbout(settingsWindow);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(netWmState(settingsWindow).find("SKIP_TASKBAR"), std::string::npos);
    EXPECT_NE(netWmState(about).find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos);
    // Without an owner: not a transient of the settings window.
    ASSERT_NE(about->windowHandle(), nullptr);
    EXPECT_EQ(about->windowHandle()->transientParent(), nullptr);
    EXPECT_FALSE(about->isModal());
}

TEST_F(QtWindows, FocusStartsOnTheSettingsButtonAndTabFollowsTheTable) {
    settings.OutPath = "/srv/pdf";  // the folder controls enabled, so Tab reaches them
    QWidget* window = openSettings();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // The option group is one tab stop, on its selected button, where the table
    // places the group; the arrow keys move inside it.
    const char* order[] = {"Command1", "Command2",     "optOutPath", "cmdOutPath", "txtOutPath", "Command3",
                           "chkClipBoard", "chkOpen", "chkPDFOpen", "chkPSKill",  "Command1"};
    for (const char* name : order) {
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), name);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
}

// --- storing the settings

TEST_F(QtWindows, ClicksAndSavingWriteTheFiveKeysKeepingTheRestOfTheFile) {
    writeFile(iniPath, "; notes of my own\r\n[Other]\r\nKeep=this\r\n\r\n[pdfout]\r\npath = Select\r\n");
    settings.OutPath = "Select";
    QWidget* window = openSettings();
    ASSERT_NE(window, nullptr);

    QTest::mouseClick(control(window, "optOutPath"), Qt::LeftButton);
    auto* folderBox = control<QLineEdit>(window, "txtOutPath");
    EXPECT_TRUE(folderBox->isEnabled());
    // "C:\" names nothing on Linux: the box offers the user's home folder.
    EXPECT_EQ(folderBox->text().toStdString(), std::getenv("HOME"));
    folderBox->selectAll();
    QTest::keyClicks(folderBox, "/srv/my pdf");
    QTest::mouseClick(control(window, "chkClipBoard"), Qt::LeftButton);
    QTest::mouseClick(control(window, "chkPSKill"), Qt::LeftButton);
    QTest::mouseClick(control(window, "chkPSKill"), Qt::LeftButton);
    QTest::mouseClick(control(window, "chkPDFOpen"), Qt::LeftButton);
    QTest::mouseClick(control(window, "Command1"), Qt::LeftButton);

    EXPECT_EQ(readFile(iniPath),
              "; notes of my own\r\n[Other]\r\nKeep=this\r\n\r\n[pdfout]\r\npath =/srv/my pdf\r\n"
              "[Command]\r\nCopy=Yes\r\nOpen=No\r\nPDFOpen=Yes\r\nPSKill=No\r\n");

    // Back to the default mode: the typed folder stays, greyed, and is not stored.
    QTest::mouseClick(control(window, "optOutPathDefault"), Qt::LeftButton);
    EXPECT_FALSE(folderBox->isEnabled());
    EXPECT_FALSE(control(window, "cmdOutPath")->isEnabled());
    QTest::mouseClick(control(window, "Command1"), Qt::LeftButton);
    EXPECT_EQ(readFile(iniPath),
              "; notes of my own\r\n[Other]\r\nKeep=this\r\n\r\n[pdfout]\r\npath =Default\r\n"
              "[Command]\r\nCopy=Yes\r\nOpen=No\r\nPDFOpen=Yes\r\nPSKill=No\r\n");
    EXPECT_EQ(folderBox->text().toStdString(), "/srv/my pdf");
    EXPECT_TRUE(window->isVisible());
}

TEST_F(QtWindows, SavingTwiceGivesTheSameFileWithTheTypedFolderOnce) {
    const std::string keys = "[Command]\nCopy=No\nOpen=No\nPDFOpen=No\nPSKill=No\n";
    writeFile(iniPath, "[PDFOUT]\nPath=Default\n" + keys);
    QWidget* window = openSettings();
    ASSERT_NE(window, nullptr);

    QTest::mouseClick(control(window, "optOutPath"), Qt::LeftButton);
    auto* folderBox = control<QLineEdit>(window, "txtOutPath");
    folderBox->selectAll();
    QTest::keyClicks(folderBox, " /x y ");
    for (int save = 1; save <= 2; ++save) {
        QTest::mouseClick(control(window, "Command1"), Qt::LeftButton);
        EXPECT_EQ(readFile(iniPath), "[PDFOUT]\nPath= /x y \n" + keys) << "save " << save;
    }
    QTest::mouseClick(control(window, "optOutPathDefault"), Qt::LeftButton);
    QTest::mouseClick(control(window, "Command1"), Qt::LeftButton);
    EXPECT_EQ(readFile(iniPath), "[PDFOUT]\nPath=Default\n" + keys);
}

// What the process writes on its standard error while `action` runs.
std::string printedOnStderr(const std::function<void()>& action) {
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    std::FILE* capture = std::tmpfile();
    ::dup2(::fileno(capture), STDERR_FILENO);
    action();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::string printed;
    std::rewind(capture);
    for (int ch; (ch = std::fgetc(capture)) != EOF;) printed += static_cast<char>(ch);
    std::fclose(capture);
    return printed;
}

TEST_F(QtWindows, AFolderThatCannotBeWrittenIsReportedOnce) {
    // Root writes into a read-only folder regardless; a folder in the way of the file
    // stops every user.
    if (::geteuid() == 0) {
        fs::create_directory(iniPath);
    } else {
        fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
    }
    QWidget* window = openSettings();
    ASSERT_NE(window, nullptr);

    std::string title;
    std::string text;
    QWidget* owner = nullptr;
    ModalAnswerer answerer([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        owner = box->parentWidget();
        title = box->windowTitle().toStdString();
        text = box->text().toStdString();
        box->button(QMessageBox::Ok)->click();
    });
    const std::string printed =
        printedOnStderr([&] { QTest::mouseClick(control(window, "Command1"), Qt::LeftButton); });

    EXPECT_EQ(answerer.answered(), 1);
    EXPECT_EQ(title, build::kApplicationTitle);
    EXPECT_NE(text.find(iniPath.string()), std::string::npos) << text;
    EXPECT_NE(text.find("設定を保存できませんでした"), std::string::npos) << text;
    // Whoever started the program from a terminal learns why, once.
    EXPECT_TRUE(printed.starts_with("orvane: ")) << printed;
    EXPECT_NE(printed.find(iniPath.string()), std::string::npos) << printed;
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    EXPECT_EQ(owner, window) << "the box belongs to the settings window";
    EXPECT_TRUE(window->isVisible());
}

// --- the folder chooser

TEST_F(QtWindows, FolderChooserStartsAtTheTypedFolderAndItsAnswerReplacesIt) {
    const fs::path start = folder.path() / "start";
    const fs::path chosen = folder.path() / "chosen folder";
    fs::create_directories(start);
    fs::create_directories(chosen);
    settings.OutPath = start.string();
    QWidget* window = openSettings();
    ASSERT_NE(window, nullptr);

    struct Answer {
        bool accept;
        std::string expected;
    };
    for (const Answer& answer : {Answer{true, chosen.string()}, Answer{false, ""}}) {
        std::string title;
        std::string openedAt;
        QWidget* owner = nullptr;
        ModalAnswerer answerer([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            title = dialog->windowTitle().toStdString();
            openedAt = dialog->directory().absolutePath().toStdString();
            owner = dialog->parentWidget();
            if (answer.accept) {
                dialog->setDirectory(QString::fromStdString(chosen.string()));
                static_cast<QDialog*>(dialog)->accept();  // the dialog's own "Choose"
            } else {
                dialog->reject();
            }
        });
        const std::string before = control<QLineEdit>(window, "txtOutPath")->text().toStdString();
        QTest::mouseClick(control(window, "cmdOutPath"), Qt::LeftButton);
        EXPECT_EQ(answerer.answered(), 1);
        EXPECT_EQ(title, kChooseOutputFolderTitle);
        EXPECT_EQ(owner, window);
        if (fs::is_directory(before)) {
            EXPECT_EQ(openedAt, before);
        }
        EXPECT_EQ(control<QLineEdit>(window, "txtOutPath")->text().toStdString(), answer.expected);
    }
}

// --- the version window

TEST_F(QtWindows, VersionButtonTwiceShowsOneWindowInFront) {
    QWidget* window = openSettings();
    ASSERT_NE(window, nullptr);
    QWidget* about = openAbout(window);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->windowTitle().toStdString(), std::string(build::kApplicationTitle) + "のﾊﾞｰｼﾞｮﾝ情報");
    EXPECT_EQ(control<QLabel>(about, "lblVersion")->text().toStdString(), "ﾊﾞｰｼﾞｮﾝ 1.5.6");

    QApplication::setActiveWindow(window);
    QTest::mouseClick(control(window, "Command3"), Qt::LeftButton);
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

TEST_P(QtLinks, APressOpensTheLinkAtOnce) {
    const LinkCase& c = GetParam();
    QWidget* about = openAbout(openSettings());
    ASSERT_NE(about, nullptr);
    QTest::mousePress(control(about, c.label), c.button, c.modifiers);
    // The opener runs detached; its record appears whole, moved into place.
    EXPECT_TRUE(QTest::qWaitFor([] { return fs::exists(gOpenLog); }, 10000));
    EXPECT_EQ(readFile(gOpenLog), std::string(c.opened) + "\n");
    EXPECT_TRUE(about->isVisible());
    QTest::mouseRelease(control(about, c.label), c.button, c.modifiers);
}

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
    PointerMoves() { qApp->installEventFilter(this); }
    ~PointerMoves() override { qApp->removeEventFilter(this); }
    bool waitUntilAt(QPoint global) {
        return QTest::qWaitFor([&] { return last_ == global; }, 5000);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseMove)
            last_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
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
    const auto centreOf = [about](std::string_view name) {
        QWidget* widget = control(about, name);
        return widget->mapTo(about, widget->rect().center());
    };
    const QPoint background(about->width() - 4, about->height() - 4);
    ASSERT_EQ(about->childAt(background), nullptr);

    struct Step {
        QPoint at;
        bool email;
        bool web;
    };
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
        EXPECT_TRUE(moves.waitUntilAt(about->mapToGlobal(step.at))) << step.at.x() << "," << step.at.y();
        EXPECT_EQ(email->font().underline(), step.email) << step.at.x() << "," << step.at.y();
        EXPECT_EQ(web->font().underline(), step.web) << step.at.x() << "," << step.at.y();
    }
}

TEST_F(QtWindows, EnterAndEscCloseTheVersionWindow) {
    QWidget* settingsWindow = openSettings();
    ASSERT_NE(settingsWindow, nullptr);
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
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
    QTimer::singleShot(0, [settingsWindow] { settingsWindow->close(); });  // what the close box sends
    QTimer::singleShot(300, [&] {
        runningWithVersionWindowOnly = visibleWindow("frmOrvane") == nullptr && about && about->isVisible();
        if (about) QTest::keyClick(about, Qt::Key_Escape);
    });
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
    forms = std::make_unique<Forms>(*gPlatform, settings, IniFile, chooser);
    auto handle = forms->settingsHandle();
    ASSERT_TRUE(handle.ok());
    QWidget* widget = QWidget::find(static_cast<WId>(*handle));
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->objectName(), "frmOrvane");
    EXPECT_FALSE(widget->isVisible());
    EXPECT_TRUE(forms->closeSettings().ok());
}

}  // namespace
}  // namespace orvane

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    namespace fs = std::filesystem;

    // Qt looks for xdg-open once and keeps what it found: the stand-in goes first on
    // PATH before anything opens a link.
    const orvane::TempFolder bin("orvane-windows");
    orvane::gOpenLog = bin.path() / "opened.log";
    const fs::path opener = bin.path() / "xdg-open";
    orvane::writeFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + orvane::gOpenLog.string() + ".part'\nmv '" +
                                  orvane::gOpenLog.string() + ".part' '" + orvane::gOpenLog.string() + "'\n");
    fs::permissions(opener, fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    ::setenv("PATH", (bin.path().string() + ":" + (path ? path : "")).c_str(), 1);

    char name[] = "qt_windows_test";
    char* qtArgv[] = {name, nullptr};
    orvane::LinuxPlatform platform(1, qtArgv);
    if (!platform.startGui()) {
        std::fprintf(stderr, "qt_windows_test needs an X display (run it under xvfb-run)\n");
        return 1;
    }
    orvane::gPlatform = &platform;
    return RUN_ALL_TESTS();
}
