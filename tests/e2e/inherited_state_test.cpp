// What the program hands on to the programs it starts, whatever its own parent left
// it: signals at their defaults and none blocked, and no descriptor above 2.

#include "e2e_harness.h"

namespace {

using namespace e2e;
namespace fs = std::filesystem;

// --- What the program inherits

// Shells, launchers and job runners may start a program with SIGCHLD ignored (the
// kernel then collects children itself) or with signals blocked. The program owns
// its signal state, and Ghostscript starts with every signal at its default.
TEST_F(Orvane, ConvertsWhateverSignalStateItsParentLeft) {
    fs::copy_file(fs::path(ORVANE_SOURCE_DIR) / "examples" / "sample.ps", work() / "sample.ps");
    const std::string realGs = searchPath("gs");
    ASSERT_FALSE(realGs.empty());
    const fs::path seen = root_ / "gs-signals";
    tool("gs", "#!/bin/sh\ngrep -E '^Sig(Blk|Ign):' /proc/$$/status > '" + seen.string() + "'\nexec '" + realGs +
                   "' \"$@\"\n");
    const std::string parent =
        "use POSIX; sigprocmask(SIG_BLOCK, POSIX::SigSet->new(SIGTERM, SIGUSR1));"
        "$SIG{$_} = 'IGNORE' for qw(CHLD INT HUP PIPE); exec {$ARGV[0]} @ARGV or die $!";

    const Finished run = runProcess({{"perl", "-e", parent, program().string(), (work() / "sample.ps").string()},
                                     environment(false, standardPath()),
                                     work()});

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find(kTitle), std::string::npos) << run.err;  // no message
    EXPECT_NE(pdfText(work() / "sample.pdf").find("Orvane sample page"), std::string::npos);
    // Signal masks as the kernel shows them, bit n-1 for signal n, without glibc's own
    // two (32 and 33), which no program can reach through glibc.
    const std::vector<std::string> masks = lines(readFile(seen));
    ASSERT_EQ(masks.size(), 2u) << readFile(seen);
    const auto signals = [](const std::string& line) {
        return std::stoull(line.substr(line.find('\t') + 1), nullptr, 16) & ~(3ull << 31);
    };
    EXPECT_EQ(signals(masks[0]), 0u) << masks[0];  // SigBlk: none blocked
    EXPECT_EQ(signals(masks[1]), 0u) << masks[1];  // SigIgn: none ignored
}

struct DescriptorCase {
    const char* label;
    const char* settings;
    const char* starter;  // a program the run starts that leaves a background child, or ""
    bool display;
    friend std::ostream& operator<<(std::ostream& out, const DescriptorCase& row) { return out << row.label; }
};

class OrvaneDescriptors : public Orvane, public testing::WithParamInterface<DescriptorCase> {};

// A caller reads the program's output through a pipe on descriptor 3: it must see
// the pipe's end when the program has ended, although programs the run started
// (the clipboard keeper, a background child of Ghostscript or of the desktop's
// opener) live on.
TEST_P(OrvaneDescriptors, AreNotHandedToStartedPrograms) {
    const DescriptorCase& c = GetParam();
    settings(c.settings);
    writePostScript(work() / "report.ps", "descriptors");
    const fs::path leftBehind = root_ / "background.pid";
    const std::string starter = c.starter;
    if (!starter.empty()) {
        const std::string goOn = starter == "gs" ? "exec '" + searchPath("gs") + "' \"$@\"\n" : "";
        tool(starter, "#!/bin/sh\nsleep 30 </dev/null >/dev/null 2>&1 &\necho $! > '" + leftBehind.string() +
                          "'\n" + goOn);
    }
    std::vector<std::string> argv{program().string(), (work() / "report.ps").string()};
    Launch launch{argv, environment(c.display, standardPath()), work(), c.display};
    launch.pipeOnDescriptor3 = true;
    launch.patience = std::chrono::seconds(20);

    const Finished run = runProcess(launch);
    keeperLeftOnX_ = c.display;
    if (!starter.empty() && waitFor([&] { return fs::exists(leftBehind); }))
        ::kill(std::stoi(readFile(leftBehind)), SIGKILL);

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(work() / "report.pdf"));
    EXPECT_TRUE(run.descriptor3Closed);
}

INSTANTIATE_TEST_SUITE_P(
    Holders, OrvaneDescriptors,
    testing::Values(DescriptorCase{"ghostscriptsChild", "", "gs", false},
                    DescriptorCase{"clipboardKeeper", "[Command]\nCopy=Yes\n", "", true},
                    DescriptorCase{"desktopOpenersChild", "[Command]\nOpen=Yes\n", "xdg-open", true}),
    [](const auto& row) { return std::string(row.param.label); });

}  // namespace
