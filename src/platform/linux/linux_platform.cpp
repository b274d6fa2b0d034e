#include "platform/linux/linux_platform.h"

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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "platform/linux/profile_file.h"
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

}  // namespace

LinuxPlatform::LinuxPlatform(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) arguments_.emplace_back(argv[i]);
}

LinuxPlatform::~LinuxPlatform() = default;

bool LinuxPlatform::startGui() {
    if (gui_ == Gui::Untried) {
        if (runningApplication()) {
            gui_ = Gui::Running;
        } else if (QCoreApplication::instance()) {
            gui_ = Gui::Unavailable;  // a console-only Qt application already runs here
        } else {
            const std::string platform = usablePlatform();
            if (platform.empty()) {
                gui_ = Gui::Unavailable;
            } else {
                // Qt keeps argc and argv for the application's lifetime. The user's
                // arguments are never handed over: a file named "-platform" is a file.
                static int qtArgc = 3;
                static char programName[] = "orvane";
                static char platformOption[] = "-platform";
                static std::string platformName;
                platformName = platform;
                static char* qtArgv[] = {programName, platformOption, platformName.data(), nullptr};
                // The application lives until the process ends through endProcess().
                new QApplication(qtArgc, qtArgv);
                gui_ = Gui::Running;
            }
        }
    }
    return gui_ == Gui::Running;
}

// --- the process itself

