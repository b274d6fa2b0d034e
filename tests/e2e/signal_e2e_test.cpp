// The program told to end while Ghostscript works: by a terminate signal (kill, a
// logout), Ctrl+C in its terminal, or the terminal going away. The real Ghostscript,
// started by a wrapper script as some installations have, works on a PostScript file
// that takes long; the signal comes once it has begun the new PDF.

#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "e2e_harness.h"

namespace {

using namespace e2e;

// Half a minute of work for Ghostscript, which begins its PDF at once.
const char* const kLongPostScript = "%!PS\n0 1 1200000000 { pop } for\nshowpage\n";

struct SignalCase {
    const char* label;
    int signal;
    bool toTheGroup;  // sent to the program's process group, as a terminal does
    bool display;     // the progress window shows
    friend std::ostream& operator<<(std::ostream& out, const SignalCase& row) { return out << row.label; }
};

class OrvaneSignalled : public Orvane, public testing::WithParamInterface<SignalCase> {
protected:
    // gs on PATH: a script that runs the real Ghostscript as its child (not in its
    // place) and says where both are.
    void wrappedGhostscript() const {
        tool("gs", "#!/bin/sh\necho $$ > '" + (root_ / "wrapper.pid").string() + "'\n'" + searchPath("gs") +
                       "' \"$@\" &\necho $! > '" + (root_ / "gs.pid").string() + "'\nwait $!\n");
    }

