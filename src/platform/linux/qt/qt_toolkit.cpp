// The GUI toolkit of the Linux program over Qt 6 Widgets: message boxes, the folder
// chooser, the trash, the desktop's "open" and the windows. Built as
// the module the program loads when an operation first needs one of these.

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QString>
#include <QTranslator>
#include <QUrl>
#include <QWidget>

#include <xcb/xcb.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "platform/linux/gui_toolkit.h"
#include "platform/linux/qt/dialog_closer.h"
#include "platform/linux/qt/qt_message_box.h"
#include "platform/linux/qt/qt_text.h"
#include "platform/linux/qt/qt_window.h"

namespace orvane {

namespace {

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// The connection that found the X server answering, held until Qt has made its own.
// An X server resets when its last client goes (Xvfb, a bare server of a kiosk or a
// test) and may refuse whoever connects meanwhile: hanging up at once could make
// the probe's answer wrong a moment later, and Qt end the process.
class X11Probe {
public:
    ~X11Probe() { release(); }
    bool connect() {
        release();
        connection_ = xcb_connect(nullptr, nullptr);
        return xcb_connection_has_error(connection_) == 0;
    }
    void release() {
        if (connection_) xcb_disconnect(connection_);
        connection_ = nullptr;
    }

private:
    xcb_connection_t* connection_ = nullptr;
};

X11Probe x11Probe;

// Qt ends the process (qFatal) when its platform plugin cannot connect, so whether a
// display answers is found out before a QApplication is made.
bool x11DisplayAnswers() {
    if (environmentValue("DISPLAY").empty()) return false;
    if (x11Probe.connect()) return true;
    x11Probe.release();
    return false;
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

// Whether Qt's platform plugin named in an entry of QT_QPA_PLATFORM ("xcb",
// "wayland-egl:option", ...) can start here. Platforms without a display server
// (offscreen, vnc and the like) always can.
bool canStart(std::string_view entry) {
    const std::string_view name = entry.substr(0, entry.find(':'));
    if (name == "xcb") return x11DisplayAnswers();
    if (name.starts_with("wayland")) return waylandDisplayAnswers();
    return !name.empty();
}

// Which Qt platform to start (an entry as Qt takes it after -platform), or "" when
// none can start here. QT_QPA_PLATFORM may be a list ("wayland;xcb"), tried in turn
// as Qt tries it. Without it, Qt's own choice: Wayland first in a Wayland session,
// X first otherwise.
std::string usablePlatform() {
    std::string candidates = environmentValue("QT_QPA_PLATFORM");
    if (candidates.empty())
        candidates = environmentValue("XDG_SESSION_TYPE") == "wayland" ? "wayland;xcb" : "xcb;wayland";
    std::string_view rest = candidates;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find(';'), rest.size());
        const std::string_view entry = rest.substr(0, end);
        if (canStart(entry)) return std::string(entry);
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return "";
}

// The freedesktop home trash ($XDG_DATA_HOME/Trash with its files and info folders),
// made where missing, only for the user (as Qt and the freedesktop trash rules make it).
// Qt makes the Trash folder but not the data folder it lives in, which a fresh
// account may not have yet. False when the trash cannot be there.
bool establishHomeTrash() {
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!QDir::isAbsolutePath(dataHome) || !QDir().mkpath(dataHome)) return false;
    const QString trash = dataHome + QStringLiteral("/Trash");
    for (const QString& folder : {trash, trash + QStringLiteral("/files"), trash + QStringLiteral("/info")}) {
        const QByteArray name = QFile::encodeName(folder);
        if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) return false;
        if (!QFileInfo(folder).isDir() || ::access(name.constData(), W_OK | X_OK) != 0) return false;
    }
    return true;
}

// A path as the freedesktop trash wants it in Path=: escaped as in a URL, byte by
// byte, all but the unreserved characters and "/".
std::string escapedTrashPath(const QByteArray& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    for (const char ch : path) {
        const auto byte = static_cast<unsigned char>(ch);
        const bool unreserved =
            (byte < 0x80 && std::isalnum(byte) != 0) || std::string_view("-._~/").find(ch) != std::string_view::npos;
        if (unreserved) {
            escaped += ch;
        } else {
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0xF];
        }
    }
    return escaped;
}

