// The program's windows on Wayland, in weston nested in Xvfb (under_weston.sh): a
// title bar that offers no minimise or maximise, and the window's own size kept
// whatever the compositor asks (its maximise and full-screen keys), with the program
// still there afterwards. Qt answers such a request for a window of a fixed size with
// a size the compositor refuses, and the compositor then ends the program.

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/linux_platform.h"
#include "windows/frmAbout_layout.h"
#include "windows/frmOrvane_layout.h"
#include "windows/frmProgress_layout.h"

extern char** environ;

namespace orvane {
namespace {

using Clock = std::chrono::steady_clock;

LinuxPlatform* gPlatform = nullptr;

// Lets Qt work until the condition holds; false when it never did.
bool waitUntil(const std::function<bool()>& condition) {
    const auto deadline = Clock::now() + std::chrono::seconds(15);
    while (!condition()) {
        if (Clock::now() > deadline) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// A key pressed into the compositor's window on the X server, as a person would.
void pressInCompositor(const char* keys) {
    std::vector<std::string> words{"xdotool", "mousemove", "300", "300", "key", keys};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

constexpr Qt::WindowStates kScreenSized = Qt::WindowMaximized | Qt::WindowFullScreen;

// Whether the compositor's request reached the window: it was screen-sized once.
class StateWatch : public QObject {
public:
    explicit StateWatch(QWidget& window) : window_(window) { window.installEventFilter(this); }
    ~StateWatch() override { window_.removeEventFilter(this); }
    bool wasScreenSized() const { return screenSized_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::WindowStateChange && (window_.windowState() & kScreenSized)) screenSized_ = true;
        return false;
    }

private:
    QWidget& window_;
    bool screenSized_ = false;
};

class CloseRecorder : public WindowEventSink {
public:
    void onWindowEvent(const WindowEvent& event) override {
        if (event.kind == WindowEventKind::CloseRequested) ++closeRequests;
    }
    int closeRequests = 0;
};

struct WindowCase {
    const char* label;
    const WindowLayout* layout;
    const char* keys;  // weston's own: Super+Shift+M maximises, Super+Shift+F fills the screen
    friend std::ostream& operator<<(std::ostream& out, const WindowCase& row) { return out << row.label; }
};

class WaylandWindow : public testing::TestWithParam<WindowCase> {};

TEST_P(WaylandWindow, KeepsItsSizeWhateverTheCompositorAsks) {
    ASSERT_EQ(QGuiApplication::platformName(), "wayland");
    CloseRecorder events;
    auto created = gPlatform->createWindow(*GetParam().layout, events);
    ASSERT_TRUE(created.ok());
    NativeWindow& window = **created;
    ASSERT_TRUE(window.show().ok());
    QWidget* widget = QWidget::find(static_cast<WId>(window.handle()));
    ASSERT_NE(widget, nullptr);
    // The compositor's keys act on the window that has the keyboard.
    ASSERT_TRUE(waitUntil([&] { return widget->windowHandle()->isExposed() && widget->isActiveWindow(); }));
    const QSize size = widget->size();
    const StateWatch watch(*widget);

    pressInCompositor(GetParam().keys);

    EXPECT_TRUE(waitUntil([&] { return watch.wasScreenSized(); })) << "the compositor's request never came";
    EXPECT_TRUE(waitUntil([&] { return !(widget->windowState() & kScreenSized) && widget->size() == size; }))
        << "not back at " << size.width() << "x" << size.height() << ": " << widget->width() << "x"
        << widget->height();
    EXPECT_TRUE(window.isOpen());
    EXPECT_TRUE(window.close().ok());
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WaylandWindow,
    testing::Values(WindowCase{"settingsMaximised", &kfrmOrvaneLayout, "super+shift+m"},
                    WindowCase{"settingsFullScreen", &kfrmOrvaneLayout, "super+shift+f"},
                    WindowCase{"progressMaximised", &kfrmProgressLayout, "super+shift+m"},
                    WindowCase{"progressFullScreen", &kfrmProgressLayout, "super+shift+f"},
                    WindowCase{"versionMaximised", &kfrmAboutLayout, "super+shift+m"}),
    [](const auto& row) { return std::string(row.param.label); });

// The title bar is the program's own: the caption and a close box, which asks the
// window's reaction to close it, as the close box of any desktop does.
TEST(WaylandTitleBar, OffersOnlyTheCloseBox) {
    CloseRecorder events;
    auto created = gPlatform->createWindow(kfrmOrvaneLayout, events);
    ASSERT_TRUE(created.ok());
    NativeWindow& window = **created;
    ASSERT_TRUE(window.show().ok());
    QWidget* widget = QWidget::find(static_cast<WId>(window.handle()));
    ASSERT_NE(widget, nullptr);

    EXPECT_TRUE(widget->windowFlags() & Qt::FramelessWindowHint) << "Qt's title bar offers minimise and maximise";
    const QList<QToolButton*> buttons = widget->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons.front()->objectName(), "titleBarClose");
    buttons.front()->click();
    EXPECT_EQ(events.closeRequests, 1);
    EXPECT_TRUE(window.close().ok());
}

// A message box keeps its size as well, while it waits for its answer.
TEST(WaylandMessageBox, KeepsItsSizeWhateverTheCompositorAsks) {
    bool came = false;
    bool back = false;
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!waitUntil([&] {
                return (box = QApplication::activeModalWidget()) && box->windowHandle()->isExposed() &&
                       box->isActiveWindow();
            }))
            return;
        const QSize size = box->size();
        const StateWatch watch(*box);
        pressInCompositor("super+shift+m");
        came = waitUntil([&] { return watch.wasScreenSized(); });
        back = waitUntil([&] { return !(box->windowState() & kScreenSized) && box->size() == size; });
        qobject_cast<QMessageBox*>(box)->accept();
    });
    ASSERT_TRUE(gPlatform->messageBox("PDF作成Orvane", "テスト").ok());
    EXPECT_TRUE(came) << "the compositor's request never came";
    EXPECT_TRUE(back);
}

