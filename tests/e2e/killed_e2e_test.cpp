// The program killed outright while Ghostscript works (kill -9, the OOM killer, a
// logout that does not wait): nothing of it can react, so what it leaves must be
// settled by the system (Ghostscript ends with it) and by the next run (the previous
// PDF it had put aside comes back).

#include <signal.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "e2e_harness.h"

namespace {

using namespace e2e;

const std::string kPreviousPdf = "%PDF-1.7\nthe previous PDF\n%%EOF\n";

// Gone, or only waiting to be collected by whoever inherited it.
bool ended(pid_t pid) {
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    return stat.empty() || stat.find(") Z ") != std::string::npos;
}

class OrvaneKilled : public Orvane {
protected:
    fs::path pidFile() const { return root_ / "gs.pid"; }

    pid_t ghostscriptPid() const {
        const std::string text = readFile(pidFile());
        return text.empty() || text.back() != '\n' ? 0 : static_cast<pid_t>(std::stoi(text));
    }

    // gs on PATH: begins the PDF, says who it is and then works on for a minute, in
    // its own process (exec), as the real Ghostscript would on a long file.
    void slowGhostscript() const {
        tool("gs", "#!/bin/sh\n"
                   "for a in \"$@\"; do case $a in -sOutputFile=*) out=${a#-sOutputFile=};; esac; done\n"
                   "printf '%%PDF-1.7\\n' > \"$out\"\n"
                   "echo $$ > '" + pidFile().string() + ".new'\n"
                   "mv '" + pidFile().string() + ".new' '" + pidFile().string() + "'\n"
                   "exec sleep 60\n");
    }

    // gs on PATH: fails as Ghostscript does on a broken file, after it began the PDF.
    void failingGhostscript() const {
        tool("gs", "#!/bin/sh\n"
                   "for a in \"$@\"; do case $a in -sOutputFile=*) out=${a#-sOutputFile=};; esac; done\n"
                   "printf '%%PDF-1.7\\n' > \"$out\"\n"
                   "exit 1\n");
    }

    // Converts report.ps and kills the program with SIGKILL once Ghostscript runs;
    // Ghostscript's process id (0 when it never started).
    pid_t convertAndKill() {
        slowGhostscript();
        Launch launch{{program().string(), (work() / "report.ps").string()}, environment(false, standardPath()),
                      work()};
        launch.patience = std::chrono::seconds(30);
        bool killed = false;
        launch.whileRunning = [&](pid_t orvane) {
            if (killed || ghostscriptPid() == 0) return;
            ::kill(orvane, SIGKILL);
            killed = true;
        };
        const Finished run = runProcess(launch);
        EXPECT_FALSE(run.exited) << run.err;
        return killed ? ghostscriptPid() : 0;
    }

    void TearDown() override {
        // A Ghostscript stand-in the program left running is the test's to end.
        if (const pid_t left = ghostscriptPid(); left > 0 && !ended(left)) ::kill(left, SIGKILL);
        Orvane::TearDown();
    }
};

TEST_F(OrvaneKilled, GhostscriptEndsWithTheProgram) {
    settings("[Command]\nCopy=No\nOpen=No\nPDFOpen=No\nPSKill=No\n");
    writePostScript(work() / "report.ps", "report");
    const pid_t ghostscript = convertAndKill();
    ASSERT_GT(ghostscript, 0) << "Ghostscript never started";
    EXPECT_TRUE(waitFor([&] { return ended(ghostscript); })) << "Ghostscript works on for nobody";
}

// The killed run left the previous PDF aside and half a new one at its name; the next
// run of the file fails: the previous PDF is back, and nothing stays hidden.
TEST_F(OrvaneKilled, TheNextRunPutsThePreviousPdfBack) {
    settings("[Command]\nCopy=No\nOpen=No\nPDFOpen=No\nPSKill=No\n");
    writePostScript(work() / "report.ps", "report");
    writeFile(work() / "report.pdf", kPreviousPdf);
    ASSERT_GT(convertAndKill(), 0) << "Ghostscript never started";
    ASSERT_NE(readFile(work() / "report.pdf"), kPreviousPdf) << "the killed run never began the new PDF";

    failingGhostscript();
    const Finished next = orvane({(work() / "report.ps").string()});
    EXPECT_TRUE(next.exited) << next.err;
    EXPECT_EQ(readFile(work() / "report.pdf"), kPreviousPdf);
    EXPECT_EQ(namesIn(work()), (std::set<std::string>{"report.ps", "report.pdf"}));
}

}  // namespace
