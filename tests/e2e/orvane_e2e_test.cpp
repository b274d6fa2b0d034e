// The built program as a user meets it: started as a process with a file name, the
// real Ghostscript converting, Setting.ini beside the program, the trash, and, under
// Xvfb, the clipboard and the desktop's "open".
//
// Each test copies the program into a folder of its own, so that it finds its own
// Setting.ini beside it, and runs it with an environment of its own: HOME, the XDG
// folders and, only where the test wants one, the display.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "build_settings.h"
#include "run/modOrvane.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Long enough for any conversion here; a program that still runs then is stuck.
constexpr auto kPatience = std::chrono::seconds(60);

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void writeFile(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

void makeExecutable(const fs::path& path) {
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

// A one-page PostScript file whose page says `text`, so a PDF tells which file it came from.
void writePostScript(const fs::path& path, const std::string& text) {
    writeFile(path, "%!PS\n/Helvetica findfont 20 scalefont setfont\n72 700 moveto (" + text + ") show\nshowpage\n");
}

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
    std::chrono::seconds patience = kPatience;
};

struct Finished {
    bool exited = false;  // ended by itself (not killed by a signal or by us)
    int status = -1;
    std::string out;
    std::string err;
    int messageBoxes = 0;  // message boxes answered
    bool descriptor3Closed = false;  // the pipe on descriptor 3 reached its end in time
};

Finished runProcess(const Launch& launch);

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

// Presses OK on every visible message box of the program. A box that is still up at
// the next look gets the key again (xdotool may have sent it before the box took input).
void answerMessageBoxes(const std::vector<std::string>& environment, std::set<std::string>& answered) {
    const Finished search = runProcess(
        {{"xdotool", "search", "--onlyvisible", "--name", std::string("^") + orvane::build::kApplicationTitle + "$"},
         environment,
         fs::current_path()});
    for (const std::string& window : lines(search.out)) {
        // The progress window carries the same title; Return there would press "中止".
        // A message box is a dialog window, the program's own windows are not.
        const Finished type = runProcess({{"xprop", "-id", window, "_NET_WM_WINDOW_TYPE"}, environment,
                                          fs::current_path()});
        if (type.out.find("_NET_WM_WINDOW_TYPE_DIALOG") == std::string::npos) continue;
        runProcess({{"xdotool", "key", "--window", window, "Return"}, environment, fs::current_path()});
        answered.insert(window);
    }
}

// The nested compositor's window covers the X screen's top left corner; the pointer
// over it gives it the keyboard, and the compositor hands the key to its active
// window, the message box.
void pressReturnInNestedCompositor(const std::vector<std::string>& environment) {
    runProcess({{"xdotool", "mousemove", "200", "200", "key", "Return"}, environment, fs::current_path()});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

// Starts the program from its argument vector (no shell), collects stdout and stderr
// until both close, and waits for its end.
Finished runProcess(const Launch& launch) {
    Finished finished;
    int pipes[3][2] = {{-1, -1}, {-1, -1}, {-1, -1}};
    const int streams = launch.pipeOnDescriptor3 ? 3 : 2;
    for (int i = 0; i < streams; ++i)
        if (::pipe2(pipes[i], O_CLOEXEC) != 0) return finished;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipes[0][1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipes[1][1], STDERR_FILENO);
    if (launch.pipeOnDescriptor3) posix_spawn_file_actions_adddup2(&actions, pipes[2][1], 3);
    posix_spawn_file_actions_addchdir_np(&actions, launch.folder.c_str());

    std::vector<std::string> words = launch.argv;
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = launch.environment;
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);

    // The program itself is named by path; helpers such as xdotool are found on the
    // test's own PATH.
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    for (int i = 0; i < streams; ++i) ::close(pipes[i][1]);
    if (spawned != 0) {
        for (int i = 0; i < streams; ++i) ::close(pipes[i][0]);
        finished.err = std::string("cannot start ") + argv[0];
        return finished;
    }

    std::set<std::string> answered;
    pollfd fds[3] = {{pipes[0][0], POLLIN, 0}, {pipes[1][0], POLLIN, 0}, {pipes[2][0], POLLIN, 0}};
    std::string descriptor3;
    std::string* sinks[3] = {&finished.out, &finished.err, &descriptor3};
    const auto deadline = Clock::now() + launch.patience;
    // Xvfb now and then refuses a connection made at the very moment another client
    // connects; looking for message boxes only once the program has had its time to
    // connect keeps xdotool out of its way.
    const auto firstLook = Clock::now() + std::chrono::milliseconds(600);
    int open = streams;
    bool killed = false;
    // A pipe still held by something the program left behind must not hold the test.
    while (open > 0 && Clock::now() < deadline + std::chrono::seconds(5)) {
        if (Clock::now() > deadline && !killed) {
            ::kill(pid, SIGKILL);
            killed = true;
        }
        if (::poll(fds, static_cast<nfds_t>(streams), 100) == 0 && launch.answerMessageBoxes &&
            Clock::now() > firstLook) {
            if (launch.meanwhile)
                launch.meanwhile(launch.environment);
            else if (launch.boxesInNestedCompositor)
                pressReturnInNestedCompositor(launch.environment);
            else
                answerMessageBoxes(launch.environment, answered);
        }
        for (int i = 0; i < streams; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
                if (i == 2) finished.descriptor3Closed = true;
            }
        }
    }
    for (int i = 0; i < streams; ++i)
        if (fds[i].fd >= 0) ::close(fds[i].fd);
    int status = 0;
    pid_t collected;
    // With every pipe closed the program has ended or is ending; a pipe still open
    // may be held by something it left behind while it has ended long ago.
    while ((collected = ::waitpid(pid, &status, open == 0 ? 0 : WNOHANG)) < 0 && errno == EINTR) {
    }
    if (collected == 0) {  // still running after everything
        ::kill(pid, SIGKILL);
        killed = true;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    finished.exited = WIFEXITED(status) && !killed;
    finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    finished.messageBoxes = static_cast<int>(answered.size());
    return finished;
}

std::string pdfText(const fs::path& pdf) {
    return runProcess({{"pdftotext", pdf.string(), "-"}, {"PATH=/usr/bin:/bin"}, fs::current_path()}).out;
}

std::string searchPath(const std::string& program) {
    std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    for (std::string folder; std::getline(path, folder, ':');) {
        const fs::path candidate = fs::path(folder) / program;
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

// Waits until another process has written the file; false when it never came.
bool waitFor(const std::function<bool()>& condition) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return true;
}

// Starts a program that runs beside the test, its output thrown away.
pid_t startBeside(const std::vector<std::string>& argvWords, const std::vector<std::string>& environment) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> words = argvWords;
    std::vector<std::string> variables = environment;
    std::vector<char*> argv, envp;
    for (std::string& word : words) argv.push_back(word.data());
    for (std::string& variable : variables) envp.push_back(variable.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Ends a program started beside the test: asked first, killed when it does not listen.
void stopBeside(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 40; ++i) {
        if (::waitpid(pid, &status, WNOHANG) != 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
}

// The keeper the program left behind serves the X clipboard until another program
// takes it: an owner of the test's that serves one request, and that request, end it.
void takeXClipboardBack(const std::vector<std::string>& display) {
    const pid_t owner = startBeside({"xclip", "-quiet", "-loops", "1", "-selection", "clipboard", "-in"}, display);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    runProcess({{"xclip", "-o", "-selection", "clipboard"}, display, fs::current_path()});
    stopBeside(owner);
}

const std::string kTitle = orvane::build::kApplicationTitle;

// A message box as it reaches stderr when there is no display.
std::string printedMessage(const std::string& text) { return kTitle + ": " + text + "\n"; }

class Orvane : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "orvane-e2e-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        for (const char* folder : {"bin", "home", "run", "work", "tools"}) fs::create_directory(root_ / folder);
        fs::permissions(root_ / "run", fs::perms::owner_all);
        fs::copy_file(ORVANE_PROGRAM, program(), fs::copy_options::overwrite_existing);
        makeExecutable(program());
        // The program's folder is complete with the Qt module beside the program.
        fs::copy_file(ORVANE_QT_MODULE, qtModule(), fs::copy_options::overwrite_existing);
    }

    void TearDown() override {
        if (keeperLeftOnX_) takeXClipboardBack(environment(true, standardPath()));
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    fs::path program() const { return root_ / "bin" / "orvane"; }
    fs::path qtModule() const { return root_ / "bin" / fs::path(ORVANE_QT_MODULE).filename(); }
    fs::path work() const { return root_ / "work"; }
    fs::path trash() const { return root_ / "data" / "Trash"; }

    void settings(const std::string& content) const { writeFile(root_ / "bin" / "Setting.ini", content); }

    // A program of the test's own that comes first on PATH.
    void tool(const std::string& name, const std::string& script) const {
        writeFile(root_ / "tools" / name, script);
        makeExecutable(root_ / "tools" / name);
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

    fs::path root_;
    bool keeperLeftOnX_ = false;  // a run copied to the X clipboard: its keeper still serves
};

// --- Conversions

TEST_F(Orvane, ConvertsTheShippedSampleBesideIt) {
    fs::copy_file(fs::path(ORVANE_SOURCE_DIR) / "examples" / "sample.ps", work() / "sample.ps");

    const Finished run = orvane({(work() / "sample.ps").string()});

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find(kTitle), std::string::npos) << run.err;  // no message
    ASSERT_TRUE(fs::exists(work() / "sample.pdf"));
    EXPECT_NE(pdfText(work() / "sample.pdf").find("Orvane sample page"), std::string::npos);
    EXPECT_TRUE(fs::exists(work() / "sample.ps"));
}

TEST_F(Orvane, WritesIntoTheFixedFolder) {
    fs::create_directory(root_ / "PDF 出力");
    settings("[PDFOUT]\r\nPath=" + (root_ / "PDF 出力").string() + "\r\n");
    writePostScript(work() / "report.ps", "fixed folder page");

    const Finished run = orvane({(work() / "report.ps").string()});

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(fs::exists(work() / "report.pdf"));
    ASSERT_TRUE(fs::exists(root_ / "PDF 出力" / "report.pdf"));
    EXPECT_NE(pdfText(root_ / "PDF 出力" / "report.pdf").find("fixed folder page"), std::string::npos);
}

TEST_F(Orvane, TakesARelativeNameFromTheCurrentFolder) {
    writePostScript(work() / "relative name.ps", "relative page");

    const Finished run = orvane({"relative name.ps"});

    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(fs::exists(work() / "relative name.pdf"));
    EXPECT_NE(pdfText(work() / "relative name.pdf").find("relative page"), std::string::npos);
}

// Setting.ini beside the program makes a portable folder; without one, the settings
// are the user's, in $XDG_CONFIG_HOME/orvane/.
TEST_F(Orvane, ReadsTheUsersSettingsUnlessSettingsLieBesideTheProgram) {
    fs::create_directories(root_ / "home" / ".config" / "orvane");
    fs::create_directory(root_ / "user pdf");
    writeFile(root_ / "home" / ".config" / "orvane" / "Setting.ini", "[PDFOUT]\nPath=" + (root_ / "user pdf").string() + "\n");
    writePostScript(work() / "report.ps", "user settings");

    Finished run = orvane({(work() / "report.ps").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(root_ / "user pdf" / "report.pdf"));
    EXPECT_FALSE(fs::exists(work() / "report.pdf"));

    settings("[PDFOUT]\nPath=Default\n");
    run = orvane({(work() / "report.ps").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(work() / "report.pdf"));
}

// --- The command line's two questions

TEST_F(Orvane, AnswersVersionAndHelpWithStatusZero) {
    Finished run = orvane({"--version"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "PDF作成Orvane 1.5.6\n");
    EXPECT_EQ(run.err, "");

    run = orvane({"--help"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    for (const std::string& part : {std::string("Usage: orvane"), std::string("使い方: orvane"),
                                    (root_ / "home" / ".config" / "orvane" / "Setting.ini").string()})
        EXPECT_NE(run.out.find(part), std::string::npos) << part << " not in:\n" << run.out;
}

// A file of that name in the current folder is a file to convert, as before.
TEST_F(Orvane, ConvertsAFileNamedLikeAnOption) {
    writePostScript(work() / "--help", "a file called --help");
    writePostScript(work() / "--help.ps", "a file called --help");

    const Finished run = orvane({"--help"});

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find("Usage"), std::string::npos) << run.out;
    ASSERT_TRUE(fs::exists(work() / "--help.pdf"));
}

struct NameCase {
    const char* label;
    const char* file;  // in the work folder
    const char* pdf;
    friend std::ostream& operator<<(std::ostream& out, const NameCase& row) { return out << row.label; }
};

class OrvaneNames : public Orvane, public testing::WithParamInterface<NameCase> {};

TEST_P(OrvaneNames, ConvertsExactlyTheFileNamed) {
    const NameCase& c = GetParam();
    writePostScript(work() / c.file, std::string("page of ") + c.label);
    // A decoy beside it: a shell splitting or expanding the name would find this one.
    writePostScript(work() / "decoy.ps", "decoy page");

    const Finished run = orvane({(work() / c.file).string()});

    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(fs::exists(work() / c.pdf)) << run.err;
    EXPECT_NE(pdfText(work() / c.pdf).find(std::string("page of ") + c.label), std::string::npos);
    EXPECT_FALSE(fs::exists(work() / "decoy.pdf"));
    expectNothingRanThroughAShell();
}

INSTANTIATE_TEST_SUITE_P(
    Names, OrvaneNames,
    testing::Values(NameCase{"japanese", "日本語のファイル.ps", "日本語のファイル.pdf"},
                    NameCase{"blanks", "a  b c.ps", "a  b c.pdf"},
                    NameCase{"doubleQuotes", "say \"hi\".ps", "say \"hi\".pdf"},
                    NameCase{"singleQuote", "it's.ps", "it's.pdf"},
                    NameCase{"dollar", "$HOME $(touch pwned-dollar).ps", "$HOME $(touch pwned-dollar).pdf"},
                    NameCase{"backquotes", "`touch pwned-backquote`.ps", "`touch pwned-backquote`.pdf"},
                    NameCase{"semicolon", "x; touch pwned-semicolon.ps", "x; touch pwned-semicolon.pdf"},
                    NameCase{"percent", "100%d.ps", "100%d.pdf"},
                    NameCase{"glob", "decoy*.ps", "decoy*.pdf"}),
    [](const auto& row) { return std::string(row.param.label); });

// --- Failures

TEST_F(Orvane, WithoutGhostscriptTellsSoAndDoesNothingElse) {
    settings("[Command]\nCopy=Yes\nOpen=Yes\nPDFOpen=Yes\nPSKill=Yes\n");
    writePostScript(work() / "report.ps", "never converted");
    fs::create_directory(root_ / "nothing");  // the only folder on PATH: no gs in it

    const Finished run = orvaneWithPath({(work() / "report.ps").string()}, (root_ / "nothing").string(), false);

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_NE(run.status, 0);
    // Why, for the terminal user, then the run's own message.
    EXPECT_EQ(run.err, "orvane: cannot start gs: No such file or directory\n" +
                           printedMessage(orvane::message::kGhostscriptRoute));
    EXPECT_TRUE(fs::exists(work() / "report.ps"));
    EXPECT_FALSE(fs::exists(work() / "report.pdf"));
    EXPECT_TRUE(trashIsEmpty());
}

struct FailingCase {
    const char* label;
    bool inputExists;
    bool missingOutputFolder;
    bool folderAtPdf;  // a folder stands where the PDF would go
    const char* message;
    friend std::ostream& operator<<(std::ostream& out, const FailingCase& row) { return out << row.label; }
};

class OrvaneFailingGhostscript : public Orvane, public testing::WithParamInterface<FailingCase> {};

TEST_P(OrvaneFailingGhostscript, KeepsTheSourceAndEndsWithAFailure) {
    const FailingCase& c = GetParam();
    std::string ini = "[Command]\nPSKill=Yes\n";
    const fs::path output = c.missingOutputFolder ? root_ / "no" / "such folder" : work();
    if (c.missingOutputFolder) ini += "[PDFOUT]\nPath=" + output.string() + "\n";
    settings(ini);
    if (c.inputExists) writePostScript(work() / "report.ps", "not converted");
    if (c.folderAtPdf) fs::create_directory(work() / "report.pdf");
    // Records whether Ghostscript was started at all.
    const std::string realGs = searchPath("gs");
    ASSERT_FALSE(realGs.empty());
    tool("gs", "#!/bin/sh\ntouch '" + (root_ / "gs-started").string() + "'\nexec '" + realGs + "' \"$@\"\n");

    const Finished run = orvane({(work() / "report.ps").string()});

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_NE(run.status, 0);
    // The message and, on its second line, the path it is about.
    const std::string path = c.folderAtPdf ? (work() / "report.pdf").string()
                             : c.missingOutputFolder ? output.string() + "/"
                                                     : (work() / "report.ps").string();
    EXPECT_EQ(run.err, printedMessage(std::string(c.message) + "\n" + path)) << run.err;
    EXPECT_FALSE(fs::exists(root_ / "gs-started"));  // Ghostscript never started
    EXPECT_EQ(fs::exists(work() / "report.ps"), c.inputExists);
    EXPECT_TRUE(trashIsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Causes, OrvaneFailingGhostscript,
    testing::Values(FailingCase{"missingInput", false, false, false, orvane::message::kInputMissing},
                    FailingCase{"missingOutputFolder", true, true, false, orvane::message::kOutputFolderMissing},
                    FailingCase{"folderWhereThePdfGoes", true, false, true, orvane::message::kPdfNotWritable}),
    [](const auto& row) { return std::string(row.param.label); });

// The PDF takes the name up to the first dot: report.ps and report.v2.ps both make
// report.pdf. A second version that Ghostscript cannot convert must not cost the PDF
// of the first.
TEST_F(Orvane, AFailedConversionKeepsThePreviousPdf) {
    writePostScript(work() / "report.ps", "first version");
    const Finished first = orvane({(work() / "report.ps").string()});
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string good = readFile(work() / "report.pdf");
    ASSERT_NE(pdfText(work() / "report.pdf").find("first version"), std::string::npos);
    writeFile(work() / "report.v2.ps", "%!PS\n72 72 moveto (one) show showpage\nundefinedoperatorxyz\n");

    const Finished second = orvane({(work() / "report.v2.ps").string()});

    ASSERT_TRUE(second.exited) << second.err;
    EXPECT_NE(second.status, 0);
    EXPECT_NE(second.err.find(kTitle + ": " + orvane::message::kConversionFailed), std::string::npos) << second.err;
    EXPECT_EQ(readFile(work() / "report.pdf"), good);  // the same bytes
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(work())) left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"report.ps", "report.v2.ps", "report.pdf"}));  // nothing hidden beside
}

TEST_F(Orvane, AFailedConversionLeavesNoPartialPdf) {
    writeFile(work() / "broken.ps", "%!PS\nundefinedoperatorxyz\n");

    const Finished run = orvane({(work() / "broken.ps").string()});

    EXPECT_NE(run.status, 0);
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(work())) left.insert(entry.path().filename().string());
    EXPECT_EQ(left, std::set<std::string>{"broken.ps"});
}

// --- Several files at once, as a file manager passes them (%F): one argument each.

TEST_F(Orvane, ConvertsEachOfSeveralFilesAndRecyclesThem) {
    settings("[Command]\nPSKill=Yes\n");
    const std::vector<std::string> names{"a b.ps", "日本語 の.ps", "c.ps"};
    std::vector<std::string> arguments;
    for (std::size_t i = 0; i < names.size(); ++i) {
        writePostScript(work() / names[i], "page " + std::to_string(i));
        arguments.push_back((work() / names[i]).string());
    }
    arguments[2] = "c.ps";  // relative to the current folder

    const Finished run = orvane(arguments);

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        const std::string stem = name.substr(0, name.find('.'));
        EXPECT_NE(pdfText(work() / (stem + ".pdf")).find("page " + std::to_string(i)), std::string::npos) << name;
        EXPECT_FALSE(fs::exists(work() / name)) << name;
        EXPECT_TRUE(fs::exists(trash() / "files" / name)) << name;
    }
}

TEST_F(Orvane, ABatchWhoseSecondFileFailsConvertsTheOthersAndSaysWhichFailed) {
    settings("[Command]\nPSKill=Yes\n");
    writePostScript(work() / "one.ps", "one");
    writeFile(work() / "two.ps", "%!PS\nundefinedoperatorxyz\n");
    writePostScript(work() / "three.ps", "three");

    const Finished run = orvane({(work() / "one.ps").string(), (work() / "two.ps").string(),
                                 (work() / "three.ps").string()});

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("（Ghostscript の終了コード 1）\n" + (work() / "two.ps").string() + "\n"), std::string::npos)
        << run.err;
    EXPECT_TRUE(fs::exists(work() / "one.pdf"));
    EXPECT_TRUE(fs::exists(work() / "three.pdf"));
    EXPECT_FALSE(fs::exists(work() / "two.pdf"));
    EXPECT_TRUE(fs::exists(work() / "two.ps"));  // kept: it was not converted
    EXPECT_TRUE(fs::exists(trash() / "files" / "one.ps"));
    EXPECT_TRUE(fs::exists(trash() / "files" / "three.ps"));
}

TEST_F(Orvane, SeveralNamesOfWhichOneIsMissingAreOneMissingFile) {
    writePostScript(work() / "one.ps", "one");

    const Finished run = orvane({(work() / "one.ps").string(), (work() / "gone.ps").string()});

    EXPECT_NE(run.status, 0);
    const std::string whole = (work() / "one.ps").string() + " " + (work() / "gone.ps").string();
    EXPECT_EQ(run.err, printedMessage(std::string(orvane::message::kInputMissing) + "\n" + whole));
    EXPECT_FALSE(fs::exists(work() / "one.pdf"));
}

// --- What the program inherits

// Shells, launchers and job runners may start a program with SIGCHLD ignored (the
// kernel then collects children itself) or with signals blocked. The program owns
// its signal state, and Ghostscript starts with every signal at its default.
TEST_F(Orvane, ConvertsWhateverSignalStateItsParentLeft) {
    fs::copy_file(fs::path(ORVANE_SOURCE_DIR) / "examples" / "sample.ps", work() / "sample.ps");
    const std::string realGs = searchPath("gs");
    ASSERT_FALSE(realGs.empty());
    const fs::path seen = root_ / "gs-signals";
    tool("gs", "#!/bin/sh\ngrep -E '^Sig(Blk|Ign):' /proc/$$/status > '" + seen.string() + "'\nexec '" + realGs +
                   "' \"$@\"\n");
    const std::string parent =
        "use POSIX; sigprocmask(SIG_BLOCK, POSIX::SigSet->new(SIGTERM, SIGUSR1));"
        "$SIG{$_} = 'IGNORE' for qw(CHLD INT HUP PIPE); exec {$ARGV[0]} @ARGV or die $!";

    const Finished run = runProcess({{"perl", "-e", parent, program().string(), (work() / "sample.ps").string()},
                                     environment(false, standardPath()),
                                     work()});

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find(kTitle), std::string::npos) << run.err;  // no message
    EXPECT_NE(pdfText(work() / "sample.pdf").find("Orvane sample page"), std::string::npos);
    // Signal masks as the kernel shows them, bit n-1 for signal n, without glibc's own
    // two (32 and 33), which no program can reach through glibc.
    const std::vector<std::string> masks = lines(readFile(seen));
    ASSERT_EQ(masks.size(), 2u) << readFile(seen);
    const auto signals = [](const std::string& line) {
        return std::stoull(line.substr(line.find('\t') + 1), nullptr, 16) & ~(3ull << 31);
    };
    EXPECT_EQ(signals(masks[0]), 0u) << masks[0];  // SigBlk: none blocked
    EXPECT_EQ(signals(masks[1]), 0u) << masks[1];  // SigIgn: none ignored
}

