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
                    SignalCase{"terminateWithTheProgressWindow", SIGTERM, false, true},
                    SignalCase{"ctrlCWithTheProgressWindow", SIGINT, true, true}),
    [](const auto& row) { return std::string(row.param.label); });

}  // namespace
