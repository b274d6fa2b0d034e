#include "platform/linux/linux_platform.h"

#include <dlfcn.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "platform/linux/clipboard_keeper.h"
#include "platform/linux/gui_toolkit.h"
#include "platform/linux/posix_process.h"
#include "platform/linux/profile_file.h"
#include "platform/system_text.h"
#include "platform/linux/watched_program.h"
#include "windows/frmProgress.h"

namespace orvane {

namespace {

// The toolkit module lives beside the program in a portable folder, so that folder is
// complete in itself wherever it is copied; an installation under a prefix keeps it
// in <prefix>/lib/orvane/modules/ beside <prefix>/bin/, in the private library folder
// Linux distributions give a program (a folder below it: packaging tools take a file
// directly in lib/<name>/ for a shared library the system's loader must be told
// about, which a module the program loads by its path is not). Both are found from the program's own place, so an
// installation can be moved. Failing those, it is looked for where the dynamic loader
// looks for libraries: a program that links the module (the platform's tests) finds
// it through its run path. Never closed: Qt, once started, stays until the process ends.
std::array<std::string, 3> modulePlaces(const std::string& programFolder) {
    return {programFolder + "/" ORVANE_QT_MODULE_NAME, programFolder + "/../lib/orvane/modules/" ORVANE_QT_MODULE_NAME,
            ORVANE_QT_MODULE_NAME};
}

std::unique_ptr<GuiToolkit> loadToolkit(const std::string& programFolder) {
    const std::array<std::string, 3> places = modulePlaces(programFolder);
    void* module = nullptr;
    std::string whyNot;
    for (const std::string& place : places) {
        module = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module != nullptr) {
            whyNot = place + ": not a module of this build";  // told only when it serves nothing
            break;
        }
        // The reason worth telling is the first one: beside the program, or else the
        // installed module that is there and did not load.
        const char* reason = ::dlerror();
        if (whyNot.empty() || (&place == &places[1] && ::access(place.c_str(), F_OK) == 0)) whyNot = reason;
    }
    void* factory = module != nullptr ? ::dlsym(module, kCreateGuiToolkitName) : nullptr;
    std::unique_ptr<GuiToolkit> toolkit(
        factory != nullptr ? reinterpret_cast<CreateGuiToolkit>(factory)(kGuiToolkitInterface) : nullptr);
    if (!toolkit) {
        // Without it the run has no windows: say why, once.
        std::fflush(stdout);
        std::fprintf(stderr, "orvane: %s\n", whyNot.c_str());
    }
    return toolkit;
}

constexpr char kSettingsFileName[] = "Setting.ini";

// $HOME, or, without it (a service, a stripped environment), the account's home
// folder from the user database.
std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return home;
    const passwd* account = ::getpwuid(::getuid());
    return account != nullptr && account->pw_dir != nullptr ? account->pw_dir : "/";
}

// $XDG_CONFIG_HOME, or ~/.config when it is unset or not absolute (the XDG base
// directory rules say a relative value is to be ignored).
std::string userConfigFolder() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome != nullptr && configHome[0] == '/') return configHome;
    const std::string home = homeFolder();
    return (home.ends_with('/') ? home : home + '/') + ".config";
}

// Makes the folder and its missing parents, private to the user as the XDG rules ask
// of the folders they name. A folder that cannot be made shows up as a failed write.
void makeFolders(const std::string& folder) {
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
        ::mkdir(folder.substr(0, slash).c_str(), 0700);
}

// $XDG_CACHE_HOME, or ~/.cache when it is unset or not absolute.
std::string userCacheFolder() {
    const char* cacheHome = std::getenv("XDG_CACHE_HOME");
    if (cacheHome != nullptr && cacheHome[0] == '/') return cacheHome;
    const std::string home = homeFolder();
    return (home.ends_with('/') ? home : home + '/') + ".cache";
}

}  // namespace