struct DescriptorCase {
    const char* label;
    const char* settings;
    const char* starter;  // a program the run starts that leaves a background child, or ""
    bool display;
    friend std::ostream& operator<<(std::ostream& out, const DescriptorCase& row) { return out << row.label; }
};

class OrvaneDescriptors : public Orvane, public testing::WithParamInterface<DescriptorCase> {};

// A caller reads the program's output through a pipe on descriptor 3: it must see
// the pipe's end when the program has ended, although programs the run started
// (the clipboard keeper, a background child of Ghostscript or of the desktop's
// opener) live on.
TEST_P(OrvaneDescriptors, AreNotHandedToStartedPrograms) {
    const DescriptorCase& c = GetParam();
    settings(c.settings);
    writePostScript(work() / "report.ps", "descriptors");
    const fs::path leftBehind = root_ / "background.pid";
    const std::string starter = c.starter;
    if (!starter.empty()) {
        const std::string goOn = starter == "gs" ? "exec '" + searchPath("gs") + "' \"$@\"\n" : "";
        tool(starter, "#!/bin/sh\nsleep 30 </dev/null >/dev/null 2>&1 &\necho $! > '" + leftBehind.string() +
                          "'\n" + goOn);
    }
    std::vector<std::string> argv{program().string(), (work() / "report.ps").string()};
    Launch launch{argv, environment(c.display, standardPath()), work(), c.display};
    launch.pipeOnDescriptor3 = true;
    launch.patience = std::chrono::seconds(20);

    const Finished run = runProcess(launch);
    keeperLeftOnX_ = c.display;
    if (!starter.empty() && waitFor([&] { return fs::exists(leftBehind); }))
        ::kill(std::stoi(readFile(leftBehind)), SIGKILL);

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(work() / "report.pdf"));
    EXPECT_TRUE(run.descriptor3Closed);
}

