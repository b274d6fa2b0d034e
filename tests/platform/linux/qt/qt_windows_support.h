#pragma once
// What the tests of the settings and version windows as Qt renders them share: the
// platform the test program starts, the windows found by name, modal windows
// answered, and a fixture that opens the windows as a start without a file does.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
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

namespace orvane::qtwindows {

namespace fs = std::filesystem;

inline LinuxPlatform* gPlatform = nullptr;
inline fs::path gOpenLog;  // where the stand-in xdg-open appends what it was given

using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

inline QWidget* visibleWindow(const char* name, int* count = nullptr) {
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

inline int px(int twips) { return qRound(twips / 15.0); }  // the tests run at 96 dpi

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
    RunSettings settings{.OutPath = "Default", .CmdCopy = "No", .CmdOpen = "No", .CmdPDFOpen = "No", .CmdPSKill = "No", .Unreadable = ""};
    clsNewFileManage IniFile{*gPlatform};
    modFolder chooser{*gPlatform};
    std::unique_ptr<Forms> forms;
};

}  // namespace orvane::qtwindows
