// The GUI toolkit of the Linux program over Qt 6 Widgets: message boxes, the folder
// chooser, the clipboard, the trash, the desktop's "open" and the windows. Built as
// the module the program loads when an operation first needs one of these.

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "platform/linux/gui_toolkit.h"
#include "platform/linux/qt_window.h"

extern char** environ;

namespace orvane {

namespace {

QString toQt(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::string fromQt(const QString& text) { return text.toStdString(); }

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

bool startsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// Qt ends the process (qFatal) when its platform plugin cannot connect, so whether a
// display answers is found out before a QApplication is made.
bool x11DisplayAnswers() {
    if (environmentValue("DISPLAY").empty()) return false;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

bool waylandPluginInstalled() {
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    return !platforms.entryList({QStringLiteral("libqwayland*")}, QDir::Files).isEmpty();
}

bool waylandDisplayAnswers() {
    std::string socketPath = environmentValue("WAYLAND_DISPLAY");
    if (socketPath.empty()) return false;
    if (socketPath.front() != '/') {
        const std::string runtimeDir = environmentValue("XDG_RUNTIME_DIR");
        if (runtimeDir.empty()) return false;
        socketPath = runtimeDir + '/' + socketPath;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool answers = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return answers && waylandPluginInstalled();
}

// Which Qt platform to start, or "" when none can start here.
std::string usablePlatform() {
    const std::string chosen = environmentValue("QT_QPA_PLATFORM");
    if (startsWith(chosen, "xcb")) return x11DisplayAnswers() ? "xcb" : "";
    if (startsWith(chosen, "wayland")) return waylandDisplayAnswers() ? "wayland" : "";
    if (!chosen.empty()) return chosen;  // offscreen, vnc and the like need no display
    if (x11DisplayAnswers()) return "xcb";
    if (waylandDisplayAnswers()) return "wayland";
    return "";
}

QApplication* runningApplication() { return qobject_cast<QApplication*>(QCoreApplication::instance()); }

bool writeAll(int fd, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

int waitForExit(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return status;
}

// Hands the text to xclip, which owns the X selection from then on and serves it
// from the background until another program takes the clipboard. True when xclip
// reports that it holds the text.
bool handTextToXclip(const std::string& text) {
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return false;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
    // The background xclip outlives this process: it must not hold on to our
    // stdout and stderr, or whoever reads them would wait for it.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    char program[] = "xclip";
    char selectionOption[] = "-selection";
    char selection[] = "clipboard";
    char inOption[] = "-in";
    char* argv[] = {program, selectionOption, selection, inOption, nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[0]);
    if (spawned != 0) {
        ::close(pipeEnds[1]);
        return false;
    }

    // xclip may die before it has read everything; that is a failed hand-over, not
    // a reason for SIGPIPE to end this process.
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);
    const bool written = writeAll(pipeEnds[1], text);
    ::close(pipeEnds[1]);
    sigaction(SIGPIPE, &previous, nullptr);

    // xclip's foreground process takes the selection, forks the server and exits.
    const int status = waitForExit(pid);
    return written && status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class QtToolkit : public GuiToolkit {
public:
    bool start() override {
        if (gui_ == Gui::Untried) gui_ = startApplication() ? Gui::Running : Gui::Unavailable;
        return gui_ == Gui::Running;
    }

    void openLink(const std::string& url) override { QDesktopServices::openUrl(QUrl(toQt(url))); }

    void openFile(const std::string& absolutePath) override {
        QDesktopServices::openUrl(QUrl::fromLocalFile(toQt(absolutePath)));
    }

    bool moveToTrash(const std::string& path) override {
        // The freedesktop trash ($XDG_DATA_HOME/Trash). Qt makes the Trash folder but
        // not the data folder it lives in, which a fresh account may not have yet.
        QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
        return QFile::moveToTrash(toQt(path));
    }

    void clearClipboard() override {
        QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
        clipboardText_.reset();
    }

    bool setClipboardText(const std::string& text) override {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setText(toQt(text), QClipboard::Clipboard);
        if (!clipboard->ownsClipboard()) return false;
        clipboardText_ = text;
        return true;
    }

    void keepClipboardAfterExit() override {
        if (!clipboardText_ || !runningApplication()) return;
        QClipboard* clipboard = QGuiApplication::clipboard();
        // A clipboard manager, where one runs, has already copied the text and owns the
        // clipboard now; so has any program the user copied from since.
        if (!clipboard->ownsClipboard()) return;
        // On X11 the clipboard is served by its owner and is gone when the owner exits.
        // xclip is made for exactly this: it takes the text, becomes the owner, and
        // serves it from the background until another program takes the clipboard
        // (a clipboard manager then picks it up from xclip as from anyone).
        if (QGuiApplication::platformName() == QStringLiteral("xcb")) handTextToXclip(*clipboardText_);
        // Stay until this process no longer owns the clipboard. Normally xclip took it
        // over just now and this returns at once; when no xclip could take it, this
        // process serves the text itself until another program takes the clipboard.
        while (clipboard->ownsClipboard()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        clipboardText_.reset();
    }

    void messageBox(const std::string& caption, const std::string& text, WindowHandle owner) override {
        // A parent makes the box the owner window's own: over it, and blocking it.
        QMessageBox box(owner != 0 ? QWidget::find(static_cast<WId>(owner)) : nullptr);
        box.setIcon(QMessageBox::NoIcon);
        box.setWindowTitle(toQt(caption));
        box.setTextFormat(Qt::PlainText);  // a file name with "<" is shown as written
        box.setText(toQt(text));
        box.setStandardButtons(QMessageBox::Ok);
        box.button(QMessageBox::Ok)->setIcon(QIcon());  // some desktop themes put one on the button
        box.exec();
    }

    std::optional<std::string> chooseFolder(const BrowseInfo& info) override {
        QWidget* owner = info.owner != 0 ? QWidget::find(static_cast<WId>(info.owner)) : nullptr;
        QFileDialog dialog(owner, toQt(info.title));
        dialog.setFileMode(QFileDialog::Directory);  // only folders can be chosen
        dialog.setOption(QFileDialog::ShowDirsOnly, true);

        // The callback gets the dialog's native handle while the dialog exists but is
        // not shown yet, so that it can select the start folder before the user sees it.
        openDialog_ = &dialog;
        const WindowHandle handle = static_cast<WindowHandle>(dialog.winId());
        if (info.callback) info.callback(handle, kBffmInitialized, 0, info.callbackData);
        const int answer = dialog.exec();
        openDialog_ = nullptr;

        const QStringList chosen = dialog.selectedFiles();
        if (answer != QDialog::Accepted || chosen.isEmpty()) return std::nullopt;
        // cleanPath drops a trailing "/" except the root's own.
        return fromQt(QDir::cleanPath(chosen.first()));
    }

    void selectFolder(WindowHandle dialog, const std::string& folder) override {
        if (openDialog_ == nullptr || static_cast<WindowHandle>(openDialog_->winId()) != dialog) return;
        const QString path = toQt(folder);
        if (QFileInfo(path).isDir()) openDialog_->setDirectory(path);
    }

    Outcome<std::unique_ptr<NativeWindow>> createWindow(const WindowLayout& layout,
                                                        WindowEventSink& events) override {
        return createQtWindow(layout, events);
    }

    int runEventLoop() override {
        if (!runningApplication()) return 0;
        bool anyShown = false;
        for (const QWidget* widget : QApplication::topLevelWidgets()) anyShown = anyShown || widget->isVisible();
        if (!anyShown) return 0;
        QApplication::setQuitOnLastWindowClosed(true);
        return QApplication::exec();
    }

private:
    enum class Gui { Untried, Running, Unavailable };

    static bool startApplication() {
        if (runningApplication()) return true;
        if (QCoreApplication::instance()) return false;  // a console-only Qt application runs here
        const std::string platform = usablePlatform();
        if (platform.empty()) return false;
        // Qt keeps argc and argv for the application's lifetime. The user's arguments
        // are never handed over: a file named "-platform" is a file.
        static int qtArgc = 3;
        static char programName[] = "orvane";
        static char platformOption[] = "-platform";
        static std::string platformName;
        platformName = platform;
        static char* qtArgv[] = {programName, platformOption, platformName.data(), nullptr};
        // The application lives until the process ends through endProcess().
        new QApplication(qtArgc, qtArgv);
        return true;
    }

    Gui gui_ = Gui::Untried;
    std::optional<std::string> clipboardText_;  // the text this process last put on the clipboard
    QFileDialog* openDialog_ = nullptr;         // the folder chooser while it runs
};

}  // namespace

}  // namespace orvane

// The program finds this by name and calls it through CreateGuiToolkit.
static_assert(std::is_same_v<decltype(&orvane_create_gui_toolkit), orvane::CreateGuiToolkit>);

extern "C" orvane::GuiToolkit* orvane_create_gui_toolkit(int interfaceVersion) {
    if (interfaceVersion != orvane::kGuiToolkitInterface) return nullptr;
    return new orvane::QtToolkit;
}