INSTANTIATE_TEST_SUITE_P(
    Holders, OrvaneDescriptors,
    testing::Values(DescriptorCase{"ghostscriptsChild", "", "gs", false},
                    DescriptorCase{"clipboardKeeper", "[Command]\nCopy=Yes\n", "", true},
                    DescriptorCase{"desktopOpenersChild", "[Command]\nOpen=Yes\n", "xdg-open", true}),
    [](const auto& row) { return std::string(row.param.label); });

// Choosing the output folder at every conversion needs the folder dialog, which
// needs a display: without one the run ends with one line saying so.
TEST_F(Orvane, InSelectModeWithoutADisplaySaysTheFolderDialogCannotBeShown) {
    settings("[PDFOUT]\nPath=Select\n");
    writePostScript(work() / "report.ps", "never converted");

    const Finished run = orvane({(work() / "report.ps").string()}, false);

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 1);
    const std::vector<std::string> said = lines(run.err);
    ASSERT_EQ(said.size(), 1u) << run.err;
    EXPECT_NE(said[0].find("folder dialog cannot be shown"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(work() / "report.pdf"));
    EXPECT_TRUE(fs::exists(work() / "report.ps"));
}

// A value ends at its first NUL byte, as with the Windows routines: the folder is what
// comes before it, and a file that happens to bear that name is not written over.
TEST_F(Orvane, ANulByteEndsTheFolderAndNoFileIsWrittenOver) {
    writeFile(root_ / "notes.txt", "my notes\n");
    settings("[PDFOUT]\nPath=" + (root_ / "notes.txt").string() + std::string("\0more", 5) + "\n");
    writePostScript(work() / "report.ps", "not over the notes");

    const Finished run = orvane({(work() / "report.ps").string()});

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find((root_ / "notes.txt").string()), std::string::npos) << run.err;  // the folder named
    EXPECT_EQ(readFile(root_ / "notes.txt"), "my notes\n");
    EXPECT_TRUE(fs::exists(work() / "report.ps"));
}

