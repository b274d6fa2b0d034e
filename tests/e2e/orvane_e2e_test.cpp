// The built program as a user meets it: started as a process with a file name, the
// real Ghostscript converting, Setting.ini beside the program, the trash, and, under
// Xvfb, the clipboard and the desktop's "open".
//
// The harness is in e2e_harness.h; the conversions themselves, the checks before
// Ghostscript starts and several files are in conversion_e2e_test.cpp; the clipboard
// keepers in clipboard_e2e_test.cpp, the progress window in progress_e2e_test.cpp.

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
#include "e2e_harness.h"
#include "run/modOrvane.h"

namespace {

using namespace e2e;

// --- What the program inherits

// Shells, launchers and job runners may start a program with SIGCHLD ignored (the
// kernel then collects children itself) or with signals blocked. The program owns
// its signal state, and Ghostscript starts with every signal at its default.
TEST_F(Orvane, ConvertsWhateverSignalStateItsParentLeft) {
    fs::copy_file(fs::path(ORVANE_SOURCE_DIR) / "examples" / "sample.ps", work() / "sample.ps");
    const std::string realGs = searchPath("gs");
    ASSERT_FALSE(realGs.empty());
    const fs::path seen = root_ / "gs-signals";
    // Read by the shell itself: a program it forked to read them could look while the
    // shell, still inside its fork, has every signal blocked for a moment.
    tool("gs", "#!/bin/sh\nwhile read -r line; do case $line in SigBlk:*|SigIgn:*) echo \"$line\";; esac; done < /proc/$$/status > '" +
                   seen.string() + "'\nexec '" + realGs + "' \"$@\"\n");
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
        return std::stoull(line.substr(line.find_first_of("\t ") + 1), nullptr, 16) & ~(3ull << 31);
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
    // Escaped as the freedesktop trash asks (the test's folders need no escape).
    EXPECT_NE(info.find("Path=" + work().string() + "/trash%20me.ps\n"), std::string::npos) << info;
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
    // The recycle step's text, and beneath it what really failed.
    EXPECT_NE(run.err.find(printedMessage(std::string(orvane::message::kRecycleFailed) + "\n" +
                                          orvane::message::kTrashNotWritable)),
              std::string::npos)
        << run.err;
    EXPECT_NE(readFile(work() / "keep me.ps").find("kept"), std::string::npos);
    EXPECT_EQ(namesIn(work()), (std::set<std::string>{"keep me.ps", "keep me.pdf"}));
}

INSTANTIATE_TEST_SUITE_P(Places, OrvaneWithoutATrash,
                         testing::Values(TrashCase{"dataHomeIsAFile", "home", "a file"},
                                         TrashCase{"homeIsAFile", "a file", ""},
                                         TrashCase{"dataHomeCannotHoldFolders", "home", "/proc/orvane-no-trash"}),
                         [](const auto& row) { return std::string(row.param.label); });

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
