// The display goes away while Ghostscript works, the progress window showing: the X
// server ends (or `ssh -X` drops), or the Wayland compositor does. The run ends as
// after a hang-up: the file that had finished stays converted, the one still being
// converted gets its previous PDF back, nothing stays hidden, and the status is 129.

#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "e2e_harness.h"

namespace {

using namespace e2e;

// An X server of the test's own, which the test may end without harm to the others.
class OwnXServer {
public:
    OwnXServer() {
        // A display number no other server holds here.
        for (int number = 80 + ::getpid() % 100; number < 400 && pid_ <= 0; ++number) {
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
            if (fs::exists(socket) || fs::exists("/tmp/.X" + std::to_string(number) + "-lock")) continue;
            name_ = ":" + std::to_string(number);
            pid_ = startBeside({"Xvfb", name_, "-screen", "0", "1280x1024x24", "-dpi", "96", "-nolisten", "tcp"},
                               {"PATH=/usr/bin:/bin"});
            ready_ = pid_ > 0 && waitFor([&] { return fs::exists(socket); });
        }
    }
    ~OwnXServer() { end(); }
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;

    bool ready() const { return ready_; }
    const std::string& name() const { return name_; }
    void end() {
        stopBeside(pid_);
        pid_ = -1;
    }

private:
    std::string name_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

// weston nested in that X server, its protocol traffic logged: a toplevel given the
// program's title is the progress window shown.
class OwnWayland {
public:
    static constexpr const char* kSocket = "wl-orvane-lost";

    OwnWayland(const std::vector<std::string>& environment, const fs::path& runtimeFolder, const fs::path& logged)
        : socket_(runtimeFolder / kSocket), log_(runtimeFolder / "weston.log") {
        std::vector<std::string> variables = environment;
        variables.push_back("WAYLAND_DEBUG=server");
        pid_ = startBeside({logged.string(), log_.string(), "--backend=x11-backend.so", "--shell=kiosk-shell.so",
                            std::string("--socket=") + kSocket, "--idle-time=0"},
                           variables);
        ready_ = pid_ > 0 && waitFor([&] { return fs::exists(socket_); });
    }
    ~OwnWayland() { end(); }
    OwnWayland(const OwnWayland&) = delete;
    OwnWayland& operator=(const OwnWayland&) = delete;

    bool ready() const { return ready_; }
    bool windowTitled(const std::string& title) const {
        return readFile(log_).find("set_title(\"" + title + "\")") != std::string::npos;
    }
    void end() {
        stopBeside(pid_);
        pid_ = -1;
    }

private:
    fs::path socket_;
    fs::path log_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

struct LostDisplayCase {
    const char* label;
    bool wayland;  // the window on a nested weston, which ends; else on the X server, which ends
    friend std::ostream& operator<<(std::ostream& out, const LostDisplayCase& row) { return out << row.label; }
};

class OrvaneDisplayLost : public Orvane, public testing::WithParamInterface<LostDisplayCase> {
protected:
    fs::path go() const { return root_ / "go"; }

    // A Ghostscript stand-in: done.pdf is made whole at once; any other PDF is begun and
    // finished only once the test lets it go (half a minute at most).
    void ghostscript() const {
        tool("gs", "#!/bin/sh\n"
                   "for a in \"$@\"; do case $a in -sOutputFile=*) out=${a#-sOutputFile=};; esac; done\n"
                   "case $out in *done.pdf) printf '%%PDF-1.7\\n%%%%EOF\\n' > \"$out\"; exit 0;; esac\n"
                   "exec 3> \"$out\"\n"
                   "printf '%%PDF-1.7\\n' >&3\n"
                   "for i in $(seq 300); do [ -e '" + go().string() + "' ] && break; sleep 0.1; done\n"
                   "printf '%%%%EOF\\n' >&3\n");
    }

