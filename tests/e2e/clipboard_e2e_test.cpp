// The clipboard after the program has ended: the text handed to xclip (X11) or to
// wl-copy (Wayland, in a weston nested in Xvfb), what happens without them, and
// QT_QPA_PLATFORM's list of platforms.

#include <gtest/gtest.h>

#include <algorithm>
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

namespace {

using namespace e2e;

// --- The clipboard keepers

// A Wayland compositor (weston) nested in the X server, for as long as the object lives.
class NestedWayland {
public:
    static constexpr const char* kSocket = "wl-orvane";

    NestedWayland(const std::vector<std::string>& environment, const fs::path& runtimeFolder)
        : socket_(runtimeFolder / kSocket) {
        // The kiosk shell starts no helper programs of its own, which would outlive
        // weston when it is stopped.
        pid_ = startBeside({"weston", "--backend=x11-backend.so", "--shell=kiosk-shell.so",
                            std::string("--socket=") + kSocket, "--idle-time=0"},
                           environment);
        ready_ = pid_ > 0 && waitFor([&] { return fs::exists(socket_); });
    }
    ~NestedWayland() { stopBeside(pid_); }
    NestedWayland(const NestedWayland&) = delete;
    NestedWayland& operator=(const NestedWayland&) = delete;

    bool ready() const { return ready_; }

private:
    fs::path socket_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

struct KeeperCase {
    const char* label;
    bool wayland;        // Qt runs on Wayland in a nested weston; else on the X server
    const char* keeper;  // the program that keeps the text
    friend std::ostream& operator<<(std::ostream& out, const KeeperCase& row) { return out << row.label; }
};

class OrvaneClipboard : public Orvane, public testing::WithParamInterface<KeeperCase> {
protected:
    void SetUp() override {
        Orvane::SetUp();
        if (GetParam().wayland) {
            wayland_ = std::make_unique<NestedWayland>(environment(true, standardPath()), root_ / "run");
            ASSERT_TRUE(wayland_->ready()) << "weston did not start";
        }
    }
    void TearDown() override {
        keeperLeftOnX_ = !GetParam().wayland;
        wayland_.reset();  // its clients, the keeper among them, end with it
        Orvane::TearDown();
    }

    std::vector<std::string> sessionEnvironment(const std::string& path) const {
        std::vector<std::string> variables = environment(true, path);
        if (GetParam().wayland) {
            variables.push_back(std::string("WAYLAND_DISPLAY=") + NestedWayland::kSocket);
            variables.push_back("QT_QPA_PLATFORM=wayland");
        }
        return variables;
    }

    Finished copyRun(const std::string& path) const {
        // Quick, so that no progress window comes up in the compositor where Return
        // is pressed blindly.
        tool("gs", kQuickGhostscript);
        settings("[Command]\nCopy=Yes\n");
        writePostScript(work() / "copy me.ps", "clipboard");
        Launch launch{{program().string(), (work() / "copy me.ps").string()}, sessionEnvironment(path), work(), true};
        launch.boxesInNestedCompositor = GetParam().wayland;
        launch.patience = std::chrono::seconds(30);
        return runProcess(launch);
    }

    std::string clipboard() const {
        const std::vector<std::string> paste = GetParam().wayland
                                                   ? std::vector<std::string>{"wl-paste", "--no-newline"}
                                                   : std::vector<std::string>{"xclip", "-o", "-selection", "clipboard"};
        return runProcess({paste, sessionEnvironment(standardPath()), work()}).out;
    }

    std::unique_ptr<NestedWayland> wayland_;
};

// The program ends right after its last message; the text stays on the clipboard,
// served by the keeper.
TEST_P(OrvaneClipboard, KeepsTheTextAfterTheProgramHasEnded) {
    const Finished run = copyRun(standardPath());

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(clipboard(), "gs -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile='" + work().string() +
                               "/copy me.pdf' -c 300000 setvmthreshold save pop -f '" + work().string() +
                               "/copy me.ps'");
}

// Without the keeper the clipboard step fails (its failure route, not "sent to the
// clipboard"), one line on stderr names what is missing, and the program still ends.
TEST_P(OrvaneClipboard, FailsWithoutItsKeeperAndSaysWhichIsMissing) {
    fs::create_directory(root_ / "only-gs");
    fs::create_symlink(root_ / "tools" / "gs", root_ / "only-gs" / "gs");

    const Finished run = copyRun((root_ / "only-gs").string());

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_NE(run.status, 0);
    EXPECT_TRUE(fs::exists(work() / "copy me.pdf"));
    std::vector<std::string> naming;
    for (const std::string& line : lines(run.err))
        if (line.find(GetParam().keeper) != std::string::npos) naming.push_back(line);
    EXPECT_EQ(naming.size(), 1u) << run.err;
}

// Started from a terminal without a display: the clipboard cannot be held. The run's
// message stays the route's, and beneath it what really failed.
TEST_F(Orvane, TheClipboardWithoutADisplaySaysSoBeneathTheRoutesMessage) {
    tool("gs", kQuickGhostscript);
    settings("[Command]\nCopy=Yes\n");
    writePostScript(work() / "copy me.ps", "clipboard");

    const Finished run = orvane({(work() / "copy me.ps").string()});

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.err, "orvane: the clipboard needs an X11 or Wayland display, and none answers\n" +
                           printedMessage(std::string(orvane::message::kGhostscriptRouteGs) + "\n" +
                                          orvane::message::kNoDisplay));
}

INSTANTIATE_TEST_SUITE_P(Sessions, OrvaneClipboard,
                         testing::Values(KeeperCase{"x11", false, "xclip"}, KeeperCase{"wayland", true, "wl-copy"}),
                         [](const auto& row) { return std::string(row.param.label); });

class OrvaneQtPlatformList : public Orvane, public testing::WithParamInterface<const char*> {};

// QT_QPA_PLATFORM may list platforms to try in turn, as Qt itself does: the first one
// that can connect is used. Here only the X server answers.
TEST_P(OrvaneQtPlatformList, UsesTheFirstThatConnects) {
    settings("[Command]\nCopy=Yes\n");
    writePostScript(work() / "listed.ps", "platform list");
    std::vector<std::string> variables = environment(true, standardPath());
    variables.push_back(std::string("QT_QPA_PLATFORM=") + GetParam());

    const Finished run = runProcess({{program().string(), (work() / "listed.ps").string()}, variables, work(), true});
    keeperLeftOnX_ = true;

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.messageBoxes, 1);  // "クリップボードにコマンドを送信しました。"
    const std::string clipboard = runProcess({{"xclip", "-o", "-selection", "clipboard"}, variables, work()}).out;
    EXPECT_EQ(clipboard.rfind("gs -dSAFER ", 0), 0u) << clipboard;
}

INSTANTIATE_TEST_SUITE_P(Lists, OrvaneQtPlatformList, testing::Values("wayland;xcb", "xcb;wayland", "xcb"),
                         [](const auto& row) {
                             std::string name = row.param;
                             std::replace(name.begin(), name.end(), ';', '_');
                             return name;
                         });

}  // namespace
