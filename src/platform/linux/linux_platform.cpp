#include "platform/linux/linux_platform.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "platform/linux/clipboard_keeper.h"
#include "platform/linux/gui_toolkit.h"
#include "platform/linux/posix_process.h"
#include "platform/linux/profile_file.h"

namespace orvane {

namespace {

// The toolkit module lives beside the program, so the program's folder is complete
// in itself wherever it is copied. Failing that, it is looked for where the dynamic
// loader looks for libraries: a program that links the module (the platform's
// tests) finds it through its run path. Never closed: Qt, once started, stays until
// the process ends.
std::unique_ptr<GuiToolkit> loadToolkit(const std::string& programFolder) {
    const std::string besideProgram = programFolder + "/" ORVANE_QT_MODULE_NAME;
    void* module = ::dlopen(besideProgram.c_str(), RTLD_NOW | RTLD_LOCAL);
    const std::string whyNot = module == nullptr ? ::dlerror() : "";
    if (module == nullptr) module = ::dlopen(ORVANE_QT_MODULE_NAME, RTLD_NOW | RTLD_LOCAL);
    void* factory = module != nullptr ? ::dlsym(module, kCreateGuiToolkitName) : nullptr;
    std::unique_ptr<GuiToolkit> toolkit(
        factory != nullptr ? reinterpret_cast<CreateGuiToolkit>(factory)(kGuiToolkitInterface) : nullptr);
    if (!toolkit) {
        // Without it the run has no windows: say why, once.
        std::fflush(stdout);
        std::cerr << "orvane: " << (module == nullptr ? whyNot : besideProgram + ": not a module of this build")
                  << std::endl;
    }
    return toolkit;
}

}  // namespace

LinuxPlatform::LinuxPlatform(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) arguments_.emplace_back(argv[i]);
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

// --- the process itself

void LinuxPlatform::explain(const std::string& line) const {
    std::fflush(stdout);
    std::cout.flush();
    std::cerr << "orvane: " << line << std::endl;
}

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
    const std::string program = executablePath();
    return program.substr(0, program.rfind('/') + 1) + "Setting.ini";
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
    // What this program printed so far comes before what the child prints.
    std::fflush(nullptr);
    std::cout.flush();

    const Outcome<pid_t> started = posix::startProgram(call.argv);
    if (!started) return started.failure();
    return posix::waitForExit(*started);
}

// --- the shell

Status LinuxPlatform::shellOpen(WindowHandle /*owner*/, const std::string& target) {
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
    GuiToolkit* gui = runningToolkit();
    const std::string platform = gui ? gui->platformName() : "";
    Status handed = Failure{"the clipboard needs an X11 or Wayland display, and none answers"};
    if (platform == "xcb")
        handed = handToClipboardKeeper(DisplayServer::X11, text);
    else if (platform.starts_with("wayland"))
        handed = handToClipboardKeeper(DisplayServer::Wayland, text);
    else if (gui)
        handed = Failure{"the clipboard needs an X11 or Wayland display, not Qt's " + platform + " platform"};
    if (!handed && !clipboardFailureExplained_) {
        clipboardFailureExplained_ = true;
        explain(handed.failure().reason);
    }
    return handed;
}

// --- message box

Status LinuxPlatform::messageBox(const std::string& caption, const std::string& text) {
    GuiToolkit* gui = runningToolkit();
    if (!gui) {
        // Without a display the message still reaches the person who started the run.
        std::fflush(stdout);
        std::cerr << caption << ": " << text << std::endl;
        return succeeded();
    }
    gui->messageBox(caption, text);
    return succeeded();
}

// --- the folder chooser

Outcome<ItemList> LinuxPlatform::browseForFolder(const BrowseInfo& info) {
    GuiToolkit* gui = runningToolkit();
    if (!gui) {
        // The run ends as if the dialog had been cancelled; a person at a terminal
        // learns why.
        const Failure noDisplay{"the folder dialog cannot be shown: no X11 or Wayland display answers"};
        explain(noDisplay.reason);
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
    if (message != kBffmSetSelection || wParam != 1 || !toolkit_) return 0;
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
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    // At once: no teardown of the toolkit, whose windows are closed already. The
    // clipboard's text, if any, is with its keeper.
    ::_exit(status);
}

}  // namespace orvane