std::string LinuxPlatform::executablePath() const {
    std::string path(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0) return {};
        if (static_cast<std::size_t>(length) < path.size()) {
            path.resize(static_cast<std::size_t>(length));
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::string LinuxPlatform::argumentText() const {
    std::string text;
    for (const std::string& argument : arguments_) {
        if (!text.empty()) text += ' ';
        text += argument;
    }
    // The file name record drops the first and the last character of a text that
    // holds a double quote anywhere (a Windows command line quotes a path that way).
    // A Linux file name may hold a '"' of its own, and the shell has already taken
    // away any quoting, so such a text travels in one pair of quotes of ours that
    // the record removes again, leaving the name intact.
    if (text.find('"') != std::string::npos) text = '"' + text + '"';
    return text;
}

std::string LinuxPlatform::absolutePath(const std::string& path) const {
    if (path.empty() || path.front() == '/') return path;
    // No normalisation: ".." and symbolic links stay as written, so the very file
    // the user named is the one that is read.
    std::string current(256, '\0');
    while (::getcwd(current.data(), current.size()) == nullptr) {
        if (errno != ERANGE) return path;
        current.resize(current.size() * 2);
    }
    current.resize(std::strlen(current.c_str()));
    if (current.back() != '/') current += '/';
    return current + path;
}

// --- profile files

std::string LinuxPlatform::readProfileString(const std::string& file, const std::string& section,
                                             const std::string& key) {
    return profile::readProfileValue(file, section, key);
}

Status LinuxPlatform::writeProfileString(const std::string& file, const std::string& section,
                                         const std::string& key, const std::string& value) {
    if (!profile::writeProfileValue(file, section, key, value)) return Failure{"cannot write " + file};
    return succeeded();
}

// --- Ghostscript

Outcome<ProgramExit> LinuxPlatform::runProgram(const ProgramCall& call) {
    if (call.argv.empty()) return Failure{"no program named"};
    std::vector<std::string> words = call.argv;  // posix_spawnp wants mutable strings
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    // What this program printed so far comes before what the child prints.
    std::fflush(nullptr);
    std::cout.flush();

    // An argument vector, never a shell: no character of a file name is special.
    // glibc reports a program it cannot find or execute as posix_spawnp's result.
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (spawned != 0) return Failure{"cannot start " + call.argv[0] + ": " + std::strerror(spawned)};

    const int status = waitForExit(pid);
    if (status < 0) return ProgramExit{ProgramExit::Kind::Unknown, 0};
    if (WIFEXITED(status)) return ProgramExit{ProgramExit::Kind::Exited, WEXITSTATUS(status)};
    if (WIFSIGNALED(status)) return ProgramExit{ProgramExit::Kind::Crashed, WTERMSIG(status)};
    return ProgramExit{ProgramExit::Kind::Unknown, 0};
}

// --- the shell

Status LinuxPlatform::shellOpen(WindowHandle /*owner*/, const std::string& target) {
    // QDesktopServices reaches the desktop through the platform plugin.
    if (!startGui()) return Failure{"no display to open " + target + " on"};
    const bool isUrl = startsWith(target, "mailto:") || startsWith(target, "http://") || startsWith(target, "https://");
    const QUrl url = isUrl ? QUrl(toQt(target)) : QUrl::fromLocalFile(toQt(absolutePath(target)));
    // Like the shell's "open": handed over, not waited for, its result not looked at.
    QDesktopServices::openUrl(url);
    return succeeded();
}

Outcome<int> LinuxPlatform::moveToRecycleBin(WindowHandle /*owner*/, const std::string& path) {
    // The freedesktop trash ($XDG_DATA_HOME/Trash): the file stays recoverable.
    // Qt makes the Trash folder but not the data folder it lives in, which a fresh
    // account may not have yet.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    return QFile::moveToTrash(toQt(path)) ? 0 : 1;
}

// --- clipboard

Status LinuxPlatform::clearClipboard() {
    if (!startGui()) return Failure{"no display for the clipboard"};
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    clipboardText_.reset();
    return succeeded();
}

Status LinuxPlatform::setClipboardText(const std::string& text) {
    if (!startGui()) return Failure{"no display for the clipboard"};
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(toQt(text), QClipboard::Clipboard);
    if (!clipboard->ownsClipboard()) return Failure{"the clipboard did not take the text"};
    clipboardText_ = text;
    return succeeded();
}

void LinuxPlatform::keepClipboardAfterExit() {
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

// --- message box

Status LinuxPlatform::messageBox(const std::string& caption, const std::string& text) {
    if (!startGui()) {
        // Without a display the message still reaches the person who started the run.
        std::fflush(stdout);
        std::cerr << caption << ": " << text << std::endl;
        return succeeded();
    }
    QMessageBox box;
    box.setIcon(QMessageBox::NoIcon);
    box.setWindowTitle(toQt(caption));
    box.setTextFormat(Qt::PlainText);  // a file name with "<" is shown as written
    box.setText(toQt(text));
    box.setStandardButtons(QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setIcon(QIcon());  // some desktop themes put one on the button
    box.exec();
    return succeeded();
}

// --- the folder chooser

Outcome<ItemList> LinuxPlatform::browseForFolder(const BrowseInfo& info) {
    if (!startGui()) return Failure{"no display for the folder chooser"};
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
    if (answer != QDialog::Accepted || chosen.isEmpty()) return ItemList{0};
    // cleanPath drops a trailing "/" except the root's own.
    auto folder = std::make_unique<ChosenFolder>(ChosenFolder{fromQt(QDir::cleanPath(chosen.first()))});
    const ItemList items = reinterpret_cast<ItemList>(folder.get());
    chosenFolders_.emplace(items, std::move(folder));
    return items;
}

std::optional<std::string> LinuxPlatform::pathFromItemList(ItemList items) {
    const auto found = chosenFolders_.find(items);
    if (found == chosenFolders_.end()) return std::nullopt;
    return found->second->path;
}

void LinuxPlatform::freeItemList(ItemList items) { chosenFolders_.erase(items); }

std::intptr_t LinuxPlatform::sendMessage(WindowHandle window, unsigned message, std::uintptr_t wParam,
                                         const std::string& text) {
    // Only the folder chooser's "select this path" is understood (wParam 1: the
    // text is a path, not an item list).
    if (message != kBffmSetSelection || wParam != 1 || openDialog_ == nullptr) return 0;
    if (static_cast<WindowHandle>(openDialog_->winId()) != window) return 0;
    const QString folder = toQt(text);
    if (QFileInfo(folder).isDir()) openDialog_->setDirectory(folder);
    return 0;
}

// --- windows

Outcome<std::unique_ptr<NativeWindow>> LinuxPlatform::createWindow(const WindowLayout& layout,
                                                                   WindowEventSink& events) {
    // Without a display the window exists as data only (handle 0): the run can
    // still name it as owner, and a recycle step needs nothing more.
    startGui();
    return createQtWindow(layout, events);
}

int LinuxPlatform::runEventLoop() {
    QApplication* application = runningApplication();
    if (!application) return 0;
    bool anyShown = false;
    for (const QWidget* widget : QApplication::topLevelWidgets()) anyShown = anyShown || widget->isVisible();
    if (!anyShown) return 0;
    QApplication::setQuitOnLastWindowClosed(true);
    return QApplication::exec();
}

void LinuxPlatform::endProcess(int status) {
    keepClipboardAfterExit();
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    // At once: no teardown of the toolkit, whose windows are closed already.
    ::_exit(status);
}

}  // namespace orvane
