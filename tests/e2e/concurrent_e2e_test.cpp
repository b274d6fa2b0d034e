// Several files converted at once by the real Ghostscript, started through a wrapper
// script on PATH that marks where each file's run begins and ends: whatever order the
// runs finish in, the output, the messages and the actions come in the order of the
// files; a signal stops every run and puts every previous PDF back.

#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "run/run_messages.h"

namespace {

using namespace e2e;

class OrvaneAtOnce : public Orvane {
protected:
    fs::path log() const { return root_ / "runs.log"; }

    // gs on PATH: prints "begin <file>" and "end <file>" around the real Ghostscript's
    // output and logs both. The run on `waiting` ends only once the run on `awaited`
    // has ended (at most ten seconds), so that a later file finishes first.
    void markingGhostscript(const std::string& waiting, const std::string& awaited) const {
        tool("gs", "#!/bin/sh\n"
                   "for last; do :; done\n"
                   "name=${last##*/}\n"
                   "echo \"begin $name\"\n"
                   "echo \"start $name\" >> '" + log().string() + "'\n"
                   "'" + searchPath("gs") + "' \"$@\"\n"
                   "status=$?\n"
                   "if [ \"$name\" = '" + waiting + "' ]; then\n"
                   "  for i in $(seq 100); do grep -qx 'end " + awaited + "' '" + log().string() +
                   "' && break; sleep 0.1; done\n"
                   "fi\n"
                   "echo \"end $name\" >> '" + log().string() + "'\n"
                   "echo \"end $name\"\n"
                   "exit $status\n");
    }
};

// The markers in the order they reach the output: each file's begin is followed by
// its own end before anything of another file.
std::vector<std::string> markers(const std::string& out) {
    std::vector<std::string> found;
    for (const std::string& line : lines(out))
        if (line.rfind("begin ", 0) == 0 || line.rfind("end ", 0) == 0) found.push_back(line);
    return found;
}

TEST_F(OrvaneAtOnce, TellsPrintsAndActsInTheOrderOfTheFilesWhateverOrderTheyFinishIn) {
    settings("[Command]\nPSKill=Yes\n");
    writePostScript(work() / "one.ps", "one");
    writeFile(work() / "two.ps", "%!PS\nundefinedoperatorxyz\n");
    writePostScript(work() / "three.ps", "three");
    writeFile(work() / "two.pdf", "previous two");
    markingGhostscript("one.ps", "three.ps");

    const Finished run = orvane({(work() / "one.ps").string(), (work() / "two.ps").string(),
                                 (work() / "three.ps").string()});

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 1);
    if (processorsHere() >= 2) {
        const std::string logged = readFile(log());
        const std::vector<std::string> runs = lines(logged);
        const auto at = [&](const std::string& line) { return std::find(runs.begin(), runs.end(), line) - runs.begin(); };
        EXPECT_LT(at("start two.ps"), at("end one.ps")) << logged;  // they ran at once
        EXPECT_LT(at("end three.ps"), at("end one.ps")) << logged;  // and the last finished first
    }
    EXPECT_EQ(markers(run.out), (std::vector<std::string>{"begin one.ps", "end one.ps", "begin two.ps", "end two.ps",
                                                          "begin three.ps", "end three.ps"}))
        << run.out;
    const std::string told = printedMessage(std::string(orvane::message::kConversionFailed) +
                                            "（Ghostscript の終了コード 1）\n" + (work() / "two.ps").string());
    EXPECT_NE(run.err.find(told), std::string::npos) << run.err;
    EXPECT_NE(pdfText(work() / "one.pdf").find("one"), std::string::npos);
    EXPECT_NE(pdfText(work() / "three.pdf").find("three"), std::string::npos);
    EXPECT_EQ(readFile(work() / "two.pdf"), "previous two");
    EXPECT_EQ(namesIn(trash() / "files"), (std::set<std::string>{"one.ps", "three.ps"}));
}

