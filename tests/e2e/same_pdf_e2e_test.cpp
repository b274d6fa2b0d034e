// One PostScript file dropped twice in a row: the second conversion waits until the
// first has made its PDF and settled it, so that neither reads nor puts back what the
// other half wrote, and the PDF at the end is the second one's, whole.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <string>

#include "e2e_harness.h"

namespace {

using namespace e2e;
using Clock = std::chrono::steady_clock;

class OrvaneTwice : public Orvane {
protected:
    fs::path go(int run) const { return root_ / ("go" + std::to_string(run)); }
    fs::path begun() const { return root_ / "begun"; }

    // A Ghostscript stand-in that writes the start of its PDF, says it has begun, and
    // writes the end once the test lets the n-th one begun go (thirty seconds at most).
    void slowGhostscript() const {
        fs::create_directory(begun());
        tool("gs", "#!/bin/sh\n"
                   "for a in \"$@\"; do case $a in -sOutputFile=*) out=${a#-sOutputFile=};; esac; done\n"
                   // Open once, as Ghostscript holds its output file open.
                   "exec 3> \"$out\"\n"
                   "printf '%%PDF-1.7\\n' >&3\n"
                   ": > '" + begun().string() + "'/$$\n"
                   "n=$(ls '" + begun().string() + "' | wc -l)\n"
                   "for i in $(seq 300); do [ -e '" + root_.string() + "'/go$n ] && break; sleep 0.1; done\n"
                   "printf '%%%%EOF\\n' >&3\n");
    }

    int begunCount() const {
        int count = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(begun())) ++count;
        return count;
    }

    Launch conversion(const fs::path& ps) const {
        Launch launch{{program().string(), ps.string()}, environment(false, standardPath()), work()};
        launch.patience = std::chrono::seconds(60);
        return launch;
    }
};

TEST_F(OrvaneTwice, TheSecondConversionOfAPdfWaitsForTheFirstAndBothSucceed) {
    writePostScript(work() / "report.ps", "report");
    writeFile(work() / "report.pdf", "previous PDF");
    slowGhostscript();

    std::future<Finished> first = std::async(std::launch::async, [&] { return runProcess(conversion(work() / "report.ps")); });
    const auto firstBegunBy = Clock::now() + std::chrono::seconds(30);
    while (begunCount() == 0 && Clock::now() < firstBegunBy) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(begunCount(), 1);

    // The first Ghostscript ends once the second conversion has either started its
    // own (what a conversion that does not wait does at once) or had time to; the
    // second Ghostscript only once the first conversion is over, so that a first
    // conversion that did not wait would check a PDF still half written.
    Launch second = conversion(work() / "report.ps");
    const auto secondStarted = Clock::now();
    second.whileRunning = [&](pid_t) {
        if (begunCount() > 1 || Clock::now() - secondStarted > std::chrono::milliseconds(1500))
            writeFile(go(1), "");
        if (first.wait_for(std::chrono::seconds(0)) == std::future_status::ready) writeFile(go(2), "");
    };
    const Finished secondRun = runProcess(second);
    const Finished firstRun = first.get();

    EXPECT_TRUE(firstRun.exited && firstRun.status == 0) << firstRun.err;
    EXPECT_TRUE(secondRun.exited && secondRun.status == 0) << secondRun.err;
    EXPECT_EQ(begunCount(), 2);
    const std::string pdf = readFile(work() / "report.pdf");
    EXPECT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n") << pdf;
    // Nothing either run set aside stays behind.
    for (const auto& entry : fs::directory_iterator(work()))
        EXPECT_EQ(entry.path().filename().string().find("orvane-kept"), std::string::npos) << entry.path();
}

}  // namespace