Outcome<std::string> LinuxPlatform::temporaryFolder() {
    const std::string folder = userCacheFolder() + "/orvane";
    makeFolders(folder + "/");
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return Failure{"cannot make the folder " + folder};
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
        const std::string program = executablePath();
        toolkit_ = loadToolkit(program.substr(0, program.rfind('/')));
    }
    return toolkit_.get();
}

GuiToolkit* LinuxPlatform::runningToolkit() {
    GuiToolkit* gui = toolkit();
    return gui != nullptr && gui->start() ? gui : nullptr;
}

bool LinuxPlatform::startGui() { return runningToolkit() != nullptr; }

std::shared_ptr<const std::atomic<bool>> LinuxPlatform::preloadToolkit() const {
    auto loaded = std::make_shared<std::atomic<bool>>(false);
    if (toolkitTried_) {
        *loaded = true;
        return loaded;
    }
    // Loading and relocating Qt and what it depends on is most of what the toolkit
    // costs at start; done beside the main thread, the run goes on watching
    // Ghostscript meanwhile. Nothing of Qt runs there (no object is made, no function
    // called): the module is only mapped, and the main thread's load later finds it.
    // Detached: a run that ends first does not wait for it.
    const std::string program = executablePath();
    const auto named = [](const char* variable) {
        const char* value = std::getenv(variable);
        return value != nullptr && *value != '\0';
    };
    const std::array<const char*, 2> plugins{
        named("DISPLAY") ? ORVANE_QT_PLATFORM_PLUGINS "/libqxcb.so" : nullptr,
        named("WAYLAND_DISPLAY") ? ORVANE_QT_PLATFORM_PLUGINS "/libqwayland-generic.so" : nullptr};
    std::thread([places = modulePlaces(program.substr(0, program.rfind('/'))), plugins, loaded] {
        for (const std::string& place : places)
            if (::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL) != nullptr) break;
        // And the platform plugin Qt will load for the display, with its own libraries
        // (where Qt was installed when the program was built; a guess that costs
        // nothing when wrong: Qt finds its plugin itself).
        for (const char* plugin : plugins)
            if (plugin != nullptr) ::dlopen(plugin, RTLD_NOW | RTLD_LOCAL);
        *loaded = true;
    }).detach();
    return loaded;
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

