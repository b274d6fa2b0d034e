// A drop of many files whose first file takes long: the later files' Ghostscript runs
// end one after another while the first still runs, and their output waits for its
// turn. What each ended run leaves must not grow with the drop: its descriptors are
// closed at its end (a thousand files under `ulimit -n 1024` all convert), and what it
// wrote is kept within a fixed amount of memory, the rest in a file nobody sees (not
// even after a kill -9), so that it still comes whole and in the order of the files.


#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "e2e_harness.h"

namespace {

using namespace e2e;

// What each run writes before its "done <file>" line.
struct Writing {
    int linesEach = 0;       // numbered lines naming its file, about forty bytes each
    int unbrokenBytes = 0;   // or one line of x without a line break
};

class OrvaneHoldingOutput : public Orvane {
protected:
    void SetUp() override {
        if (processorsHere() < 2) GTEST_SKIP() << "one processor: nothing runs beside the first file";
        Orvane::SetUp();
    }

    fs::path lastDone() const { return root_ / "last.done"; }
    fs::path cacheFolder() const { return root_ / "home" / ".cache" / "orvane"; }

    static std::string nameOf(int file) { return "f" + std::to_string(file) + ".ps"; }

    // A Ghostscript stand-in on PATH: writes a tiny PDF, then what `writing` says, and
    // "done <file>". The first file's run ends only once the last file's has (at most
    // thirty seconds), so that every other run ends while it runs.
    void standIn(int files, Writing writing = {}) const {
        std::string writes;
        if (writing.linesEach > 0)
            writes = "seq -f \"$name line %g, padded to about forty bytes\" " + std::to_string(writing.linesEach) +
                     "\n";
        // Written by cat in one go, as Ghostscript writes a buffer, so that it is read
        // in large pieces.
        if (writing.unbrokenBytes > 0) {
            writeFile(root_ / "unbroken", std::string(static_cast<std::size_t>(writing.unbrokenBytes), 'x'));
            writes = "cat '" + (root_ / "unbroken").string() + "'\n";
        }
        tool("gs", "#!/bin/sh\n"
                   "for last; do :; done\n"
                   "name=${last##*/}\n"
                   "for a in \"$@\"; do case $a in -sOutputFile=*) out=${a#-sOutputFile=};; esac; done\n"
                   "printf '%%PDF-1.7\\n%%%%EOF\\n' > \"$out\"\n"
                   "if [ \"$name\" = f1.ps ]; then\n"
                   "  for i in $(seq 300); do [ -e '" + lastDone().string() + "' ] && break; sleep 0.1; done\n"
                   "fi\n" + writes +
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

    // The output the drop must print: each file's, in the order of the files.
    static std::string expectedOutput(int files, Writing writing = {}) {
        std::string out;
        for (int file = 1; file <= files; ++file) {
            for (int line = 1; line <= writing.linesEach; ++line)
                out += nameOf(file) + " line " + std::to_string(line) + ", padded to about forty bytes\n";
            out += std::string(static_cast<std::size_t>(writing.unbrokenBytes), 'x');
            out += "done " + nameOf(file) + "\n";
        }
        return out;
    }

    fs::path peakFile() const { return root_ / "peak"; }

    // The program started by GNU time, which tells its peak resident size: time is a
    // small process, where the test's own size, which a child started from it counts
    // as its peak at its start, would hide the program's.
    Finished run(const std::vector<std::string>& drop, std::optional<rlim_t> openFiles = {}) const {
        std::vector<std::string> argv{"/usr/bin/time", "-f", "%M", "-o", peakFile().string(), program().string()};
        argv.insert(argv.end(), drop.begin(), drop.end());
        Launch launch{argv, environment(false, standardPath()), work()};
        launch.openFiles = openFiles;
        launch.patience = std::chrono::seconds(120);
        return runProcess(launch);
    }

    void expectNothingLeftInTheCache() const {
        if (fs::exists(cacheFolder())) {
            EXPECT_TRUE(fs::is_empty(cacheFolder())) << cacheFolder();
        }
    }
};

TEST_F(OrvaneHoldingOutput, AThousandFilesUnderAThousandDescriptorsAllConvertBehindASlowFirstOne) {
    constexpr int kFiles = 1100;
    standIn(kFiles);

    const Finished finished = run(dropOf(kFiles), rlim_t{1024});

    ASSERT_TRUE(finished.exited) << finished.err.substr(0, 2000);
    EXPECT_EQ(finished.status, 0) << finished.err.substr(0, 2000);
    EXPECT_EQ(finished.err, "");
    EXPECT_TRUE(finished.out == expectedOutput(kFiles)) << finished.out.substr(0, 2000);
    for (int file = 1; file <= kFiles; ++file)
        ASSERT_TRUE(fs::exists(work() / ("f" + std::to_string(file) + ".pdf"))) << file;
}

struct HeldCase {
    const char* label;
    int files;
    Writing writing;
    friend std::ostream& operator<<(std::ostream& out, const HeldCase& row) { return out << row.label; }
};

class HeldOutputBound : public OrvaneHoldingOutput, public testing::WithParamInterface<HeldCase> {};

// All of it held while the first file runs: 135 MB of lines, or a thousand lines of
// 100 kB without a break (each of which once left its reading buffer behind).
TEST_P(HeldOutputBound, StaysWithinBoundedMemoryAndComesWholeInOrder) {
    const HeldCase& c = GetParam();
    standIn(c.files, c.writing);

    const Finished finished = run(dropOf(c.files));

    ASSERT_TRUE(finished.exited) << finished.err.substr(0, 2000);
    EXPECT_EQ(finished.status, 0) << finished.err.substr(0, 2000);
    const std::string expected = expectedOutput(c.files, c.writing);
    ASSERT_EQ(finished.out.size(), expected.size());
    EXPECT_TRUE(finished.out == expected) << "the bytes or their order differ";
    EXPECT_LT(std::stol(readFile(peakFile())), 64 * 1024) << "peak resident size in kB";
    expectNothingLeftInTheCache();
}

INSTANTIATE_TEST_SUITE_P(
    Table, HeldOutputBound,
    testing::Values(
        // about 900 kB each: each run ends without waiting to be read
        HeldCase{"lines", 150, {.linesEach = 20000}},
        HeldCase{"unbrokenLines", 1000, {.unbrokenBytes = 100000}}),
    [](const auto& row) { return std::string(row.param.label); });

}  // namespace