// --- The progress window

// A Ghostscript that takes its time: it begins the PDF, as Ghostscript does, says
// something on stdout and on stderr, and then works (sleeps) for half a minute.
const char* const kSlowGhostscript =
    "#!/bin/sh\n"
    "for a in \"$@\"; do case $a in -sOutputFile=*) out=${a#-sOutputFile=};; esac; done\n"
    "printf '%%PDF-1.7 partial' > \"$out\"\n"
    "echo 'slow gs: page 1'\n"
    "echo 'slow gs: a warning' >&2\n"
    "exec sleep 30\n";

// A Ghostscript that is done at once: an empty PDF and a line on stdout.
const char* const kQuickGhostscript =
    "#!/bin/sh\n"
    "for a in \"$@\"; do case $a in -sOutputFile=*) out=${a#-sOutputFile=};; esac; done\n"
    "printf '%%PDF-1.7' > \"$out\"\n"
    "echo 'quick gs: done'\n";

// "中止" (cmdCancel at 5220, 2850 twips, 1200 x 390: its centre at 388, 203 px) is
// clicked once the progress window shows; then message boxes are answered.
struct CancelClicker {
    std::set<std::string> answered;
    std::optional<Clock::time_point> clickedAt;
    void operator()(const std::vector<std::string>& environment) {
        if (clickedAt) {
            answerMessageBoxes(environment, answered);
            return;
        }
        const Finished search = runProcess(
            {{"xdotool", "search", "--onlyvisible", "--name", "^" + kTitle + "$"}, environment, fs::current_path()});
        const std::vector<std::string> windows = lines(search.out);
        if (windows.empty()) return;
        runProcess({{"xdotool", "mousemove", "--window", windows.front(), "388", "203", "click", "1"}, environment,
                    fs::current_path()});
        clickedAt = Clock::now();
    }
};

