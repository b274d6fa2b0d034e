#pragma once
// What the Linux platform's tests share beyond the plain files and folders of
// support/test_files.h: a platform as the program makes it, a small window to own
// dialogs, a program run nobody watches, and a modal dialog answered from the event
// loop that runs it.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/linux/linux_platform.h"
#include "test_files.h"

namespace orvane {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::ScopedEnvironment;
using testsupport::TempFolder;
using testsupport::waitFor;
using testsupport::writeFile;

// The modal dialog the code under test opens is answered from the event loop it runs.
inline void whenModalOpens(std::function<void(QWidget*)> answer) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        answer(modal);
    });
    poll->start(20);
}

// A run nobody watches: nothing is shown, nobody asks to stop.
class Unwatched final : public ProgressSink {
public:
    bool showNow() override { return false; }
    void progressed(std::chrono::milliseconds, const std::vector<RunningProgram>&) override {}
    bool stopRequested() const override { return false; }
    void ended() override {}
};

inline LinuxPlatform makePlatform() {
    static char name[] = "orvane";
    static char* argv[] = {name, nullptr};
    return LinuxPlatform(1, argv);
}

inline ControlLayout oneLabel() {
    ControlLayout label;
    label.name = "lblText";
    label.caption = "文字";
    return label;
}
inline const ControlLayout kOneLabel[] = {oneLabel()};

inline WindowLayout smallWindow() {
    WindowLayout window;
    window.name = "frmTest";
    window.caption = "テスト";
    window.clientWidth = 3000;
    window.clientHeight = 1500;
    window.controls = kOneLabel;
    return window;
}
// A window with one label, for the tests that need an owner window.
inline const WindowLayout kSmallWindow = smallWindow();

class NoEvents : public WindowEventSink {
public:
    void onWindowEvent(const WindowEvent&) override {}
};

}  // namespace orvane
