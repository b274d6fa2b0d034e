#include "platform/linux/linux_platform.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "platform/linux/clipboard_keeper.h"
#include "platform/linux/display_process.h"
#include "platform/linux/gui_toolkit.h"
#include "platform/linux/posix_process.h"
#include "platform/linux/profile_file.h"
#include "platform/linux/stop_signals.h"
#include "platform/linux/toolkit_module.h"
#include "platform/linux/user_folders.h"
#include "platform/system_text.h"

namespace orvane {

namespace {

constexpr char kSettingsFileName[] = "Setting.ini";

// The folder of the running program, without its closing separator.
std::string folderOf(const std::string& program) { return program.substr(0, program.rfind('/')); }

}  // namespace

namespace {

bool isFolder(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

Outcome<std::string> LinuxPlatform::temporaryFolder() {
    const std::string folder = userCacheFolder() + "/orvane";
    makeFolders(folder + "/");
    if (!isFolder(folder)) return Failure{"cannot make the folder " + folder};
    return folder;
}

std::optional<std::string> LinuxPlatform::existingTemporaryFolder() {
    std::string folder = userCacheFolder() + "/orvane";
    if (!isFolder(folder)) return std::nullopt;
    return folder;
}

LinuxPlatform::LinuxPlatform(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) arguments_.emplace_back(argv[i]);
    // Qt's trash and the desktop's programs find the home folder through HOME alone;
    // a session without it (a service, `env -i`) gets the account's, as the settings
    // do. Set here, before any thread could read the environment.
    if (const char* home = std::getenv("HOME"); home == nullptr || home[0] == '\0')
        ::setenv("HOME", homeFolder().c_str(), 1);
    // Programs the toolkit starts (the desktop's opener) pass on what they inherit;
    // the descriptors a caller handed us above 2 stop here.
    posix::closeInheritedDescriptorsOnExec();
}

LinuxPlatform::~LinuxPlatform() = default;

GuiToolkit* LinuxPlatform::toolkit() {
    if (!toolkitTried_) {
        toolkitTried_ = true;
        toolkit_ = loadToolkit(folderOf(executablePath()));
    }
    return toolkit_.get();
}

GuiToolkit* LinuxPlatform::runningToolkit() {
    // Without any display the toolkit cannot start, and loading Qt only to learn that
    // cost a run without one (its message on standard error) tens of milliseconds. A
    // module that is not there is still looked for: why it did not load is told as
    // ever.
    if (!toolkitTried_ && !toolkitPlatformPossible() && toolkitModuleBeside(folderOf(executablePath())))
        return nullptr;
    GuiToolkit* gui = toolkit();
    return gui != nullptr && gui->start() ? gui : nullptr;
}

bool LinuxPlatform::startGui() { return runningToolkit() != nullptr; }

std::shared_ptr<const std::atomic<bool>> LinuxPlatform::preloadToolkit() const {
    if (toolkitTried_) return std::make_shared<const std::atomic<bool>>(true);
    return preloadToolkitLibraries(folderOf(executablePath()));
}

void LinuxPlatform::processWindowEvents() {
    if (toolkit_) toolkit_->processEvents();
}

// --- the process itself

std::vector<std::string> LinuxPlatform::programFileFolders() const {
    const std::string folder = folderOf(executablePath());
    return {folder, folder + "/../share/orvane", "/usr/share/orvane"};
}

std::string LinuxPlatform::executablePath() const {
    // Asked for by every look beside the program (settings, the toolkit's module);
    // the kernel is asked once.
    if (executablePath_.empty()) executablePath_ = linkedExecutablePath();
    return executablePath_;
}

std::string LinuxPlatform::linkedExecutablePath() {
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

std::string LinuxPlatform::settingsFilePath() const {
    // A Setting.ini beside the program makes a portable installation, as on Windows.
    const std::string program = executablePath();
    const std::string besideProgram = folderOf(program) + "/" + kSettingsFileName;
    struct stat facts {};
    if (::stat(besideProgram.c_str(), &facts) == 0 && S_ISREG(facts.st_mode)) return besideProgram;
    // Otherwise the user's own, since a program under /usr cannot write its folder.
    return userConfigFolder() + "/orvane/" + kSettingsFileName;
}

std::string LinuxPlatform::defaultFixedFolder() const { return homeFolder(); }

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

Platform::ProfileFile LinuxPlatform::readProfileFile(const std::string& file) {
    if (holdsNul(file)) return {};
    profile::FileText read = profile::readProfileFile(file);
    switch (read.state) {
    case profile::FileText::State::Read: return {ProfileFile::State::Read, std::move(read.content), {}};
    case profile::FileText::State::Unreadable: return {ProfileFile::State::Unreadable, {}, std::move(read.reason)};
    case profile::FileText::State::Missing: break;
    }
    return {};
}

void LinuxPlatform::pauseBeforeRereading(std::chrono::milliseconds pause) {
    // Another program holds the file: nothing of this one needs to go on meanwhile.
    std::this_thread::sleep_for(pause);
}

std::string LinuxPlatform::readProfileString(const std::string& file, const std::string& section,
                                             const std::string& key) {
    if (!refuseNul("read the settings", {file, section, key})) return {};
    return profile::readProfileValue(file, section, key);
}

Status LinuxPlatform::writeProfileString(const std::string& file, const std::string& section,
                                         const std::string& key, const std::string& value) {
    if (auto checked = refuseNul("write the settings", {file, section, key, value}); !checked) return checked;
    // The per-user settings folder does not exist before the first save.
    makeFolders(file.substr(0, file.rfind('/') + 1));
    errno = 0;
    if (profile::writeProfileValue(file, section, key, value)) return succeeded();
    // The settings window tells the person the save failed; whoever started the
    // program from a terminal learns why (once for the keys of one save).
    const Failure failure{"cannot write " + file + (errno != 0 ? std::string(": ") + std::strerror(errno) : "")};
    reportFailure(failure.reason);
    return failure;
}

// --- the shell

Status LinuxPlatform::shellOpen(WindowHandle /*owner*/, const std::string& target) {
    if (auto checked = refuseNul("open", {target}); !checked) return checked;
    // The desktop is reached through the toolkit's platform plugin.
    GuiToolkit* gui = runningToolkit();
    if (!gui) return Failure{"no display to open " + target + " on", FailureKind::NoDisplay};
    // Like the shell's "open": handed over, not waited for, its result not looked at.
    if (target.starts_with("mailto:") || target.starts_with("http://") || target.starts_with("https://"))
        gui->openLink(target);
    else
        gui->openFile(absolutePath(target));
    return succeeded();
}

Outcome<int> LinuxPlatform::moveToRecycleBin(WindowHandle /*owner*/, const std::string& path) {
    if (auto checked = refuseNul("move to the trash", {path}); !checked) return checked.failure();
    // The freedesktop trash, where the file stays recoverable; needs no display.
    GuiToolkit* gui = toolkit();
    if (!gui) return Failure{"no toolkit to move " + path + " to the trash"};
    switch (gui->moveToTrash(path)) {
        case GuiToolkit::TrashMove::Moved:
            return 0;
        case GuiToolkit::TrashMove::NotMoved:
            break;
        case GuiToolkit::TrashMove::TrashUnavailable:
            return Failure{"cannot move " + path + " to the trash: the account's trash cannot be made or written",
                           FailureKind::TrashNotWritable};
    }
    return 1;
}

// --- clipboard

// An empty text is what "cleared" means to the keepers, which serve what they were given.
Status LinuxPlatform::clearClipboard() { return putOnClipboard(""); }

Status LinuxPlatform::setClipboardText(const std::string& text) { return putOnClipboard(text); }

Status LinuxPlatform::putOnClipboard(const std::string& text) {
    if (auto checked = refuseNul("copy to the clipboard", {text}); !checked) return checked;
    GuiToolkit* gui = runningToolkit();
    const std::string platform = gui ? gui->platformName() : "";
    Status handed = Failure{"the clipboard needs an X11 or Wayland display, and none answers", FailureKind::NoDisplay};
    if (platform == "xcb")
        handed = handToClipboardKeeper(DisplayServer::X11, text);
    else if (platform.starts_with("wayland"))
        handed = handToClipboardKeeper(DisplayServer::Wayland, text);
    else if (gui)
        handed = Failure{"the clipboard needs an X11 or Wayland display, not Qt's " + platform + " platform",
                         FailureKind::NoDisplay};
    return handed;
}

// --- message box

Status LinuxPlatform::messageBox(const std::string& caption, const std::string& text, WindowHandle owner) {
    if (auto checked = refuseNul("show a message", {caption, text}); !checked) return checked;
    GuiToolkit* gui = runningToolkit();
    if (!gui) {
        // Without a display the message still reaches the person who started the run.
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return succeeded();
    }
    gui->messageBox(caption, text, owner, stopSignals_ ? stopSignals_->descriptor() : -1);
    return succeeded();
}

void LinuxPlatform::reportFailure(const std::string& reason) {
    // Clearing and then filling the clipboard fail alike, one after the other: the
    // person at the terminal needs the cause once.
    if (reason == lastReportedFailure_) return;
    lastReportedFailure_ = reason;
    std::fflush(stdout);
    std::fprintf(stderr, "orvane: %s\n", reason.c_str());
}

// --- the folder chooser

Outcome<std::optional<std::string>> LinuxPlatform::chooseFolder(WindowHandle owner, const std::string& title,
                                                                const std::string& startFolder) {
    if (auto checked = refuseNul("choose a folder", {title}); !checked) return checked.failure();
    GuiToolkit* gui = runningToolkit();
    if (!gui) {
        // The run ends as if the dialog had been cancelled; a person at a terminal
        // learns why.
        const Failure noDisplay{"the folder dialog cannot be shown: no X11 or Wayland display answers"};
        reportFailure(noDisplay.reason);
        return noDisplay;
    }
    // A start folder no file system can name opens the dialog where it opens by itself.
    return gui->chooseFolder(owner, title, holdsNul(startFolder) ? std::string() : startFolder,
                             stopSignals_ ? stopSignals_->descriptor() : -1);
}

// --- stop signals

void LinuxPlatform::catchStopSignals(bool catching) {
    if (catching == static_cast<bool>(stopSignals_)) return;
    if (catching) {
        stopSignals_ = std::make_unique<posix::StopSignals>();
        return;
    }
    stopSignalAfterCatch_ = stopSignals_->received();
    stopSignals_.reset();
}

int LinuxPlatform::stopSignal() const { return stopSignals_ ? stopSignals_->received() : stopSignalAfterCatch_; }

// --- windows

Outcome<std::unique_ptr<NativeWindow>> LinuxPlatform::createWindow(const WindowLayout& layout,
                                                                   WindowEventSink& events) {
    if (windowsElsewhere_) return windowsElsewhere_->createWindow(layout, events);
    GuiToolkit* gui = toolkit();
    if (!gui) return Failure{"no toolkit for the window " + std::string(layout.name)};
    // Without a display the window exists as data only (handle 0): the run can
    // still name it as owner, and a recycle step needs nothing more.
    gui->start();
    return gui->createWindow(layout, events);
}

int LinuxPlatform::runEventLoop() {
    // No toolkit loaded, no window to wait for.
    return toolkit_ ? toolkit_->runEventLoop() : 0;
}

void LinuxPlatform::endProcess(int status) {
    std::fflush(nullptr);
    // At once: no teardown of the toolkit, whose windows are closed already. The
    // clipboard's text, if any, is with its keeper.
    ::_exit(status);
}

}  // namespace orvane
