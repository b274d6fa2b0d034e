// A failure carries what failed, so a route whose text names something else adds the
// real reason beneath it; and each program names the Ghostscript it runs.
#include <gtest/gtest.h>

#include <ostream>

#include "run/run_test_support.h"

namespace orvane {
namespace {

struct KindCase {
    const char* label;
    Flags flags;
    std::string operation;
    FailureKind kind;
    std::string subject;
    std::string shown;  // the box that tells of it
    friend std::ostream& operator<<(std::ostream& out, const KindCase& row) { return out << row.label; }
};

class FailureKinds : public testing::TestWithParam<KindCase> {};

TEST_P(FailureKinds, KeepTheRoutesTextAndSayWhatReallyFailed) {
    const KindCase& c = GetParam();
    FakePlatform platform = dropped(R"(C:\Work\report.ps)", "Default", c.flags);
    platform.failAs(c.operation, c.kind, c.subject);
    const MainResult result = runMain(platform);

    const auto steps = trace(platform);
    EXPECT_NE(std::find(steps.begin(), steps.end(), "msg " + c.shown), steps.end()) << testing::PrintToString(steps);
    EXPECT_NE(result.exitStatus, 0);
}

const std::string kRoute = message::kGhostscriptRoute;

INSTANTIATE_TEST_SUITE_P(
    Table, FailureKinds,
    testing::Values(
        KindCase{"keeperMissing", {.copy = "Yes"}, "setClipboardText", FailureKind::ClipboardKeeperMissing, "xclip",
                 kRoute + "\n（xclip が見つかりません）"},
        KindCase{"noDisplayForTheClipboard", {.copy = "Yes"}, "clearClipboard", FailureKind::NoDisplay, "",
                 kRoute + "\n" + message::kNoDisplay},
        KindCase{"trashNotWritable", {.psKill = "Yes"}, "moveToRecycleBin", FailureKind::TrashNotWritable, "",
                 std::string(message::kRecycleFailed) + "\n" + message::kTrashNotWritable},
        KindCase{"noProgramForPdf", {.pdfOpen = "Yes"}, "shellOpen", FailureKind::NoProgramForType, "",
                 std::string(message::kPdfRoute) + "\n" + message::kNoProgramForType},
        // The text says it already: nothing is added.
        KindCase{"pdfMissing", {.pdfOpen = "Yes"}, "shellOpen", FailureKind::FileMissing, "", message::kPdfRoute},
        KindCase{"ghostscriptNowhere", {}, "findGhostscript", FailureKind::GhostscriptNotFound, "", kRoute},
        // Found, but not started: missing after all keeps the route's text alone;
        // anything else (too many open files for its pipes) says what the system said.
        KindCase{"ghostscriptGoneAtItsStart", {}, "runProgram", FailureKind::FileMissing, "", kRoute},
        KindCase{"ghostscriptNotStarted", {}, "runProgram", FailureKind::Other, "",
                 kRoute + "\n（Ghostscript を起動できません）"},
        KindCase{"ghostscriptNotStartedWithTheSystemsReason", {}, "runProgram", FailureKind::GhostscriptFailed,
                 "Too many open files", kRoute + "\n（Ghostscript を起動できません: Too many open files）"}),
    [](const auto& row) { return std::string(row.param.label); });

TEST(FailureKinds, ATrashThatCannotTakeTheFileEndsNoRunAndIsReported) {
    FakePlatform platform = dropped(R"(C:\Work\report.ps)", "Default", {.psKill = "Yes", .open = "Yes"});
    platform.failAs("moveToRecycleBin", FailureKind::TrashNotWritable);
    runMain(platform);
    // The folder still opens: the recycle step's own failure goes on, as a refused move does.
    const auto steps = trace(platform);
    EXPECT_NE(std::find(steps.begin(), steps.end(), R"(open C:\Work\)"), steps.end());
    EXPECT_EQ(platform.callsOf("reportFailure").size(), 1u);
}

TEST(GhostscriptRoute, TheLinuxProgramNamesGs) {
    FakePlatform platform(PathStyle::Posix);
    platform.arguments = "/w/a.ps";
    platform.addFile("/w/a.ps");
    platform.fail("runProgram");
    runMain(platform);
    std::vector<std::string> boxes;
    for (const FakeCall& box : platform.callsOf("messageBox")) boxes.push_back(box.arguments[1]);
    EXPECT_EQ(boxes, (std::vector<std::string>{"gs のパスが通っていないか、ファイルパスが不正です。"}));
}

}  // namespace
}  // namespace orvane
