// The program's standard output a pipe that nobody reads (`orvane a.ps b.ps | less`
// before anyone scrolls): passing Ghostscript's output on must never hold up the run.
// A stop signal still ends it at once with the previous PDF back, files that finish
// stay converted, and what could not be passed on is counted on standard error.

#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "e2e_harness.h"

namespace {

using namespace e2e;

// More than a pipe holds (64 KiB), and with two files more than the program keeps
// for a reader that does not read (1 MB).
constexpr std::size_t kOutputOfOneRun = 800000;

class OrvaneUnread : public Orvane {
protected:
    // gs on PATH: begins its PDF, writes `bytes` of output, marks that it has, then
    // `rest` (finishing the PDF, or working on).
    void ghostscriptWriting(std::size_t bytes, const std::string& rest) const {
        tool("gs", "#!/bin/sh\n"
                   "for a in \"$@\"; do case $a in -sOutputFile=*) out=${a#-sOutputFile=};; esac; done\n"
                   "printf '%%PDF-1.7\\n' > \"$out\"\n"
                   "head -c " + std::to_string(bytes) + " /dev/zero | tr '\\0' x\n"
                   "touch \"$out.written\"\n" + rest);
    }

    std::string droppedLine(std::size_t bytes) const {
        return "orvane: " + std::to_string(bytes) + " bytes of Ghostscript's output dropped: nobody was reading\n";
    }
};

TEST_F(OrvaneUnread, AStopSignalEndsTheRunAtOnceAndPutsThePreviousPdfBack) {
    settings("[Command]\nPSKill=Yes\n");
    writePostScript(work() / "report.ps", "report");
    writeFile(work() / "report.pdf", "previous PDF");
    ghostscriptWriting(kOutputOfOneRun, "exec sleep 60\n");

    Launch launch{{program().string(), (work() / "report.ps").string()}, environment(false, standardPath()), work()};
    launch.stdoutUnread = true;
    launch.patience = std::chrono::seconds(20);
    const auto start = Clock::now();
    bool written = false;
    bool sent = false;
    launch.whileRunning = [&](pid_t orvane) {
        // Ghostscript wrote all its output although nobody read it; a program held up
        // in passing it on gets the signal a while later all the same.
        written = fs::exists(work() / "report.pdf.written");
        if (sent || (!written && Clock::now() - start < std::chrono::seconds(5))) return;
        ::kill(orvane, SIGTERM);
        sent = true;
    };

    const Finished run = runProcess(launch);

    ASSERT_TRUE(sent);
    EXPECT_TRUE(written) << "Ghostscript was held up while nobody read the program's output";
    ASSERT_TRUE(run.exited) << "the program did not end on the signal\n" << run.err;
    EXPECT_EQ(run.status, 128 + SIGTERM) << run.err;
    EXPECT_EQ(readFile(work() / "report.pdf"), "previous PDF");
}

TEST_F(OrvaneUnread, FilesThatFinishStayConvertedAndTheDroppedBytesAreCounted) {
    settings("[Command]\nPSKill=Yes\n");
    writePostScript(work() / "a.ps", "a");
    writePostScript(work() / "b.ps", "b");
    ghostscriptWriting(kOutputOfOneRun, "printf '%%%%EOF\\n' >> \"$out\"\n");

    Launch launch{{program().string(), (work() / "a.ps").string(), (work() / "b.ps").string()},
                  environment(false, standardPath()), work()};
    launch.stdoutUnread = true;
    launch.patience = std::chrono::seconds(30);
    const Finished run = runProcess(launch);

    ASSERT_TRUE(run.exited) << "the program was held up by a reader that never read\n" << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    for (const char* pdf : {"a.pdf", "b.pdf"}) EXPECT_EQ(readFile(work() / pdf), "%PDF-1.7\n%%EOF\n") << pdf;
    // What the pipe took went on whole from the start; the rest is counted, once.
    EXPECT_GT(run.out.size(), 0u);
    EXPECT_EQ(run.out, std::string(run.out.size(), 'x'));
    EXPECT_EQ(run.err, droppedLine(2 * kOutputOfOneRun - run.out.size()));
}

}  // namespace