    std::vector<std::string> displayEnvironment(const std::string& display) const {
        std::vector<std::string> variables = environment(false, standardPath());
        variables.push_back("DISPLAY=" + display);
        return variables;
    }
};

bool xWindowShows(const std::vector<std::string>& display) {
    return !runProcess({{"xdotool", "search", "--onlyvisible", "--name", "^" + kTitle + "$"}, display,
                        fs::current_path()})
                .out.empty();
}

TEST_P(OrvaneDisplayLost, EndsAsAfterAHangUpWithThePreviousPdfBack) {
    const LostDisplayCase& c = GetParam();
    OwnXServer x;
    ASSERT_TRUE(x.ready()) << "Xvfb did not start";
    std::vector<std::string> variables = displayEnvironment(x.name());
    std::unique_ptr<OwnWayland> wayland;
    if (c.wayland) {
        const fs::path logged = tool("weston-logged", "#!/bin/sh\nlog=$1\nshift\nexec weston \"$@\" 2> \"$log\"\n");
        wayland = std::make_unique<OwnWayland>(variables, root_ / "run", logged);
        ASSERT_TRUE(wayland->ready()) << "weston did not start";
        variables.push_back(std::string("WAYLAND_DISPLAY=") + OwnWayland::kSocket);
        variables.push_back("QT_QPA_PLATFORM=wayland");
    }
    settings("[Command]\nCopy=No\nOpen=No\nPDFOpen=No\nPSKill=No\n");
    writePostScript(work() / "done.ps", "done");
    writePostScript(work() / "slow.ps", "slow");
    writeFile(work() / "slow.pdf", "previous PDF");
    ghostscript();

    Launch launch{{program().string(), (work() / "done.ps").string(), (work() / "slow.ps").string()}, variables,
                  work()};
    launch.patience = std::chrono::seconds(40);
    bool lost = false;
    launch.whileRunning = [&](pid_t) {
        if (lost || readFile(work() / "slow.pdf") == "previous PDF") return;
        if (c.wayland ? !wayland->windowTitled(kTitle) : !xWindowShows(variables)) return;
        if (c.wayland)
            wayland->end();
        else
            x.end();
        lost = true;
    };

    const Finished run = runProcess(launch);
    writeFile(go(), "");  // a stand-in left running ends

    ASSERT_TRUE(lost) << "the progress window never showed\n" << run.err;
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 128 + SIGHUP) << run.err;
    EXPECT_EQ(run.err.find(kTitle + ":"), std::string::npos) << run.err;  // no message
    EXPECT_EQ(readFile(work() / "slow.pdf"), "previous PDF");
    EXPECT_EQ(readFile(work() / "done.pdf"), "%PDF-1.7\n%%EOF\n");
    EXPECT_EQ(namesIn(work()), (std::set<std::string>{"done.ps", "done.pdf", "slow.ps", "slow.pdf"}));
}

INSTANTIATE_TEST_SUITE_P(Displays, OrvaneDisplayLost,
                         testing::Values(LostDisplayCase{"xServerEnds", false},
                                         LostDisplayCase{"waylandCompositorEnds", true}),
                         [](const auto& row) { return std::string(row.param.label); });

}  // namespace

namespace {

using namespace e2e;

// A display named but not there (its server gone before the run): no window can show,
// and that is no hang-up: the run goes on and converts.
TEST_F(Orvane, ADisplayThatIsNotThereShowsNoWindowAndTheRunGoesOn) {
    settings("[Command]\nCopy=No\nOpen=No\nPDFOpen=No\nPSKill=No\n");
    writePostScript(work() / "slow.ps", "slow");
    writeFile(work() / "slow.pdf", "previous PDF");
    tool("gs", "#!/bin/sh\n"
               "for a in \"$@\"; do case $a in -sOutputFile=*) out=${a#-sOutputFile=};; esac; done\n"
               "sleep 1.5\n"
               "printf '%%PDF-1.7\\n%%%%EOF\\n' > \"$out\"\n");
    std::vector<std::string> variables = environment(false, standardPath());
    int number = 500 + ::getpid() % 100;
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(number))) ++number;
    variables.push_back("DISPLAY=:" + std::to_string(number));

    const Finished run = runProcess({{program().string(), (work() / "slow.ps").string()}, variables, work()});

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(work() / "slow.pdf"), "%PDF-1.7\n%%EOF\n");
    EXPECT_EQ(namesIn(work()), (std::set<std::string>{"slow.ps", "slow.pdf"}));
}

}  // namespace
