#include "e2e_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace e2e {

namespace {

std::string joined(const std::vector<std::string>& pieces) {
    std::size_t size = 0;
    for (const std::string& piece : pieces) size += piece.size();
    std::string whole;
    whole.reserve(size);
    for (const std::string& piece : pieces) whole += piece;
    return whole;
}

// The nested compositor's window covers the X screen's top left corner; the pointer
// over it gives it the keyboard, and the compositor hands the key to its active
// window, the message box.
void pressReturnInNestedCompositor(const std::vector<std::string>& environment) {
    runProcess({{"xdotool", "mousemove", "200", "200", "key", "Return"}, environment, fs::current_path()});
}

// Between two presses the compositor has had its time to hand the key on.
constexpr auto kBetweenPresses = std::chrono::milliseconds(300);

}  // namespace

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

void writePostScript(const fs::path& path, const std::string& text) {
    writeFile(path, "%!PS\n/Helvetica findfont 20 scalefont setfont\n72 700 moveto (" + text + ") show\nshowpage\n");
}

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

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
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (launch.ownProcessGroup) {
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    }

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
    // The child inherits the limit at its start: set around the spawn, the test's own
    // limit back right after.
    rlimit ours{};
    ::getrlimit(RLIMIT_NOFILE, &ours);
    if (launch.openFiles) {
        const rlimit limited{std::min(*launch.openFiles, ours.rlim_max), ours.rlim_max};
        ::setrlimit(RLIMIT_NOFILE, &limited);
    }
    const int spawned = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    if (launch.openFiles) ::setrlimit(RLIMIT_NOFILE, &ours);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    for (int i = 0; i < streams; ++i) ::close(pipes[i][1]);
    if (spawned != 0) {
        for (int i = 0; i < streams; ++i) ::close(pipes[i][0]);
        finished.err = std::string("cannot start ") + argv[0];
        return finished;
    }

    std::set<std::string> answered;
    pollfd fds[3] = {{pipes[0][0], POLLIN, 0}, {pipes[1][0], POLLIN, 0}, {pipes[2][0], POLLIN, 0}};
    // Kept in pieces, joined once the program is done: a reader that stops to copy a
    // grown buffer (128 MB takes half a second here) is a reader the program may take
    // for gone.
    std::vector<std::string> pieces[3];
    const auto deadline = Clock::now() + launch.patience;
    // Xvfb now and then refuses a connection made at the very moment another client
    // connects; looking for message boxes only once the program has had its time to
    // connect keeps xdotool out of its way.
    const auto firstLook = Clock::now() + std::chrono::milliseconds(600);
    int open = streams;
    if (launch.stdoutUnread) {
        fds[0].fd = -1;  // never polled, never read: a reader that does not come
        --open;
    }
    bool killed = false;
    auto nextPress = Clock::now();
    // A pipe still held by something the program left behind must not hold the test.
    while (open > 0 && Clock::now() < deadline + std::chrono::seconds(5)) {
        if (Clock::now() > deadline && !killed) {
            ::kill(pid, SIGKILL);
            killed = true;
        }
        const bool quiet = ::poll(fds, static_cast<nfds_t>(streams), 100) == 0;
        if (quiet && launch.whileRunning) launch.whileRunning(pid);
        if (quiet && launch.answerMessageBoxes && Clock::now() > firstLook) {
            if (launch.meanwhile) {
                launch.meanwhile(launch.environment);
            } else if (!launch.boxesInNestedCompositor) {
                answerMessageBoxes(launch.environment, answered);
            } else if (Clock::now() >= nextPress) {
                pressReturnInNestedCompositor(launch.environment);
                nextPress = Clock::now() + kBetweenPresses;
            }
        }
        for (int i = 0; i < streams; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                pieces[i].emplace_back(buffer, static_cast<std::size_t>(n));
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
    finished.out = joined(pieces[0]);
    finished.err = joined(pieces[1]);
    int status = 0;
    const auto readWhatIsLeft = [&] {
        if (!launch.stdoutUnread) return;
        ::fcntl(pipes[0][0], F_SETFL, O_NONBLOCK);
        char buffer[4096];
        for (ssize_t n; (n = ::read(pipes[0][0], buffer, sizeof buffer)) > 0;)
            finished.out.append(buffer, static_cast<std::size_t>(n));
        ::close(pipes[0][0]);
    };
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
    readWhatIsLeft();
    finished.exited = WIFEXITED(status) && !killed;
    finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    finished.messageBoxes = static_cast<int>(answered.size());
    return finished;
}

std::string pdfText(const fs::path& pdf) {
    return runProcess({{"pdftotext", pdf.string(), "-"}, {"PATH=/usr/bin:/bin"}, fs::current_path()}).out;
}

int processorsHere() {
    cpu_set_t usable;
    CPU_ZERO(&usable);
    return ::sched_getaffinity(0, sizeof usable, &usable) == 0 ? CPU_COUNT(&usable) : 1;
}

std::string searchPath(const std::string& program) {
    std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    for (std::string folder; std::getline(path, folder, ':');) {
        const fs::path candidate = fs::path(folder) / program;
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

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

void takeXClipboardBack(const std::vector<std::string>& display, const fs::path& folder) {
    const std::string text = "taken back by the test";
    const fs::path file = folder / "clipboard-taken-back";
    writeFile(file, text);
    const pid_t owner =
        startBeside({"xclip", "-quiet", "-loops", "1", "-selection", "clipboard", "-in", file.string()}, display);
    // Until the owner has the clipboard, the keeper answers the reads.
    waitFor([&] {
        return runProcess({{"xclip", "-o", "-selection", "clipboard"}, display, fs::current_path()}).out == text;
    });
    stopBeside(owner);
}

const char* const kQuickGhostscript =
    "#!/bin/sh\n"
    "for a in \"$@\"; do case $a in -sOutputFile=*) out=${a#-sOutputFile=};; esac; done\n"
    "printf '%%PDF-1.7\\n%%%%EOF\\n' > \"$out\"\n"
    "echo 'quick gs: done'\n";

}  // namespace e2e