TEST_F(Orvane, CancelStopsGhostscriptAndKeepsEverythingAsItWas) {
    settings("[Command]\nCopy=Yes\nOpen=Yes\nPDFOpen=Yes\nPSKill=Yes\n");
    writePostScript(work() / "report.ps", "cancelled");
    writeFile(work() / "report.pdf", "previous PDF");
    tool("gs", kSlowGhostscript);
    const fs::path opened = root_ / "opened.log";
    tool("xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened.string() + "'\n");
    auto clicker = std::make_shared<CancelClicker>();
    Launch launch{{program().string(), (work() / "report.ps").string()}, environment(true, standardPath()), work(), true};
    launch.meanwhile = [clicker](const std::vector<std::string>& environment) { (*clicker)(environment); };
    launch.patience = std::chrono::seconds(25);
    const auto start = Clock::now();

    const Finished run = runProcess(launch);

    ASSERT_TRUE(run.exited) << run.err;
    ASSERT_TRUE(clicker->clickedAt) << "no progress window";
    EXPECT_GE(*clicker->clickedAt - start, std::chrono::milliseconds(500));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(20));  // not the double's 30 seconds
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(clicker->answered.size(), 1u);  // "変換を中止しました。"
    // Ghostscript's own words reached the program's output as they were.
    EXPECT_EQ(run.out, "slow gs: page 1\n");
    EXPECT_NE(run.err.find("slow gs: a warning\n"), std::string::npos) << run.err;
    // Nothing opened, copied or thrown away; the previous PDF is back.
    EXPECT_EQ(readFile(work() / "report.pdf"), "previous PDF");
    std::set<std::string> inWork;
    for (const auto& entry : fs::directory_iterator(work())) inWork.insert(entry.path().filename().string());
    EXPECT_EQ(inWork, (std::set<std::string>{"report.ps", "report.pdf"}));
    EXPECT_TRUE(trashIsEmpty());
    EXPECT_FALSE(fs::exists(opened));
}