// A message box has the program's title bar too: the whole caption and a close box,
// no minimise (which would hide a modal box with no way back) and no maximise. The
// close box answers the box, as its OK does.
TEST(WaylandMessageBox, OffersOnlyTheCloseBoxUnderTheWholeCaption) {
    bool frameless = false;
    QStringList buttons;
    QString caption;
    bool captionWhole = false;
    bool closedByItsCloseBox = false;
    QTimer::singleShot(0, [&] {
        QWidget* box = nullptr;
        if (!waitUntil([&] { return (box = QApplication::activeModalWidget()) && box->windowHandle()->isExposed(); }))
            return;
        frameless = box->windowFlags() & Qt::FramelessWindowHint;
        for (const QToolButton* button : box->findChildren<QToolButton*>()) buttons << button->objectName();
        for (const QLabel* label : box->findChildren<QLabel*>()) {
            if (label->text() != box->windowTitle()) continue;
            caption = label->text();
            captionWhole = label->isVisible() && label->width() >= label->sizeHint().width() &&
                           box->rect().contains(QRect(label->mapTo(box, QPoint(0, 0)), label->size()));
        }
        if (auto* close = box->findChild<QToolButton*>("titleBarClose")) close->click();
        closedByItsCloseBox = waitUntil([&] { return !box->isVisible(); });
        if (box->isVisible()) qobject_cast<QMessageBox*>(box)->accept();
    });
    ASSERT_TRUE(gPlatform->messageBox("PDF作成Orvane", "テスト").ok());
    EXPECT_TRUE(frameless) << "Qt's title bar offers minimise and maximise";
    EXPECT_EQ(buttons, QStringList{"titleBarClose"});
    EXPECT_EQ(caption.toStdString(), "PDF作成Orvane");
    EXPECT_TRUE(captionWhole);
    EXPECT_TRUE(closedByItsCloseBox);
}

}  // namespace
}  // namespace orvane

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    char name[] = "wayland_window_test";
    char* qtArgv[] = {name, nullptr};
    orvane::LinuxPlatform platform(1, qtArgv);
    if (!platform.startGui()) {
        std::fprintf(stderr, "wayland_window_test needs a Wayland compositor (run it under under_weston.sh)\n");
        return 1;
    }
    orvane::gPlatform = &platform;
    return RUN_ALL_TESTS();
}