std::string LinuxPlatform::settingsFilePath() const {
    // A Setting.ini beside the program makes a portable installation, as on Windows.
    const std::string program = executablePath();
    const std::string besideProgram = program.substr(0, program.rfind('/') + 1) + kSettingsFileName;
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

// --- Ghostscript

namespace {

// Ghostscript still running this long after its start gets the progress window; a
// shorter run never loads the toolkit for it.
constexpr std::chrono::milliseconds kProgressGrace{500};

bool displayNamed() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

// The progress window (frmProgress) over the toolkit, for one run of Ghostscript.
class ProgressWindow final : public ProgressDisplay {
public:
    ProgressWindow(LinuxPlatform& platform, const ProgramCall& call) : platform_(platform), call_(call), form_(platform) {}

    Showing show() override {
        if (!loaded_) loaded_ = platform_.preloadToolkit();
        if (!*loaded_) return Showing::NotYet;
        if (!platform_.startGui()) return Showing::Never;
        const std::string& subject = call_.subject;
        const Status shown = form_.Show(subject.substr(subject.rfind('/') + 1), call_.index, call_.total);
        return shown ? Showing::Shown : Showing::Never;
    }

    bool refresh(std::chrono::milliseconds elapsed, const std::vector<std::string>& lines) override {
        const long seconds = static_cast<long>(elapsed.count() / 1000);
        if (seconds != shownSeconds_) form_.ShowElapsed(shownSeconds_ = seconds);
        if (lines != shownLines_) form_.ShowOutput(shownLines_ = lines);
        platform_.processWindowEvents();
        return form_.CancelRequested();
    }

    void close() override {
        (void)form_.Unload();
        platform_.processWindowEvents();
    }

private:
    LinuxPlatform& platform_;
    const ProgramCall& call_;
    std::shared_ptr<const std::atomic<bool>> loaded_;  // the toolkit's libraries are mapped
    frmProgress form_;
    long shownSeconds_ = 0;
    std::vector<std::string> shownLines_;
};

}  // namespace

Outcome<ProgramExit> LinuxPlatform::runProgram(const ProgramCall& call) {
    if (auto checked = refuseNul("start a program", call.argv); !checked) return checked.failure();
    // What this program printed so far comes before what the child prints.
    std::fflush(nullptr);

    // A program the platform found by its path is started from there; otherwise
    // argv[0] is looked up on the search path.
    std::vector<std::string> argv = call.argv;
    if (!call.program.empty() && !argv.empty()) argv.front() = call.program;
    // Without a display nothing can be shown: the program writes straight to our
    // output, as if started alone.
    if (!displayNamed()) return runUnwatched(argv);
    ProgressWindow progress(*this, call);
    return runWatched(argv, progress, kProgressGrace);
}

void LinuxPlatform::processWindowEvents() {
    if (toolkit_) toolkit_->processEvents();
}

// --- the shell

Status LinuxPlatform::shellOpen(WindowHandle /*owner*/, const std::string& target) {
    if (auto checked = refuseNul("open", {target}); !checked) return checked;
    // The desktop is reached through the toolkit's platform plugin.
    GuiToolkit* gui = runningToolkit();
    if (!gui) return Failure{"no display to open " + target + " on"};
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
    return gui->moveToTrash(path) ? 0 : 1;
}

// --- clipboard

// An empty text is what "cleared" means to the keepers, which serve what they were given.
Status LinuxPlatform::clearClipboard() { return putOnClipboard(""); }

Status LinuxPlatform::setClipboardText(const std::string& text) { return putOnClipboard(text); }

Status LinuxPlatform::putOnClipboard(const std::string& text) {
    if (auto checked = refuseNul("copy to the clipboard", {text}); !checked) return checked;
    GuiToolkit* gui = runningToolkit();
    const std::string platform = gui ? gui->platformName() : "";
    Status handed = Failure{"the clipboard needs an X11 or Wayland display, and none answers"};
    if (platform == "xcb")
        handed = handToClipboardKeeper(DisplayServer::X11, text);
    else if (platform.starts_with("wayland"))
        handed = handToClipboardKeeper(DisplayServer::Wayland, text);
    else if (gui)
        handed = Failure{"the clipboard needs an X11 or Wayland display, not Qt's " + platform + " platform"};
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
    gui->messageBox(caption, text, owner);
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

Outcome<ItemList> LinuxPlatform::browseForFolder(const BrowseInfo& info) {
    if (auto checked = refuseNul("choose a folder", {info.title}); !checked) return checked.failure();
    GuiToolkit* gui = runningToolkit();
    if (!gui) {
        // The run ends as if the dialog had been cancelled; a person at a terminal
        // learns why.
        const Failure noDisplay{"the folder dialog cannot be shown: no X11 or Wayland display answers"};
        reportFailure(noDisplay.reason);
        return noDisplay;
    }
    std::optional<std::string> chosen = gui->chooseFolder(info);
    if (!chosen) return ItemList{0};
    auto folder = std::make_unique<ChosenFolder>(ChosenFolder{std::move(*chosen)});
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
    // text is a path, not an item list), and only while a chooser is open.
    if (message != kBffmSetSelection || wParam != 1 || !toolkit_ || holdsNul(text)) return 0;
    toolkit_->selectFolder(window, text);
    return 0;
}

// --- windows

Outcome<std::unique_ptr<NativeWindow>> LinuxPlatform::createWindow(const WindowLayout& layout,
                                                                   WindowEventSink& events) {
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