// A conversion that is over before half a second never loads Qt, with a display as
// without one, and its output is the same either way.
TEST_F(Orvane, QuickConversionShowsNoProgressWindowAndPassesGhostscriptsOutputOn) {
    writePostScript(work() / "quick.ps", "quick");
    const std::vector<std::string> argv{program().string(), (work() / "quick.ps").string()};
    const Finished withDisplay = runProcess({argv, environment(true, standardPath()), work()});
    const Finished without = runProcess({argv, environment(false, standardPath()), work()});
    // The dynamic loader lists what it loads on stderr, which slows everything down:
    // a Ghostscript that is quick whatever happens keeps the run under half a second.
    tool("gs", kQuickGhostscript);
    std::vector<std::string> watched = environment(true, standardPath());
    watched.push_back("LD_DEBUG=libs");
    const Finished loading = runProcess({argv, watched, work()});

    ASSERT_TRUE(loading.exited) << loading.err;
    EXPECT_EQ(loading.status, 0) << loading.err;
    EXPECT_NE(loading.err.find("calling init: /"), std::string::npos) << "the loader did not report";
    EXPECT_EQ(loading.err.find("libQt6Core.so"), std::string::npos);
    EXPECT_EQ(withDisplay.status, 0) << withDisplay.err;
    EXPECT_NE(withDisplay.out.find("Ghostscript"), std::string::npos) << withDisplay.out;
    EXPECT_EQ(withDisplay.out, without.out);
    EXPECT_EQ(withDisplay.err, without.err);
}

// --- Loading Qt

struct LoadCase {
    const char* label;
    const char* settings;
    bool loadsQt;
    friend std::ostream& operator<<(std::ostream& out, const LoadCase& row) { return out << row.label; }
};

class OrvaneLoadingQt : public Orvane, public testing::WithParamInterface<LoadCase> {};

// Loading Qt and what it depends on costs more than the program adds to a conversion
// otherwise: a run loads it only for an operation that needs it.
TEST_P(OrvaneLoadingQt, HappensOnlyForAnOperationThatNeedsIt) {
    const LoadCase& c = GetParam();
    settings(c.settings);
    writePostScript(work() / "page.ps", "loaded");
    // The dynamic loader lists on stderr every library it loads, into the program
    // and into Ghostscript (which loads no Qt).
    std::vector<std::string> variables = environment(false, standardPath());
    variables.push_back("LD_DEBUG=libs");

    const Finished run = runProcess({{program().string(), (work() / "page.ps").string()}, variables, work()});

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(work() / "page.pdf"));
    EXPECT_NE(run.err.find("calling init: /"), std::string::npos) << "the loader did not report";
    EXPECT_EQ(run.err.find("libQt6Core.so") != std::string::npos, c.loadsQt);
}

INSTANTIATE_TEST_SUITE_P(Runs, OrvaneLoadingQt,
                         testing::Values(LoadCase{"defaultModeWithoutAction", "", false},
                                         LoadCase{"recycleStep", "[Command]\nPSKill=Yes\n", true}),
                         [](const auto& row) { return std::string(row.param.label); });

TEST_F(Orvane, WithoutItsQtModuleStillConvertsAndReportsOnStderr) {
    fs::remove(qtModule());
    settings("[Command]\nCopy=Yes\nPSKill=Yes\n");
    writePostScript(work() / "report.ps", "no module");

    const Finished run = orvane({(work() / "report.ps").string()}, true);

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.messageBoxes, 0);
    EXPECT_NE(run.err.find(qtModule().filename().string()), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(kTitle + ": "), std::string::npos) << run.err;
    EXPECT_TRUE(fs::exists(work() / "report.pdf"));
    EXPECT_TRUE(fs::exists(work() / "report.ps"));
    EXPECT_TRUE(trashIsEmpty());
}

// --- Completion actions

