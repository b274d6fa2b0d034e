// The progress window as a user meets it: a slow Ghostscript double stopped with
// "中止" clicked through xdotool, and a quick conversion that never loads Qt.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "run/modOrvane.h"
#include "windows/frmProgress_layout.h"

namespace {

using namespace e2e;

// --- The progress window

// A Ghostscript that takes its time: it begins the PDF, as Ghostscript does, says
// something on stdout and on stderr, and then works (sleeps) for half a minute.
const char* const kSlowGhostscript =
    "#!/bin/sh\n"
    "for a in \"$@\"; do case $a in -sOutputFile=*) out=${a#-sOutputFile=};; esac; done\n"
    "printf '%%PDF-1.7 partial' > \"$out\"\n"
    "echo 'slow gs: page 1'\n"
    "echo 'slow gs: a warning' >&2\n"
    "exec sleep 30\n";

// The centre of the window's cancel button, "中止", in pixels from the window's
// corner, as its layout places it (15 twips a pixel).
std::vector<std::string> cancelButtonCentre() {
    const orvane::WindowLayout& window = orvane::kfrmProgressLayout;
    for (const orvane::ControlLayout& control : window.controls) {
        if (control.name != window.cancelButton) continue;
        return {std::to_string((control.rect.left + control.rect.width / 2) / 15),
                std::to_string((control.rect.top + control.rect.height / 2) / 15)};
    }
    ADD_FAILURE() << "the progress window has no cancel button";
    return {"0", "0"};
}

// "中止" is clicked once the progress window shows; then message boxes are answered.
struct CancelClicker {
    std::set<std::string> answered;
    std::optional<Clock::time_point> clickedAt;
    void operator()(const std::vector<std::string>& environment) {
        if (clickedAt) {
            answerMessageBoxes(environment, answered);
            return;
        }
        const Finished search = runProcess(
            {{"xdotool", "search", "--onlyvisible", "--name", "^" + kTitle + "$"}, environment, fs::current_path()});
        const std::vector<std::string> windows = lines(search.out);
        if (windows.empty()) return;
        const std::vector<std::string> centre = cancelButtonCentre();
        runProcess({{"xdotool", "mousemove", "--window", windows.front(), centre[0], centre[1], "click", "1"},
                    environment, fs::current_path()});
        clickedAt = Clock::now();
    }
};

TEST_F(Orvane, CancelStopsGhostscriptAndKeepsEverythingAsItWas) {
    settings("[Command]\nCopy=Yes\nOpen=Yes\nPDFOpen=Yes\nPSKill=Yes\n");
    writePostScript(work() / "report.ps", "cancelled");
    writeFile(work() / "report.pdf", "previous PDF");
    tool("gs", kSlowGhostscript);
    const fs::path opened = root_ / "opened.log";
    tool("xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened.string() + "'\n");
    auto clicker = std::make_shared<CancelClicker>();
    Launch launch{{program().string(), (work() / "report.ps").string()}, environment(true, standardPath()), work(), true};
    launch.meanwhile = [clicker](const std::vector<std::string>& environment) { (*clicker)(environment); };
    launch.patience = std::chrono::seconds(25);
    const auto start = Clock::now();

    const Finished run = runProcess(launch);

    ASSERT_TRUE(run.exited) << run.err;
    ASSERT_TRUE(clicker->clickedAt) << "no progress window";
    EXPECT_GE(*clicker->clickedAt - start, std::chrono::milliseconds(500));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(20));  // not the double's 30 seconds
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(clicker->answered.size(), 1u);  // "変換を中止しました。"
    // Ghostscript's own words reached the program's output as they were.
    EXPECT_EQ(run.out, "slow gs: page 1\n");
    EXPECT_NE(run.err.find("slow gs: a warning\n"), std::string::npos) << run.err;
    // Nothing opened, copied or thrown away; the previous PDF is back.
    EXPECT_EQ(readFile(work() / "report.pdf"), "previous PDF");
    EXPECT_EQ(namesIn(work()), (std::set<std::string>{"report.ps", "report.pdf"}));
    EXPECT_TRUE(trashIsEmpty());
    EXPECT_FALSE(fs::exists(opened));
}

// "中止" stops what Ghostscript started as well: here a wrapper whose work is done by
// a child of its own.
TEST_F(Orvane, CancelStopsWhatGhostscriptStarted) {
    writePostScript(work() / "report.ps", "cancelled");
    const fs::path child = root_ / "child.pid";
    tool("gs", "#!/bin/sh\nsleep 30 &\necho $! > '" + child.string() + "'\nwait $!\n");
    auto clicker = std::make_shared<CancelClicker>();
    Launch launch{{program().string(), (work() / "report.ps").string()}, environment(true, standardPath()), work(),
                  true};
    launch.meanwhile = [clicker](const std::vector<std::string>& environment) { (*clicker)(environment); };
    launch.patience = std::chrono::seconds(25);

    const Finished run = runProcess(launch);

    ASSERT_TRUE(run.exited) << run.err;
    ASSERT_TRUE(clicker->clickedAt) << "no progress window";
    ASSERT_TRUE(fs::exists(child));
    const std::string stat = "/proc/" + readFile(child).substr(0, readFile(child).find('\n')) + "/stat";
    // Gone, or only waiting to be collected by whoever inherited it.
    EXPECT_TRUE(waitFor([&] { return readFile(stat).empty() || readFile(stat).find(") Z ") != std::string::npos; }))
        << "Ghostscript's child still runs";
    EXPECT_FALSE(fs::exists(work() / "report.pdf"));
}

// A conversion that is over before half a second never loads Qt, with a display as
// without one, and its output is the same either way.
TEST_F(Orvane, QuickConversionShowsNoProgressWindowAndPassesGhostscriptsOutputOn) {
    writePostScript(work() / "quick.ps", "quick");
    const std::vector<std::string> argv{program().string(), (work() / "quick.ps").string()};
    const Finished withDisplay = runProcess({argv, environment(true, standardPath()), work()});
    const Finished without = runProcess({argv, environment(false, standardPath()), work()});
    // The dynamic loader lists what it loads on stderr, which slows everything down:
    // a Ghostscript that is quick whatever happens keeps the run under half a second.
    tool("gs", kQuickGhostscript);
    std::vector<std::string> watched = environment(true, standardPath());
    watched.push_back("LD_DEBUG=libs");
    const Finished loading = runProcess({argv, watched, work()});

    ASSERT_TRUE(loading.exited) << loading.err;
    EXPECT_EQ(loading.status, 0) << loading.err;
    EXPECT_NE(loading.err.find("calling init: /"), std::string::npos) << "the loader did not report";
    EXPECT_EQ(loading.err.find("libQt6Core.so"), std::string::npos);
    EXPECT_EQ(withDisplay.status, 0) << withDisplay.err;
    EXPECT_NE(withDisplay.out.find("Ghostscript"), std::string::npos) << withDisplay.out;
    EXPECT_EQ(withDisplay.out, without.out);
    EXPECT_EQ(withDisplay.err, without.err);
}

}  // namespace
