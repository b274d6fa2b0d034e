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
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

    ProgramCall call(const std::string& file = "報告書 v2.ps", int index = 1) const {
        ProgramCall call;
        call.argv = {"gs", "-dBATCH", "-f", (folder_ / file).string()};
        call.commandLine = "gs -dBATCH -f '" + (folder_ / file).string() + "'";
        call.subject = (folder_ / file).string();
        call.index = index;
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

// The calls of a batch in their order, and how each ended, by index.
class ListedBatch final : public ProgramBatch {
public:
    explicit ListedBatch(std::vector<ProgramCall> calls) : calls_(std::move(calls)) {}
    std::optional<ProgramCall> next() override {
        if (given_ == calls_.size()) return std::nullopt;
        return calls_[given_++];
    }
    void ended(const ProgramCall& call, const Outcome<ProgramExit>& exit) override { exits.emplace(call.index, exit); }
    std::map<int, Outcome<ProgramExit>> exits;

private:
    std::vector<ProgramCall> calls_;
    std::size_t given_ = 0;
};

// Runs the calls as a batch, `atOnce` at a time, with the window told that the files
// of `total` before these are done.
std::map<int, Outcome<ProgramExit>> runWatching(const std::vector<ProgramCall>& calls, unsigned atOnce, Watch& watch,
                                                const std::function<bool(QWidget*)>& pressWhen, int total = 1) {
    const auto start = Clock::now();
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        QWidget* window = shownProgressWindow();
        // What it showed when "中止" was pressed: a file may end right after.
        if (!window || watch.pressedAt) return;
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
    progress.ShowFinished(total - static_cast<int>(calls.size()), total);
    ListedBatch batch(calls);
    gPlatform->runPrograms(batch, atOnce, progress);
    return batch.exits;
}

Outcome<ProgramExit> runWatching(const ProgramCall& call, Watch& watch, const std::function<bool(QWidget*)>& pressWhen,
                                 int total = 1) {
    const auto exits = runWatching(std::vector<ProgramCall>{call}, 1, watch, pressWhen, total);
    return exits.at(call.index);
}

TEST(ProgressWindow, AppearsAfterHalfASecondAndStopsGhostscriptOnCancel) {
    const SlowGhostscript gs("echo 'GPL Ghostscript (slow double)'\nsleep 0.2\necho 'Page 1'\nexec sleep 30\n");
    Watch watch;
    const auto start = Clock::now();

    const auto exit = runWatching(gs.call(), watch, [](QWidget* window) {
        return labelText(window, "lblOutput").find("Page 1") != std::string::npos;
    }, 3);

    ASSERT_TRUE(exit.ok()) << exit.failure().reason;
    EXPECT_EQ(exit->kind, ProgramExit::Kind::Cancelled);
    ASSERT_TRUE(watch.firstSeen);
    EXPECT_GE(watch.firstSeen->count(), 500);
    EXPECT_EQ(watch.file.rfind("変換中: 報告書 v2.ps\n", 0), 0u) << watch.file;
    EXPECT_EQ(watch.count, "完了 2 / 3");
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

// Two files at once: the window names both, shows the latest lines of each under its
// name, and "中止" stops both doubles (each in its process group); the third file,
// waiting for a place, never starts.
TEST(ProgressWindow, ShowsEveryFileRunningAndStopsThemAll) {
    const SlowGhostscript gs("echo \"Page 1 of ${3##*/}\"\nexec sleep 30\n");
    Watch watch;
    const auto start = Clock::now();

    const auto exits = runWatching({gs.call("a.ps", 1), gs.call("b.ps", 2), gs.call("c.ps", 3)}, 2, watch,
                                   [](QWidget* window) {
                                       const std::string output = labelText(window, "lblOutput");
                                       return output.find("a.ps: Page 1 of a.ps") != std::string::npos &&
                                              output.find("b.ps: Page 1 of b.ps") != std::string::npos;
                                   },
                                   3);

    ASSERT_EQ(exits.size(), 2u);
    for (const int index : {1, 2}) {
        ASSERT_TRUE(exits.at(index).ok()) << exits.at(index).failure().reason;
        EXPECT_EQ(exits.at(index)->kind, ProgramExit::Kind::Cancelled) << index;
    }
    EXPECT_EQ(watch.file.rfind("変換中: a.ps\nb.ps\n", 0), 0u) << watch.file;
    EXPECT_EQ(watch.count, "完了 0 / 3");
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(shownProgressWindow(), nullptr);
}

// Six files at once: the window names four, one a line, then how many more; each
// file's output line under its name.
TEST(ProgressWindow, NamesFourRunningFilesAndHowManyMore) {
    const SlowGhostscript gs("echo \"Page 1 of ${3##*/}\"\nexec sleep 30\n");
    Watch watch;
    std::vector<ProgramCall> calls;
    for (int i = 1; i <= 6; ++i) calls.push_back(gs.call("file-" + std::to_string(i) + ".ps", i));

    const auto exits = runWatching(calls, 6, watch, [](QWidget* window) {
        return labelText(window, "lblOutput").find("file-6.ps: Page 1 of file-6.ps") != std::string::npos;
    }, 6);

    EXPECT_EQ(exits.size(), 6u);
    EXPECT_EQ(watch.file.rfind("変換中: file-1.ps\nfile-2.ps\nfile-3.ps\nfile-4.ps\nほか 2 件", 0), 0u) << watch.file;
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
