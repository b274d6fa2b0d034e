// The program in a terminal set to stop background writers (`stty tostop`). Ghostscript
// runs in a process group of its own, in the terminal's background: a write of its own
// to the terminal would stop it and the run would wait for ever, its PDF hidden. Its
// output goes through the program's pipes instead. And the program itself, started in
// the background of such a terminal, runs its files to their end: only the program's
// own later messages are left to the terminal's job control.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "e2e_harness.h"

namespace {

using namespace e2e;

struct TerminalCase {
    const char* label;
    bool background;  // the program in a process group of its own, not the terminal's foreground
    friend std::ostream& operator<<(std::ostream& out, const TerminalCase& row) { return out << row.label; }
};

// What the session leader in the terminal tells the test: the program's process, and
// each time the terminal stopped it.
struct Report {
    pid_t program = 0;
    int stops = 0;
    bool finishedBeforeEachStop = true;  // Ghostscript had ended (PDF done) when it stopped
};

// The words of a process's argument vector or environment, held for execve after fork.
class Words {
public:
    explicit Words(std::vector<std::string> words) : words_(std::move(words)) {
        for (std::string& word : words_) pointers_.push_back(word.data());
        pointers_.push_back(nullptr);
    }
    char* const* get() { return pointers_.data(); }

private:
    std::vector<std::string> words_;
    std::vector<char*> pointers_;
};

class OrvaneInATerminal : public Orvane, public testing::WithParamInterface<TerminalCase> {
protected:
    // gs on PATH: writes much output on both streams, then its PDF, then marks its end.
    void talkativeGhostscript() const {
        tool("gs", "#!/bin/sh\n"
                   "for a in \"$@\"; do case $a in -sOutputFile=*) out=${a#-sOutputFile=};; esac; done\n"
                   "i=0; while [ $i -lt 400 ]; do echo \"page line $i of Ghostscript\"; i=$((i+1)); done\n"
                   "head -c 200000 /dev/zero | tr '\\0' x\n"
                   "echo 'a warning of Ghostscript' >&2\n"
                   "echo 'last line of Ghostscript'\n"
                   "printf '%%PDF-1.7\\n%%%%EOF\\n' > \"$out\"\n"
                   "touch \"$out.done\"\n");
    }

    // In the child that leads the terminal's session: sets tostop and runs the program,
    // itself or in a group of its own in the background; a program stopped by the
    // terminal is told to the test, then brought to the foreground once the test says so.
    [[noreturn]] static void leadTheSession(bool background, Words& argv, Words& envp, int report, int goAhead) {
        termios settings{};
        ::tcgetattr(STDIN_FILENO, &settings);
        settings.c_lflag |= TOSTOP;
        ::tcsetattr(STDIN_FILENO, TCSANOW, &settings);
        if (!background) {
            ::execve(argv.get()[0], argv.get(), envp.get());
            ::_exit(127);
        }
        const pid_t program = ::fork();
        if (program == 0) {
            ::setpgid(0, 0);
            ::execve(argv.get()[0], argv.get(), envp.get());
            ::_exit(127);
        }
        ::setpgid(program, program);
        (void)!::write(report, &program, sizeof program);
        for (;;) {
            int status = 0;
            if (::waitpid(program, &status, WUNTRACED) < 0) {
                if (errno == EINTR) continue;
                ::_exit(126);
            }
            if (WIFSTOPPED(status)) {
                (void)!::write(report, "S", 1);
                char go = 0;
                (void)!::read(goAhead, &go, 1);
                ::tcsetpgrp(STDIN_FILENO, program);
                ::kill(-program, SIGCONT);
                continue;
            }
            ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
        }
    }
};

TEST_P(OrvaneInATerminal, RunsToItsPdfWithTostopSet) {
    const TerminalCase& c = GetParam();
    settings("[Command]\nPSKill=Yes\n");
    writePostScript(work() / "report.ps", "report");
    talkativeGhostscript();
    const fs::path pdf = work() / "report.pdf";
    const fs::path done = work() / "report.pdf.done";

    Words argv({program().string(), (work() / "report.ps").string()});
    Words envp(environment(false, standardPath()));
    int reportPipe[2];
    int goAheadPipe[2];
    ASSERT_EQ(::pipe2(reportPipe, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(goAheadPipe, O_CLOEXEC), 0);
    int terminal = -1;
    const pid_t leader = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(leader, 0);
    if (leader == 0) {
        if (::chdir(work().c_str()) != 0) ::_exit(125);
        leadTheSession(c.background, argv, envp, reportPipe[1], goAheadPipe[0]);
    }
    ::close(reportPipe[1]);
    ::close(goAheadPipe[0]);

    Report report;
    std::string shown;  // what reached the terminal
    int status = -1;
    bool ended = false;
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    // Each is looked at until its end: the terminal's once nothing holds it any more.
    pollfd watched[2] = {{terminal, POLLIN, 0}, {reportPipe[0], POLLIN, 0}};
    while (!ended && Clock::now() < deadline) {
        ::poll(watched, 2, 100);
        char buffer[4096];
        if (watched[0].revents != 0) {
            const ssize_t n = ::read(terminal, buffer, sizeof buffer);
            if (n > 0) shown.append(buffer, static_cast<std::size_t>(n));
            else watched[0].fd = -1;
        }
        if (watched[1].revents != 0) {
            // First the program's process id, then a byte for each stop.
            const bool stop = report.program != 0;
            const ssize_t n = stop ? ::read(reportPipe[0], buffer, 1)
                                   : ::read(reportPipe[0], &report.program, sizeof report.program);
            if (n <= 0) {
                watched[1].fd = -1;
            } else if (stop) {
                ++report.stops;
                if (!fs::exists(done)) report.finishedBeforeEachStop = false;
                (void)!::write(goAheadPipe[1], "G", 1);
            }
        }
        ended = ::waitpid(leader, &status, WNOHANG) == leader;
    }
    if (!ended) {
        if (report.program > 0) ::kill(-report.program, SIGKILL);
        ::kill(leader, SIGKILL);
        ::waitpid(leader, &status, 0);
    }
    for (const int fd : {terminal, reportPipe[0], goAheadPipe[1]}) ::close(fd);
    const std::string shownLast = shown.substr(shown.size() - std::min<std::size_t>(shown.size(), 600));

    ASSERT_TRUE(ended) << "the run did not end\n" << shownLast;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << shownLast;
    EXPECT_EQ(readFile(pdf), "%PDF-1.7\n%%EOF\n");
    // Stopped by the terminal at most for a message of its own, after the file's run.
    EXPECT_TRUE(report.finishedBeforeEachStop) << "stopped while Ghostscript still ran\n" << shownLast;
    if (!c.background) {
        EXPECT_EQ(report.stops, 0);
        EXPECT_NE(shown.find("a warning of Ghostscript"), std::string::npos) << shownLast;
        EXPECT_NE(shown.find("last line of Ghostscript"), std::string::npos) << shownLast;
    }
}

INSTANTIATE_TEST_SUITE_P(Tostop, OrvaneInATerminal,
                         testing::Values(TerminalCase{"inTheForeground", false},
                                         TerminalCase{"inTheBackground", true}),
                         [](const auto& row) { return std::string(row.param.label); });

}  // namespace