// A later file's Ghostscript that writes a lot while the first one still runs is read
// on (its output kept for its turn, in memory or the cache's unnamed file), so it need
// not wait for the first; none of its output is lost, and it comes after the first file's.
TEST_F(OrvaneAtOnce, ALaterFileThatWritesMuchIsKeptForItsTurnAndLosesNothing) {
    if (processorsHere() < 2) GTEST_SKIP() << "one processor: one Ghostscript at a time";
    writeFile(work() / "one.ps", "%!PS\n");
    writeFile(work() / "two.ps", "%!PS\n");
    // two.ps: 40,000 numbered lines (about 3 MB), then "wrote all" in the log; one.ps
    // waits for that (at most three seconds) before it ends.
    tool("gs", "#!/bin/sh\n"
               "for a in \"$@\"; do case $a in -sOutputFile=*) out=${a#-sOutputFile=};; esac; done\n"
               "printf '%%PDF-1.7\\n%%%%EOF\\n' > \"$out\"\n"
               "case $out in\n"
               "*two.pdf) seq -f 'line %g of two, padded to about seventy-five bytes ..........' 40000\n"
               "          echo 'wrote all' >> '" + log().string() + "';;\n"
               "*) for i in $(seq 30); do grep -qx 'wrote all' '" + log().string() + "' && break; sleep 0.1; done\n"
               "   echo 'end one' >> '" + log().string() + "'; echo 'one done';;\n"
               "esac\n");

    const Finished run = orvane({(work() / "one.ps").string(), (work() / "two.ps").string()});

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(lines(readFile(log())), (std::vector<std::string>{"wrote all", "end one"}));
    const std::vector<std::string> out = lines(run.out);
    ASSERT_EQ(out.size(), 40001u);
    EXPECT_EQ(out.front(), "one done");
    for (std::size_t i = 1; i < out.size(); ++i)
        ASSERT_EQ(out[i].rfind("line " + std::to_string(i) + " of two", 0), 0u) << out[i];
}

// Half a minute of work for Ghostscript, which begins its PDF at once.
const char* const kLongPostScript = "%!PS\n0 1 1200000000 { pop } for\nshowpage\n";

TEST_F(OrvaneAtOnce, ATerminateSignalStopsEveryRunAndPutsEachPreviousPdfBack) {
    if (processorsHere() < 2) GTEST_SKIP() << "one processor: one Ghostscript at a time";
    settings("[Command]\nPSKill=Yes\n");
    for (const char* name : {"a", "b"}) {
        writeFile(work() / (std::string(name) + ".ps"), kLongPostScript);
        writeFile(work() / (std::string(name) + ".pdf"), std::string("previous ") + name);
    }
    markingGhostscript("", "");

    Launch launch{{program().string(), (work() / "a.ps").string(), (work() / "b.ps").string()},
                  environment(false, standardPath()), work()};
    launch.patience = std::chrono::seconds(25);
    bool sent = false;
    launch.whileRunning = [&](pid_t orvane) {
        const std::string started = readFile(log());
        if (sent || started.find("start a.ps") == std::string::npos || started.find("start b.ps") == std::string::npos)
            return;
        ::kill(orvane, SIGTERM);
        sent = true;
    };
    const Finished run = runProcess(launch);

    ASSERT_TRUE(sent);
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 128 + SIGTERM);
    EXPECT_EQ(readFile(work() / "a.pdf"), "previous a");
    EXPECT_EQ(readFile(work() / "b.pdf"), "previous b");
    EXPECT_EQ(namesIn(work()), (std::set<std::string>{"a.ps", "a.pdf", "b.ps", "b.pdf"}));
    EXPECT_TRUE(trashIsEmpty());
    // Each wrapper went with its Ghostscript: the stop reached each process group.
    EXPECT_EQ(readFile(log()).find("end "), std::string::npos) << readFile(log());
}

}  // namespace
