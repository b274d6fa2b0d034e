#pragma once
// The harness of the end-to-end tests: the built program started as a process with
// its own folder, Setting.ini, HOME and XDG folders, and, only where a test wants one,
// the display; its output collected and its message boxes answered as a user would.
//
// Each test copies the program into a folder of its own, so that it finds its own
// Setting.ini beside it, and runs it with an environment of its own.

#include <sys/resource.h>
#include <sys/types.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "build_settings.h"
#include "test_files.h"

namespace e2e {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Long enough for any conversion here; a program that still runs then is stuck.
constexpr auto kPatience = std::chrono::seconds(60);

using testsupport::makeExecutable;
using testsupport::readFile;
using testsupport::waitFor;
using testsupport::writeFile;

// A one-page PostScript file whose page says `text`, so a PDF tells which file it came from.
void writePostScript(const fs::path& path, const std::string& text);

struct Launch {
    std::vector<std::string> argv;  // argv[0] is a path or found on PATH
    std::vector<std::string> environment;
    fs::path folder;                   // the current folder of the process
    bool answerMessageBoxes = false;   // press OK on each message box of the program
    // The program's windows live in a Wayland compositor nested in the X server, out
    // of xdotool's sight: Return is pressed into the compositor's window instead.
    bool boxesInNestedCompositor = false;
    // Instead of answering message boxes: what the test does while the program runs,
    // looked at every 100 ms with nothing to read.
    std::function<void(const std::vector<std::string>& environment)> meanwhile{};
    // A third pipe, on descriptor 3 of the process, read like stdout and stderr: a
    // caller that reads the program's output that way waits for every holder of it.
    bool pipeOnDescriptor3 = false;
    // Standard output a pipe that nobody reads: its read end stays open (a write never
    // fails) until the program has ended, and what it holds then is Finished::out.
    bool stdoutUnread = false;
    // What the test does to the running program, looked at every 100 ms with nothing
    // to read (whether or not message boxes are answered).
    std::function<void(pid_t program)> whileRunning{};
    // The program leads a process group of its own, as a shell's job does: a
    // signal to that group is what a Ctrl+C in the terminal sends.
    bool ownProcessGroup = false;
    std::chrono::seconds patience = kPatience;
    // The program's limit of open descriptors (its soft RLIMIT_NOFILE), as `ulimit -n`
    // sets it for a program started from a shell; nothing: the test's own.
    std::optional<rlim_t> openFiles{};
};

struct Finished {
    bool exited = false;  // ended by itself (not killed by a signal or by us)
    int status = -1;
    std::string out;
    std::string err;
    int messageBoxes = 0;  // message boxes answered
    bool descriptor3Closed = false;  // the pipe on descriptor 3 reached its end in time
};

std::vector<std::string> lines(const std::string& text);

// The names in a folder (not below it), to compare with what should be there.
std::set<std::string> namesIn(const fs::path& folder);

// Presses OK on every visible message box of the program. A box that is still up at
// the next look gets the key again (xdotool may have sent it before the box took input).
void answerMessageBoxes(const std::vector<std::string>& environment, std::set<std::string>& answered);

// Starts the program from its argument vector (no shell), collects stdout and stderr
// until both close, and waits for its end.
Finished runProcess(const Launch& launch);

std::string pdfText(const fs::path& pdf);

std::string searchPath(const std::string& program);

// How many Ghostscript runs the program may have at once here: its CPU affinity.
int processorsHere();

// Starts a program that runs beside the test, its output thrown away.
pid_t startBeside(const std::vector<std::string>& argvWords, const std::vector<std::string>& environment);

// Ends a program started beside the test: asked first, killed when it does not listen.
void stopBeside(pid_t pid);

// The keeper the program left behind serves the X clipboard until another program
// takes it: an owner of the test's that serves one request, and that request, end it.
// The owner's text (written into the folder) read back is the sign that it has taken
// the clipboard.
void takeXClipboardBack(const std::vector<std::string>& display, const fs::path& folder);

// A Ghostscript double that is done at once: a PDF with nothing but its first line and
// its end, and a line on stdout.
extern const char* const kQuickGhostscript;

inline const std::string kTitle = orvane::build::kApplicationTitle;

// A message box as it reaches stderr when there is no display.
inline std::string printedMessage(const std::string& text) { return kTitle + ": " + text + "\n"; }

class Orvane : public testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"bin", "home", "run", "work", "tools"}) fs::create_directory(root_ / folder);
        fs::permissions(root_ / "run", fs::perms::owner_all);
        fs::copy_file(ORVANE_PROGRAM, program(), fs::copy_options::overwrite_existing);
        makeExecutable(program());
        // The program's folder is complete with the Qt module beside the program.
        fs::copy_file(ORVANE_QT_MODULE, qtModule(), fs::copy_options::overwrite_existing);
        // And with the program's own files, as the build tree has them beside it.
        fs::copy_file(fs::path(ORVANE_PROGRAM).parent_path() / kIntentDefinition, intentDefinition(),
                      fs::copy_options::overwrite_existing);
    }

    void TearDown() override {
        if (keeperLeftOnX_) takeXClipboardBack(environment(true, standardPath()), root_);
    }

    fs::path program() const { return root_ / "bin" / "orvane"; }
    fs::path qtModule() const { return root_ / "bin" / fs::path(ORVANE_QT_MODULE).filename(); }
    static constexpr const char* kIntentDefinition = "pdfa-output-intent.ps";
    fs::path intentDefinition() const { return root_ / "bin" / kIntentDefinition; }
    fs::path work() const { return root_ / "work"; }
    fs::path trash() const { return root_ / "data" / "Trash"; }

    void settings(const std::string& content) const { writeFile(root_ / "bin" / "Setting.ini", content); }

    // A program of the test's own that comes first on PATH; where it is.
    fs::path tool(const std::string& name, const std::string& script) const {
        writeFile(root_ / "tools" / name, script);
        makeExecutable(root_ / "tools" / name);
        return root_ / "tools" / name;
    }

    std::vector<std::string> environment(bool display, const std::string& path) const {
        std::vector<std::string> variables{
            "PATH=" + path,
            "HOME=" + (root_ / "home").string(),
            "XDG_DATA_HOME=" + (root_ / "data").string(),
            "XDG_CONFIG_HOME=" + (root_ / "home" / ".config").string(),
            "XDG_RUNTIME_DIR=" + (root_ / "run").string(),
            "LANG=C.UTF-8",
        };
        if (display) {
            for (const char* name : {"DISPLAY", "XAUTHORITY"})
                if (const char* value = std::getenv(name)) variables.push_back(std::string(name) + "=" + value);
        }
        return variables;
    }

    std::string standardPath() const {
        const char* path = std::getenv("PATH");
        return (root_ / "tools").string() + ":" + (path ? path : "/usr/bin:/bin");
    }

    Finished orvane(const std::vector<std::string>& arguments, bool display = false) const {
        return orvaneWithPath(arguments, standardPath(), display);
    }

    Finished orvaneWithPath(const std::vector<std::string>& arguments, const std::string& path, bool display) const {
        std::vector<std::string> argv{program().string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return runProcess({argv, environment(display, path), work(), display});
    }

    bool trashIsEmpty() const { return !fs::exists(trash() / "files") || fs::is_empty(trash() / "files"); }

    // No shell ever ran a file name: the "touch pwned" inside the names did nothing.
    void expectNothingRanThroughAShell() const {
        for (const auto& entry : fs::recursive_directory_iterator(root_))
            EXPECT_EQ(entry.path().filename().string().rfind("pwned", 0), std::string::npos) << entry.path();
    }

    testsupport::TempFolder folder_{"orvane-e2e"};
    fs::path root_ = folder_.path();
    bool keeperLeftOnX_ = false;  // a run copied to the X clipboard: its keeper still serves
};

}  // namespace e2e