TEST_F(Orvane, RecyclesTheSourceIntoTheTrashWithoutADisplay) {
    settings("[Command]\nPSKill=Yes\n");
    writePostScript(work() / "trash me.ps", "recycled");

    const Finished run = orvane({(work() / "trash me.ps").string()}, false);

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(work() / "trash me.pdf"));
    EXPECT_FALSE(fs::exists(work() / "trash me.ps"));
    EXPECT_NE(readFile(trash() / "files" / "trash me.ps").find("recycled"), std::string::npos);
    const std::string info = readFile(trash() / "info" / "trash me.ps.trashinfo");
    // Qt writes the path as it is; the freedesktop format would escape the blank.
    const bool plain = info.find("Path=" + work().string() + "/trash me.ps\n") != std::string::npos;
    const bool escaped = info.find("Path=" + work().string() + "/trash%20me.ps\n") != std::string::npos;
    EXPECT_TRUE(plain || escaped) << info;
}

TEST_F(Orvane, CopiesACommandThatAShellReadsBackAsGhostscriptsArguments) {
    settings("[Command]\nCopy=Yes\n");
    const std::string name = "it's $(touch pwned) `x` \"q\" 50% 日本.ps";
    writePostScript(work() / name, "copied");
    // Records the arguments Ghostscript really gets, then runs the real one.
    const std::string realGs = searchPath("gs");
    ASSERT_FALSE(realGs.empty());
    tool("gs", "#!/bin/sh\nprintf '%s\\0' gs \"$@\" > '" + (root_ / "gs-arguments").string() + "'\nexec '" + realGs +
                   "' \"$@\"\n");

    const Finished run = orvane({(work() / name).string()}, true);
    keeperLeftOnX_ = true;

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.messageBoxes, 1);  // "クリップボードにコマンドを送信しました。"
    EXPECT_TRUE(fs::exists(work() / "it's $(touch pwned) `x` \"q\" 50% 日本.pdf"));

    // The program has ended; the text is still on the clipboard.
    const std::vector<std::string> display = environment(true, standardPath());
    const std::string clipboard = runProcess({{"xclip", "-o", "-selection", "clipboard"}, display, work()}).out;
    ASSERT_FALSE(clipboard.empty());
    EXPECT_EQ(clipboard.rfind("gs -dSAFER ", 0), 0u) << clipboard;

    // A shell given the text calls gs with exactly the words Ghostscript got.
    const std::string script = "gs() { printf '%s\\0' gs \"$@\"; }\n" + clipboard;
    const Finished shell = runProcess({{"sh", "-c", script}, display, work()});
    EXPECT_EQ(shell.status, 0) << shell.err;
    EXPECT_EQ(shell.out, readFile(root_ / "gs-arguments"));
    expectNothingRanThroughAShell();
}

struct TrashCase {
    const char* label;
    const char* home;     // relative to the test's folder, or absolute
    const char* dataHome; // the same; "" leaves XDG_DATA_HOME unset
    friend std::ostream& operator<<(std::ostream& out, const TrashCase& row) { return out << row.label; }
};

class OrvaneWithoutATrash : public Orvane, public testing::WithParamInterface<TrashCase> {};

// A file goes into a real trash or stays where it is.
TEST_P(OrvaneWithoutATrash, LeavesTheFileWhereItIsAndSaysSo) {
    const TrashCase& c = GetParam();
    settings("[Command]\nPSKill=Yes\n");
    writePostScript(work() / "keep me.ps", "kept");
    writeFile(root_ / "a file", "not a folder");
    const auto place = [&](const std::string& where) { return where.front() == '/' ? where : (root_ / where).string(); };
    std::vector<std::string> variables;
    for (const std::string& variable : environment(false, standardPath())) {
        if (variable.starts_with("HOME="))
            variables.push_back("HOME=" + place(c.home));
        else if (variable.starts_with("XDG_DATA_HOME=")) {
            if (*c.dataHome) variables.push_back("XDG_DATA_HOME=" + place(c.dataHome));
        } else
            variables.push_back(variable);
    }

    const Finished run = runProcess({{program().string(), (work() / "keep me.ps").string()}, variables, work()});

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find(printedMessage(orvane::message::kRecycleFailed)), std::string::npos) << run.err;
    EXPECT_NE(readFile(work() / "keep me.ps").find("kept"), std::string::npos);
    std::set<std::string> inWork;
    for (const auto& entry : fs::directory_iterator(work())) inWork.insert(entry.path().filename().string());
    EXPECT_EQ(inWork, (std::set<std::string>{"keep me.ps", "keep me.pdf"}));
}

INSTANTIATE_TEST_SUITE_P(Places, OrvaneWithoutATrash,
                         testing::Values(TrashCase{"dataHomeIsAFile", "home", "a file"},
                                         TrashCase{"homeIsAFile", "a file", ""},
                                         TrashCase{"dataHomeCannotHoldFolders", "home", "/proc/orvane-no-trash"}),
                         [](const auto& row) { return std::string(row.param.label); });

// --- The clipboard keepers

// A Wayland compositor (weston) nested in the X server, for as long as the object lives.
class NestedWayland {
public:
    static constexpr const char* kSocket = "wl-orvane";

    NestedWayland(const std::vector<std::string>& environment, const fs::path& runtimeFolder)
        : socket_(runtimeFolder / kSocket) {
        // The kiosk shell starts no helper programs of its own, which would outlive
        // weston when it is stopped.
        pid_ = startBeside({"weston", "--backend=x11-backend.so", "--shell=kiosk-shell.so",
                            std::string("--socket=") + kSocket, "--idle-time=0"},
                           environment);
        ready_ = pid_ > 0 && waitFor([&] { return fs::exists(socket_); });
    }
    ~NestedWayland() { stopBeside(pid_); }
    NestedWayland(const NestedWayland&) = delete;
    NestedWayland& operator=(const NestedWayland&) = delete;

