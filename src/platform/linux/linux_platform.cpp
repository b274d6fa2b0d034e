#include "platform/linux/linux_platform.h"

#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "platform/linux/gui_toolkit.h"
#include "platform/linux/profile_file.h"

extern char** environ;

namespace orvane {

namespace {

bool startsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

int waitForExit(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return status;
}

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
    // A program given by its path is started from there (a path with "/" is not searched).
    const char* program = call.program.empty() ? argv[0] : call.program.c_str();
    const int spawned = posix_spawnp(&pid, program, nullptr, nullptr, argv.data(), environ);
    if (spawned != 0) return Failure{"cannot start " + call.argv[0] + ": " + std::strerror(spawned)};

    const int status = waitForExit(pid);
    if (status < 0) return ProgramExit{ProgramExit::Kind::Unknown, 0};
    if (WIFEXITED(status)) return ProgramExit{ProgramExit::Kind::Exited, WEXITSTATUS(status)};
    if (WIFSIGNALED(status)) return ProgramExit{ProgramExit::Kind::Crashed, WTERMSIG(status)};
    return ProgramExit{ProgramExit::Kind::Unknown, 0};
}

// --- the shell

Status LinuxPlatform::shellOpen(WindowHandle /*owner*/, const std::string& target) {
    // The desktop is reached through the toolkit's platform plugin.
    GuiToolkit* gui = runningToolkit();
    if (!gui) return Failure{"no display to open " + target + " on"};
    // Like the shell's "open": handed over, not waited for, its result not looked at.
    if (startsWith(target, "mailto:") || startsWith(target, "http://") || startsWith(target, "https://"))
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

Status LinuxPlatform::clearClipboard() {
    GuiToolkit* gui = runningToolkit();
    if (!gui) return Failure{"no display for the clipboard"};
    gui->clearClipboard();
    return succeeded();
}

Status LinuxPlatform::setClipboardText(const std::string& text) {
    GuiToolkit* gui = runningToolkit();
    if (!gui) return Failure{"no display for the clipboard"};
    if (!gui->setClipboardText(text)) return Failure{"the clipboard did not take the text"};
    return succeeded();
}

void LinuxPlatform::keepClipboardAfterExit() {
    // Only a toolkit that was loaded can have put anything on the clipboard.
    if (toolkit_) toolkit_->keepClipboardAfterExit();
}

// --- message box

Status LinuxPlatform::messageBox(const std::string& caption, const std::string& text, WindowHandle owner) {
    GuiToolkit* gui = runningToolkit();
    if (!gui) {
        // Without a display the message still reaches the person who started the run.
        std::fflush(stdout);
        std::cerr << caption << ": " << text << std::endl;
        return succeeded();
    }
    gui->messageBox(caption, text, owner);
    return succeeded();
}

// --- the folder chooser

Outcome<ItemList> LinuxPlatform::browseForFolder(const BrowseInfo& info) {
    GuiToolkit* gui = runningToolkit();
    if (!gui) return Failure{"no display for the folder chooser"};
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
    keepClipboardAfterExit();
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    // At once: no teardown of the toolkit, whose windows are closed already.
    ::_exit(status);
}

}  // namespace orvane
