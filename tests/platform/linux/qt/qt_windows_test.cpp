// The settings window as Qt renders it, under Xvfb, driven the way a user drives it:
// mouse clicks, keys, the real folder dialog and message box, a real Setting.ini on
// disk. This program's main also starts the platform for the version window's tests
// (qt_version_window_test.cpp), with a stand-in xdg-open that records what it was
// asked to open.

#include "qt_windows_support.h"

namespace orvane {
namespace {

using namespace qtwindows;
namespace fs = std::filesystem;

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
        } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
            // Room for the widest item beside the arrow.
            EXPECT_LE(list->sizeHint().width(), actual.width());
            EXPECT_LE(list->sizeHint().height(), actual.height());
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
                           "chkClipBoard", "chkOpen", "chkPDFOpen", "chkPSKill",  "cboKind",    "Command1"};
    for (const char* name : order) {
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), name);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
}

// --- storing the settings

TEST_F(QtWindows, ClicksAndSavingWriteTheSixKeysKeepingTheRestOfTheFile) {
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
              "; notes of my own\r\n[Other]\r\nKeep=this\r\n\r\n[pdfout]\r\npath =/srv/my pdf\r\nKind=Default\r\n"
              "[Command]\r\nCopy=Yes\r\nOpen=No\r\nPDFOpen=Yes\r\nPSKill=No\r\n");

    // Back to the default mode: the typed folder stays, greyed, and is not stored.
    QTest::mouseClick(control(window, "optOutPathDefault"), Qt::LeftButton);
    EXPECT_FALSE(folderBox->isEnabled());
    EXPECT_FALSE(control(window, "cmdOutPath")->isEnabled());
    QTest::mouseClick(control(window, "Command1"), Qt::LeftButton);
    EXPECT_EQ(readFile(iniPath),
              "; notes of my own\r\n[Other]\r\nKeep=this\r\n\r\n[pdfout]\r\npath =Default\r\nKind=Default\r\n"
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
        EXPECT_EQ(readFile(iniPath), "[PDFOUT]\nPath= /x y \nKind=Default\n" + keys) << "save " << save;
    }
    QTest::mouseClick(control(window, "optOutPathDefault"), Qt::LeftButton);
    QTest::mouseClick(control(window, "Command1"), Qt::LeftButton);
    EXPECT_EQ(readFile(iniPath), "[PDFOUT]\nPath=Default\nKind=Default\n" + keys);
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

}  // namespace
}  // namespace orvane

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    namespace fs = std::filesystem;

    // Qt looks for xdg-open once and keeps what it found: the stand-in goes first on
    // PATH before anything opens a link.
    const testsupport::TempFolder bin("orvane-windows");
    orvane::qtwindows::gOpenLog = bin.path() / "opened.log";
    const fs::path opener = bin.path() / "xdg-open";
    testsupport::writeFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + orvane::qtwindows::gOpenLog.string() + ".part'\nmv '" +
                                  orvane::qtwindows::gOpenLog.string() + ".part' '" + orvane::qtwindows::gOpenLog.string() + "'\n");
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
    orvane::qtwindows::gPlatform = &platform;
    return RUN_ALL_TESTS();
}