    bool ready() const { return ready_; }

private:
    fs::path socket_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

struct KeeperCase {
    const char* label;
    bool wayland;        // Qt runs on Wayland in a nested weston; else on the X server
    const char* keeper;  // the program that keeps the text
    friend std::ostream& operator<<(std::ostream& out, const KeeperCase& row) { return out << row.label; }
};

class OrvaneClipboard : public Orvane, public testing::WithParamInterface<KeeperCase> {
protected:
    void SetUp() override {
        Orvane::SetUp();
        if (GetParam().wayland) {
            wayland_ = std::make_unique<NestedWayland>(environment(true, standardPath()), root_ / "run");
            ASSERT_TRUE(wayland_->ready()) << "weston did not start";
        }
    }
    void TearDown() override {
        keeperLeftOnX_ = !GetParam().wayland;
        wayland_.reset();  // its clients, the keeper among them, end with it
        Orvane::TearDown();
    }

    std::vector<std::string> sessionEnvironment(const std::string& path) const {
        std::vector<std::string> variables = environment(true, path);
        if (GetParam().wayland) {
            variables.push_back(std::string("WAYLAND_DISPLAY=") + NestedWayland::kSocket);
            variables.push_back("QT_QPA_PLATFORM=wayland");
        }
        return variables;
    }

    Finished copyRun(const std::string& path) const {
        // Quick, so that no progress window comes up in the compositor where Return
        // is pressed blindly.
        tool("gs", kQuickGhostscript);
        settings("[Command]\nCopy=Yes\n");
        writePostScript(work() / "copy me.ps", "clipboard");
        Launch launch{{program().string(), (work() / "copy me.ps").string()}, sessionEnvironment(path), work(), true};
        launch.boxesInNestedCompositor = GetParam().wayland;
        launch.patience = std::chrono::seconds(30);
        return runProcess(launch);
    }

    std::string clipboard() const {
        const std::vector<std::string> paste = GetParam().wayland
                                                   ? std::vector<std::string>{"wl-paste", "--no-newline"}
                                                   : std::vector<std::string>{"xclip", "-o", "-selection", "clipboard"};
        return runProcess({paste, sessionEnvironment(standardPath()), work()}).out;
    }

    std::unique_ptr<NestedWayland> wayland_;
};

// The program ends right after its last message; the text stays on the clipboard,
// served by the keeper.
TEST_P(OrvaneClipboard, KeepsTheTextAfterTheProgramHasEnded) {
    const Finished run = copyRun(standardPath());

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(clipboard(), "gs -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile='" + work().string() +
                               "/copy me.pdf' -c 300000 setvmthreshold save pop -f '" + work().string() +
                               "/copy me.ps'");
}

// Without the keeper the clipboard step fails (its failure route, not "sent to the
// clipboard"), one line on stderr names what is missing, and the program still ends.
TEST_P(OrvaneClipboard, FailsWithoutItsKeeperAndSaysWhichIsMissing) {
    fs::create_directory(root_ / "only-gs");
    fs::create_symlink(root_ / "tools" / "gs", root_ / "only-gs" / "gs");

    const Finished run = copyRun((root_ / "only-gs").string());

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_NE(run.status, 0);
    EXPECT_TRUE(fs::exists(work() / "copy me.pdf"));
    std::vector<std::string> naming;
    for (const std::string& line : lines(run.err))
        if (line.find(GetParam().keeper) != std::string::npos) naming.push_back(line);
    EXPECT_EQ(naming.size(), 1u) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Sessions, OrvaneClipboard,
                         testing::Values(KeeperCase{"x11", false, "xclip"}, KeeperCase{"wayland", true, "wl-copy"}),
                         [](const auto& row) { return std::string(row.param.label); });

class OrvaneQtPlatformList : public Orvane, public testing::WithParamInterface<const char*> {};

// QT_QPA_PLATFORM may list platforms to try in turn, as Qt itself does: the first one
// that can connect is used. Here only the X server answers.
TEST_P(OrvaneQtPlatformList, UsesTheFirstThatConnects) {
    settings("[Command]\nCopy=Yes\n");
    writePostScript(work() / "listed.ps", "platform list");
    std::vector<std::string> variables = environment(true, standardPath());
    variables.push_back(std::string("QT_QPA_PLATFORM=") + GetParam());

    const Finished run = runProcess({{program().string(), (work() / "listed.ps").string()}, variables, work(), true});
    keeperLeftOnX_ = true;

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.messageBoxes, 1);  // "クリップボードにコマンドを送信しました。"
    const std::string clipboard = runProcess({{"xclip", "-o", "-selection", "clipboard"}, variables, work()}).out;
    EXPECT_EQ(clipboard.rfind("gs -dSAFER ", 0), 0u) << clipboard;
}

INSTANTIATE_TEST_SUITE_P(Lists, OrvaneQtPlatformList, testing::Values("wayland;xcb", "xcb;wayland", "xcb"),
                         [](const auto& row) {
                             std::string name = row.param;
                             std::replace(name.begin(), name.end(), ';', '_');
                             return name;
                         });

TEST_F(Orvane, OpensThePdfAndTheFolderThroughTheDesktop) {
    settings("[Command]\nPDFOpen=Yes\nOpen=Yes\n");
    writePostScript(work() / "open me.ps", "opened");
    // Without a desktop environment Qt hands the URL to xdg-open from PATH.
    const fs::path log = root_ / "opened.log";
    tool("xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log.string() + "'\n");

    const Finished run = orvane({(work() / "open me.ps").string()}, true);

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.messageBoxes, 0);
    // The opener runs detached, so its record may come after the program has ended.
    ASSERT_TRUE(waitFor([&] { return lines(readFile(log)).size() >= 2; })) << readFile(log);
    const std::vector<std::string> opened = lines(readFile(log));
    const std::set<std::string> expected{"file://" + work().string() + "/open%20me.pdf", "file://" + work().string() + "/"};
    EXPECT_EQ(std::set<std::string>(opened.begin(), opened.end()), expected);
    EXPECT_EQ(opened.size(), 2u);
}

}  // namespace
