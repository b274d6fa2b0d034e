// The progress window as the Linux platform shows it while Ghostscript runs (the
// core's window, handed to the platform as the run hands it), with Qt
// under Xvfb and a slow Ghostscript double (a script named gs first on PATH): when it
// appears, what it says, "中止" stopping the double (a terminate signal, then a kill),
// and closing by itself when the double ends.

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "platform/linux/linux_platform.h"
#include "windows/frmProgress.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

LinuxPlatform* gPlatform = nullptr;

// A folder with a Ghostscript double in it, first on PATH while the object lives.
class SlowGhostscript {
public:
    explicit SlowGhostscript(const std::string& script) {
        std::string pattern = (fs::temp_directory_path() / "orvane-progress-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());
        std::ofstream(folder_ / "gs") << "#!/bin/sh\n" << script;
        fs::permissions(folder_ / "gs", fs::perms::owner_all);
        oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", (folder_.string() + ":" + oldPath_).c_str(), 1);
    }
    ~SlowGhostscript() {
        ::setenv("PATH", oldPath_.c_str(), 1);
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    SlowGhostscript(const SlowGhostscript&) = delete;
    SlowGhostscript& operator=(const SlowGhostscript&) = delete;

    ProgramCall call(int index = 1, int total = 1) const {
        ProgramCall call;
        call.argv = {"gs", "-dBATCH", "-f", (folder_ / "報告書 v2.ps").string()};
        call.commandLine = "gs -dBATCH -f '" + (folder_ / "報告書 v2.ps").string() + "'";
        call.subject = (folder_ / "報告書 v2.ps").string();
        call.index = index;
        call.total = total;
        return call;
    }

private:
    fs::path folder_;
    std::string oldPath_;
};

QWidget* shownProgressWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == "frmProgress" && widget->isVisible()) return widget;
    return nullptr;
}

std::string labelText(QWidget* window, const char* name) {
    auto* label = window->findChild<QLabel*>(name);
    return label ? label->text().toStdString() : "(no " + std::string(name) + ")";
}

// What the window showed, looked at every 20 ms from Qt's own event processing
// (which the platform runs while the window is up); `act` decides when to press "中止".
struct Watch {
    std::optional<milliseconds> firstSeen;
    std::string file, count, output;
    std::optional<Clock::time_point> pressedAt;
};

Outcome<ProgramExit> runWatching(const ProgramCall& call, Watch& watch,
                                 const std::function<bool(QWidget*)>& pressWhen) {
    const auto start = Clock::now();
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        QWidget* window = shownProgressWindow();
        if (!window) return;
        if (!watch.firstSeen) watch.firstSeen = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
        watch.file = labelText(window, "lblFile");
        watch.count = labelText(window, "lblCount");
        watch.output = labelText(window, "lblOutput");
        auto* cancel = window->findChild<QPushButton*>("cmdCancel");
        if (!watch.pressedAt && cancel && pressWhen(window)) {
            watch.pressedAt = Clock::now();
            QTest::mouseClick(cancel, Qt::LeftButton);
        }
    });
    look.start(20);
    frmProgress progress(*gPlatform);
    return gPlatform->runProgram(call, progress);
}

TEST(ProgressWindow, AppearsAfterHalfASecondAndStopsGhostscriptOnCancel) {
    const SlowGhostscript gs("echo 'GPL Ghostscript (slow double)'\nsleep 0.2\necho 'Page 1'\nexec sleep 30\n");
    Watch watch;
    const auto start = Clock::now();

    const auto exit = runWatching(gs.call(2, 3), watch, [](QWidget* window) {
        return labelText(window, "lblOutput").find("Page 1") != std::string::npos;
    });

    ASSERT_TRUE(exit.ok()) << exit.failure().reason;
    EXPECT_EQ(exit->kind, ProgramExit::Kind::Cancelled);
    ASSERT_TRUE(watch.firstSeen);
    EXPECT_GE(watch.firstSeen->count(), 500);
    EXPECT_EQ(watch.file, "変換中: 報告書 v2.ps");
    EXPECT_EQ(watch.count, "ファイル 2 / 3");
    EXPECT_EQ(watch.output.rfind("GPL Ghostscript (slow double)\nPage 1\n", 0), 0u) << watch.output;
    // The double went at the terminate signal, well before its 30 seconds.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(shownProgressWindow(), nullptr);
}

TEST(ProgressWindow, KillsAGhostscriptThatIgnoresTheTerminateSignal) {
    const SlowGhostscript gs("trap '' TERM\necho started\nwhile :; do sleep 0.1; done\n");
    Watch watch;

    const auto exit = runWatching(gs.call(), watch, [](QWidget*) { return true; });

    ASSERT_TRUE(exit.ok()) << exit.failure().reason;
    EXPECT_EQ(exit->kind, ProgramExit::Kind::Cancelled);
    ASSERT_TRUE(watch.pressedAt);
    const auto stoppedAfter = Clock::now() - *watch.pressedAt;
    EXPECT_GE(stoppedAfter, std::chrono::milliseconds(1900));
    EXPECT_LT(stoppedAfter, std::chrono::seconds(8));
    EXPECT_EQ(watch.count, "");  // one file: no count
}

TEST(ProgressWindow, ClosesByItselfWhenGhostscriptEnds) {
    const SlowGhostscript gs("sleep 1\necho done\nexit 3\n");
    Watch watch;

    const auto exit = runWatching(gs.call(), watch, [](QWidget*) { return false; });

    ASSERT_TRUE(exit.ok()) << exit.failure().reason;
    EXPECT_EQ(exit->kind, ProgramExit::Kind::Exited);
    EXPECT_EQ(exit->exitCode, 3);
    EXPECT_TRUE(watch.firstSeen);
    EXPECT_EQ(shownProgressWindow(), nullptr);
}

TEST(ProgressWindow, NeverAppearsForAShortRun) {
    const SlowGhostscript gs("echo quick\nexit 0\n");
    Watch watch;

    const auto exit = runWatching(gs.call(), watch, [](QWidget*) { return true; });

    ASSERT_TRUE(exit.ok()) << exit.failure().reason;
    EXPECT_TRUE(exit->succeeded());
    // Qt had its chance to show the window: its events are processed now.
    QApplication::processEvents();
    EXPECT_FALSE(watch.firstSeen);
    EXPECT_EQ(shownProgressWindow(), nullptr);
}

}  // namespace
}  // namespace orvane

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    char name[] = "progress_window_test";
    char* qtArgv[] = {name, nullptr};
    orvane::LinuxPlatform platform(1, qtArgv);
    if (!platform.startGui()) {
        std::fprintf(stderr, "progress_window_test needs an X display (run it under xvfb-run)\n");
        return 1;
    }
    orvane::gPlatform = &platform;
    return RUN_ALL_TESTS();
}