    pid_t pidIn(const char* file) const {
        const std::string text = readFile(root_ / file);
        return text.empty() ? 0 : static_cast<pid_t>(std::stoi(text));
    }
};

bool progressWindowShows(const std::vector<std::string>& display) {
    return !runProcess({{"xdotool", "search", "--onlyvisible", "--name", "^" + kTitle + "$"}, display,
                        fs::current_path()})
                .out.empty();
}

// Gone, or only waiting to be collected by whoever inherited it.
bool ended(pid_t pid) {
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    return stat.empty() || stat.find(") Z ") != std::string::npos;
}

TEST_P(OrvaneSignalled, StopsGhostscriptAndPutsThePreviousPdfBack) {
    const SignalCase& c = GetParam();
    settings("[Command]\nCopy=Yes\nOpen=Yes\nPDFOpen=Yes\nPSKill=Yes\n");
    writeFile(work() / "report.ps", kLongPostScript);
    writeFile(work() / "report.pdf", "previous PDF");
    wrappedGhostscript();
    const fs::path opened = root_ / "opened.log";
    tool("xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened.string() + "'\n");

    Launch launch{{program().string(), (work() / "report.ps").string()}, environment(c.display, standardPath()),
                  work()};
    launch.ownProcessGroup = true;
    launch.patience = std::chrono::seconds(25);
    const std::vector<std::string> display = launch.environment;
    bool sent = false;
    launch.whileRunning = [&](pid_t orvane) {
        // Ghostscript has begun the new PDF (the previous one is aside meanwhile), and
        // with a display the progress window shows.
        if (sent || pidIn("gs.pid") == 0 || readFile(work() / "report.pdf") == "previous PDF") return;
        if (c.display && !progressWindowShows(display)) return;
        ::kill(c.toTheGroup ? -orvane : orvane, c.signal);
        sent = true;
    };

    const Finished run = runProcess(launch);

    ASSERT_TRUE(sent) << "Ghostscript never began the PDF\n" << run.err;
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 128 + c.signal) << run.err;
    EXPECT_EQ(run.err.find(kTitle), std::string::npos) << run.err;  // no message
    EXPECT_TRUE(waitFor([&] { return ended(pidIn("gs.pid")) && ended(pidIn("wrapper.pid")); }))
        << "Ghostscript or its wrapper still runs";
    // The previous PDF under its own name, and nothing else of the run: no kept copy,
    // no half-written PDF, nothing opened or thrown away.
    EXPECT_EQ(readFile(work() / "report.pdf"), "previous PDF");
    EXPECT_EQ(namesIn(work()), (std::set<std::string>{"report.ps", "report.pdf"}));
    EXPECT_TRUE(trashIsEmpty());
    EXPECT_FALSE(fs::exists(opened));
}

INSTANTIATE_TEST_SUITE_P(
    Signals, OrvaneSignalled,
    testing::Values(SignalCase{"terminate", SIGTERM, false, false},
                    SignalCase{"hangUp", SIGHUP, false, false},
                    SignalCase{"ctrlCInTheTerminal", SIGINT, true, false},
                    SignalCase{"ctrlBackslashInTheTerminal", SIGQUIT, true, false},
                    SignalCase{"terminateWithTheProgressWindow", SIGTERM, false, true},
                    SignalCase{"ctrlCWithTheProgressWindow", SIGINT, true, true}),
    [](const auto& row) { return std::string(row.param.label); });

// A Ghostscript stand-in that writes a whole PDF and then, for the file named
// `signalledFor` (every file: empty), sends this program `signal` right before it
// ends: the signal lands as Ghostscript ends, on the edge between it and the run's
// next step (the moments after it are each checked on the fake, in
// stop_signal_moments_test.cpp).
std::string signallingGhostscript(const char* signal, const std::string& signalledFor = {}) {
    return std::string("#!/bin/sh\n") +
           "for a in \"$@\"; do case $a in -sOutputFile=*) out=${a#-sOutputFile=};; esac; done\n"
           "printf '%%PDF-1.7\\n%%%%EOF\\n' > \"$out\"\n"
           "case $out in *" + signalledFor + ".pdf) kill -" + signal + " $PPID;; esac\n";
}

class OrvaneBetweenSteps : public Orvane {
protected:
    void SetUp() override {
        Orvane::SetUp();
        settings("[Command]\nCopy=No\nOpen=Yes\nPDFOpen=Yes\nPSKill=Yes\n");
        for (const char* name : {"a", "b"}) writeFile(work() / (std::string(name) + ".ps"), "%!PS\nshowpage\n");
        tool("xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened().string() + "'\n");
    }
    fs::path opened() const { return root_ / "opened.log"; }

    Finished run(std::vector<std::string> argv, bool display = false) const {
        return runProcess({std::move(argv), environment(display, standardPath()), work()});
    }
};

// Ghostscript ends as the signal comes, and the run would go on to the PDF's end check
// and the completion actions: none of them runs, and nothing is shown.
TEST_F(OrvaneBetweenSteps, ATerminateAfterGhostscriptEndsRunsNoCompletionAction) {
    tool("gs", signallingGhostscript("TERM"));

    const Finished finished = run({program().string(), (work() / "a.ps").string()}, true);

    ASSERT_TRUE(finished.exited) << finished.err;
    EXPECT_EQ(finished.status, 128 + SIGTERM) << finished.err;
    EXPECT_EQ(finished.err.find(kTitle), std::string::npos) << finished.err;  // no message
    EXPECT_FALSE(fs::exists(opened()));  // neither the PDF nor the folder opened
    EXPECT_TRUE(trashIsEmpty());
    EXPECT_TRUE(fs::exists(work() / "a.ps"));
}

// Files run one after another (one processor): the signal as the first one ends
// starts no second one. (The first may count as stopped, its PDF then taken back: the
// signal came before it was seen to end.)
TEST_F(OrvaneBetweenSteps, ATerminateBetweenTwoFilesStartsNoFurtherOne) {
    tool("gs", signallingGhostscript("TERM", "a"));

    const Finished finished = run({"taskset", "-c", "0", program().string(), (work() / "a.ps").string(),
                                   (work() / "b.ps").string()});

    ASSERT_TRUE(finished.exited) << finished.err;
    EXPECT_EQ(finished.status, 128 + SIGTERM) << finished.err;
    EXPECT_FALSE(fs::exists(work() / "b.pdf"));
    EXPECT_FALSE(fs::exists(opened()));
    EXPECT_TRUE(trashIsEmpty());
}

// A message box open when the signal comes closes, and the run ends there: the
// folder it would open after the box stays unopened.
TEST_F(OrvaneBetweenSteps, ATerminateClosesAnOpenMessageBoxAndEndsTheRun) {
    tool("gs", "#!/bin/sh\nexit 1\n");  // fails: its message box comes
    Launch launch{{program().string(), (work() / "a.ps").string()}, environment(true, standardPath()), work()};
    launch.patience = std::chrono::seconds(25);
    const std::vector<std::string> display = launch.environment;
    bool sent = false;
    launch.whileRunning = [&](pid_t orvane) {
        if (sent || !progressWindowShows(display)) return;  // the box carries the program's title
        ::kill(orvane, SIGTERM);
        sent = true;
    };

    const Finished finished = runProcess(launch);

    ASSERT_TRUE(sent) << "no message box showed\n" << finished.err;
    ASSERT_TRUE(finished.exited) << finished.err;
    EXPECT_EQ(finished.status, 128 + SIGTERM) << finished.err;
    EXPECT_FALSE(fs::exists(opened()));
    EXPECT_TRUE(fs::exists(work() / "a.ps"));
}

// Signals the program was started to ignore stay ignored: nohup's hang-up, and the
// interrupt and quit a shell without job control leaves ignored for a job it starts
// in the background. The run goes on to its end and its actions.
struct IgnoredCase {
    const char* label;
    const char* signal;
    std::vector<std::string> starter;  // words before the program and its file
    friend std::ostream& operator<<(std::ostream& out, const IgnoredCase& row) { return out << row.label; }
};

class OrvaneIgnoring : public OrvaneBetweenSteps, public testing::WithParamInterface<IgnoredCase> {};

TEST_P(OrvaneIgnoring, LivesThroughTheSignalItWasStartedToIgnore) {
    const IgnoredCase& c = GetParam();
    tool("gs", signallingGhostscript(c.signal));
    std::vector<std::string> argv = c.starter;
    argv.push_back(program().string());
    argv.push_back((work() / "a.ps").string());

    const Finished finished = run(argv, true);

    ASSERT_TRUE(finished.exited) << finished.err;
    EXPECT_EQ(finished.status, 0) << finished.err;
    EXPECT_TRUE(waitFor([&] { return readFile(opened()).find("a.pdf") != std::string::npos; }));  // opened
    EXPECT_FALSE(fs::exists(work() / "a.ps"));  // thrown away as asked
}

INSTANTIATE_TEST_SUITE_P(
    Ignored, OrvaneIgnoring,
    testing::Values(IgnoredCase{"hangUpUnderNohup", "HUP", {"nohup"}},
                    // "$0" and "$1" are the program and its file, handed over as words.
                    IgnoredCase{"interruptInABackgroundJob", "INT", {"sh", "-c", "\"$0\" \"$1\" & wait $!"}},
                    IgnoredCase{"quitInABackgroundJob", "QUIT", {"sh", "-c", "\"$0\" \"$1\" & wait $!"}}),
    [](const auto& row) { return std::string(row.param.label); });

}  // namespace