// Qt writes the file's .trashinfo with the path as it is, where '%', '#', blanks and
// non-ASCII bytes must be escaped; a file manager then restores to the wrong place or
// shows the entry broken. The description is written again, whole, in its place.
bool describeOriginalPath(const QString& inTrash, const QByteArray& original) {
    const QFileInfo trashed(inTrash);
    const QString info = trashed.dir().absolutePath() + QStringLiteral("/../info/") + trashed.fileName() +
                         QStringLiteral(".trashinfo");
    QFile described(info);
    if (!described.open(QIODevice::ReadOnly)) return false;
    std::string text;
    for (const QByteArray& line : described.readAll().split('\n')) {
        if (line.isEmpty()) continue;
        text += line.startsWith("Path=") ? "Path=" + escapedTrashPath(original) : line.toStdString();
        text += '\n';
    }
    described.close();
    QFile rewritten(info + QStringLiteral(".new"));
    if (!rewritten.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
    const bool written = rewritten.write(text.data(), static_cast<qint64>(text.size())) ==
                         static_cast<qint64>(text.size());
    rewritten.close();
    const bool replaced = written && ::rename(QFile::encodeName(rewritten.fileName()).constData(),
                                              QFile::encodeName(info).constData()) == 0;
    if (!replaced) {
        rewritten.remove();
        return false;
    }
    return true;
}

QApplication* runningApplication() { return qobject_cast<QApplication*>(QCoreApplication::instance()); }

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

    TrashMove moveToTrash(const std::string& path) override {
        // Qt falls back to the current folder when it cannot make the home trash, and
        // moves the file into a "files" folder there: a file goes into a real trash or
        // stays where it is.
        if (!establishHomeTrash()) return TrashMove::TrashUnavailable;
        const QByteArray original = QFile::encodeName(QFileInfo(toQt(path)).absoluteFilePath());
        QString inTrash;
        if (!QFile::moveToTrash(toQt(path), &inTrash)) return TrashMove::NotMoved;
        // The file is in the trash whatever becomes of its description.
        (void)describeOriginalPath(inTrash, original);
        return TrashMove::Moved;
    }

    std::string platformName() const override { return fromQt(QGuiApplication::platformName()); }

    void messageBox(const std::string& caption, const std::string& text, WindowHandle owner,
                    int closeWhenReadable) override {
        showMessageBox(caption, text, owner != 0 ? QWidget::find(static_cast<WId>(owner)) : nullptr,
                       closeWhenReadable);
    }

    std::optional<std::string> chooseFolder(WindowHandle owner, const std::string& title,
                                            const std::string& startFolder, int closeWhenReadable) override {
        QWidget* parent = owner != 0 ? QWidget::find(static_cast<WId>(owner)) : nullptr;
        QFileDialog dialog(parent, toQt(title));
        dialog.setFileMode(QFileDialog::Directory);  // only folders can be chosen
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        // Set before the dialog is shown, so that the person never sees it elsewhere.
        const QString start = toQt(startFolder);
        if (!start.isEmpty() && QFileInfo(start).isDir()) dialog.setDirectory(start);

        const DialogCloser closer(dialog, closeWhenReadable);
        const int answer = dialog.exec();
        const QStringList chosen = dialog.selectedFiles();
        if (answer != QDialog::Accepted || chosen.isEmpty()) return std::nullopt;
        // cleanPath drops a trailing "/" except the root's own.
        return fromQt(QDir::cleanPath(chosen.first()));
    }

    Outcome<std::unique_ptr<NativeWindow>> createWindow(const WindowLayout& layout,
                                                        WindowEventSink& events) override {
        return createQtWindow(layout, events);
    }

    void processEvents() override {
        if (runningApplication()) QCoreApplication::processEvents(QEventLoop::AllEvents);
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
        x11Probe.release();
        installQtTranslations();
        return true;
    }

    // Qt's own texts (the folder chooser's labels and buttons, a message box's button)
    // in the user's language, from the translations the distribution ships with Qt.
    static void installQtTranslations() {
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(QLocale(), QStringLiteral("qt"), QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(translator);
    }

    Gui gui_ = Gui::Untried;
};

}  // namespace

}  // namespace orvane

// The program finds this by name and calls it through CreateGuiToolkit.
static_assert(std::is_same_v<decltype(&orvane_create_gui_toolkit), orvane::CreateGuiToolkit>);

extern "C" orvane::GuiToolkit* orvane_create_gui_toolkit(int interfaceVersion) {
    if (interfaceVersion != orvane::kGuiToolkitInterface) return nullptr;
    return new orvane::QtToolkit;
}
