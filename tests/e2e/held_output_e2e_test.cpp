// A drop of many files whose first file takes long: the later files' Ghostscript runs
// end one after another while the first still runs, and their output waits for its
// turn. What each ended run leaves must not grow with the drop: its descriptors are
// closed at its end (a thousand files under `ulimit -n 1024` all convert), and what it
// wrote is kept within a fixed amount of memory, the rest in a file nobody sees (not
// even after a kill -9), so that it still comes whole and in the order of the files.

#include <sched.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_harness.h"

namespace {

using namespace e2e;

// How many Ghostscript runs the program may have at once here: its CPU affinity.
int processorsHere() {
    cpu_set_t usable;
    CPU_ZERO(&usable);
    return ::sched_getaffinity(0, sizeof usable, &usable) == 0 ? CPU_COUNT(&usable) : 1;
}

class OrvaneHoldingOutput : public Orvane {
protected:
    void SetUp() override {
        if (processorsHere() < 2) GTEST_SKIP() << "one processor: nothing runs beside the first file";
        Orvane::SetUp();
    }

    fs::path lastDone() const { return root_ / "last.done"; }
    fs::path cacheFolder() const { return root_ / "home" / ".cache" / "orvane"; }

    static std::string nameOf(int file) { return "f" + std::to_string(file) + ".ps"; }

    // A Ghostscript stand-in on PATH: writes a tiny PDF, then `linesEach` numbered lines
    // naming its file, and "done <file>". The first file's run ends only once the last
    // file's has (at most thirty seconds), so that every other run ends while it runs.
    void standIn(int files, int linesEach) const {
        tool("gs", "#!/bin/sh\n"
                   "for last; do :; done\n"
                   "name=${last##*/}\n"
                   "for a in \"$@\"; do case $a in -sOutputFile=*) out=${a#-sOutputFile=};; esac; done\n"
                   "printf '%%PDF-1.7\\n%%%%EOF\\n' > \"$out\"\n"
                   "if [ \"$name\" = f1.ps ]; then\n"
                   "  for i in $(seq 300); do [ -e '" + lastDone().string() + "' ] && break; sleep 0.1; done\n"
                   "fi\n" +
                   (linesEach > 0 ? "seq -f \"$name line %g, padded to about forty bytes\" " +
                                        std::to_string(linesEach) + "\n"
                                  : std::string()) +
                   "echo \"done $name\"\n"
                   "if [ \"$name\" = " + nameOf(files) + " ]; then : > '" + lastDone().string() + "'; fi\n");
    }

    std::vector<std::string> dropOf(int files) const {
        std::vector<std::string> paths;
        for (int file = 1; file <= files; ++file) {
            writeFile(work() / nameOf(file), "%!PS\n");
            paths.push_back((work() / nameOf(file)).string());
        }
        return paths;
    }

    // The output the drop must print: each file's lines, in the order of the files.
    static std::string expectedOutput(int files, int linesEach) {
        std::string out;
        for (int file = 1; file <= files; ++file) {
            for (int line = 1; line <= linesEach; ++line)
                out += nameOf(file) + " line " + std::to_string(line) + ", padded to about forty bytes\n";
            out += "done " + nameOf(file) + "\n";
        }
        return out;
    }

    Finished run(const std::vector<std::string>& drop, std::optional<rlim_t> openFiles = {}) const {
        std::vector<std::string> argv{program().string()};
        argv.insert(argv.end(), drop.begin(), drop.end());
        Launch launch{argv, environment(false, standardPath()), work()};
        launch.openFiles = openFiles;
        launch.patience = std::chrono::seconds(120);
        return runProcess(launch);
    }

    void expectNothingLeftInTheCache() const {
        if (fs::exists(cacheFolder())) EXPECT_TRUE(fs::is_empty(cacheFolder())) << cacheFolder();
    }
};

TEST_F(OrvaneHoldingOutput, AThousandFilesUnderAThousandDescriptorsAllConvertBehindASlowFirstOne) {
    constexpr int kFiles = 1100;
    standIn(kFiles, 0);

    const Finished finished = run(dropOf(kFiles), rlim_t{1024});

    ASSERT_TRUE(finished.exited) << finished.err.substr(0, 2000);
    EXPECT_EQ(finished.status, 0) << finished.err.substr(0, 2000);
    EXPECT_EQ(finished.err, "");
    EXPECT_TRUE(finished.out == expectedOutput(kFiles, 0)) << finished.out.substr(0, 2000);
    for (int file = 1; file <= kFiles; ++file)
        ASSERT_TRUE(fs::exists(work() / ("f" + std::to_string(file) + ".pdf"))) << file;
}

// 150 runs of about 900 kB each, all held while the first runs: 135 MB that would
// have stayed in memory.
TEST_F(OrvaneHoldingOutput, OutputHeldBehindASlowFirstFileStaysWithinBoundedMemoryAndComesWholeInOrder) {
    constexpr int kFiles = 150;
    constexpr int kLinesEach = 20000;  // about 900 kB: each run ends without waiting to be read
    standIn(kFiles, kLinesEach);

    const Finished finished = run(dropOf(kFiles));

    ASSERT_TRUE(finished.exited) << finished.err.substr(0, 2000);
    EXPECT_EQ(finished.status, 0) << finished.err.substr(0, 2000);
    const std::string expected = expectedOutput(kFiles, kLinesEach);
    ASSERT_EQ(finished.out.size(), expected.size());
    EXPECT_TRUE(finished.out == expected) << "the bytes or their order differ";
    EXPECT_LT(finished.peakKilobytes, 64 * 1024) << "peak resident size in kB";
    expectNothingLeftInTheCache();
}

}  // namespace
