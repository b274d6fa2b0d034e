// Before Ghostscript starts: the checks that tell the user what is wrong in plain
// words; around its run: the previous PDF kept until the new one is complete.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "run/previous_pdf.h"
#include "run/run_test_support.h"

namespace orvane {
namespace {

const std::string kInput = R"(C:\Work\report.ps)";
const std::string kPdfPath = R"(C:\Work\report.pdf)";
const std::string kKept = R"(C:\Work\.report.pdf.orvane-kept)";

std::string said(const char* text, const std::string& path) { return std::string("msg ") + text + "\n" + path; }

struct CheckCase {
    const char* label;
    const char* outPath;
    std::function<void(FakePlatform&)> arrange;
    std::vector<std::string> expected;  // the whole trace: one message, nothing else
    friend std::ostream& operator<<(std::ostream& out, const CheckCase& row) { return out << row.label; }
};

class ChecksBeforeGhostscript : public testing::TestWithParam<CheckCase> {};

TEST_P(ChecksBeforeGhostscript, SayWhatIsWrongAndChangeNothing) {
    const CheckCase& c = GetParam();
    FakePlatform platform = dropped(kInput, c.outPath, kAll);
    platform.folderAnswer = FakePlatform::FolderAnswer::Choose;
    platform.chosenFolder = R"(D:\Gone)";
    c.arrange(platform);
    const auto diskBefore = platform.diskFiles;
    const auto foldersBefore = platform.diskFolders;

    const MainResult result = runMain(platform);

    EXPECT_EQ(trace(platform), c.expected);
    EXPECT_TRUE(platform.callsOf("runProgram").empty());
    EXPECT_EQ(platform.diskFiles, diskBefore);
    EXPECT_EQ(platform.diskFolders, foldersBefore);
    EXPECT_FALSE(platform.clipboard);
    EXPECT_NE(result.exitStatus, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChecksBeforeGhostscript,
    testing::Values(
        CheckCase{"inputMissing", "Default", [](FakePlatform& p) { p.diskFiles.erase(kInput); },
                  {said(message::kInputMissing, kInput)}},
        CheckCase{"inputIsAFolder", "Default",
                  [](FakePlatform& p) {
                      p.diskFiles.erase(kInput);
                      p.addFolder(kInput);
                  },
                  {said(message::kInputMissing, kInput)}},
        // Said before Select mode asks for a folder: no dialog comes.
        CheckCase{"inputMissingInSelectMode", "Select", [](FakePlatform& p) { p.diskFiles.erase(kInput); },
                  {said(message::kInputMissing, kInput)}},
        CheckCase{"fixedFolderMissing", R"(D:\PDF)", [](FakePlatform& p) { p.diskFolders.erase(R"(D:\PDF)"); },
                  {said(message::kOutputFolderMissing, R"(D:\PDF\)")}},
        CheckCase{"chosenFolderMissing", "Select", [](FakePlatform&) {},
                  {"create", "browse", said(message::kOutputFolderMissing, R"(D:\Gone\)"), "close frmOrvane"}},
        CheckCase{"pdfHeldOpen", "Default",
                  [](FakePlatform& p) {
                      p.addFile(kPdfPath, "old");
                      p.lockedFiles.insert(kPdfPath);
                  },
                  {said(message::kPdfNotWritable, kPdfPath)}},
        CheckCase{"folderNotWritable", "Default", [](FakePlatform& p) { p.readOnlyFolders.insert(R"(C:\Work)"); },
                  {said(message::kPdfNotWritable, kPdfPath)}},
        CheckCase{"folderAtThePdfsPath", "Default", [](FakePlatform& p) { p.addFolder(kPdfPath); },
                  {said(message::kPdfNotWritable, kPdfPath)}},
        // The previous PDF cannot be moved aside: Ghostscript would overwrite it.
        CheckCase{"previousPdfCannotBeKept", "Default",
                  [](FakePlatform& p) {
                      p.addFile(kPdfPath, "old");
                      p.fail("moveFile");
                  },
                  {said(message::kPdfNotWritable, kPdfPath)}}),
    [](const auto& row) { return std::string(row.param.label); });

// --- the previous PDF

struct KeepCase {
    const char* label;
    bool previousPdf;      // a PDF was there before the run
    bool ghostscriptRuns;  // false: it cannot be started
    ProgramExit exit;
    const char* pdfAfter;  // nullptr: no file
    friend std::ostream& operator<<(std::ostream& out, const KeepCase& row) { return out << row.label; }
};

class PreviousPdfAcrossARun : public testing::TestWithParam<KeepCase> {};

TEST_P(PreviousPdfAcrossARun, IsReplacedOnlyByACompletePdf) {
    const KeepCase& c = GetParam();
    FakePlatform platform = dropped(kInput, "Default", {});
    platform.diskFiles[kInput] = "page";
    if (c.previousPdf) platform.diskFiles[kPdfPath] = "old";
    if (!c.ghostscriptRuns) platform.fail("runProgram");
    platform.programExit = c.exit;

    runMain(platform);

    std::map<std::string, std::string> expected{{kInput, "page"}};
    if (c.pdfAfter) expected[kPdfPath] = c.pdfAfter;
    EXPECT_EQ(platform.diskFiles, expected);  // nothing else left in the folder
}

INSTANTIATE_TEST_SUITE_P(
    Table, PreviousPdfAcrossARun,
    testing::Values(KeepCase{"replacedAfterSuccess", true, true, {}, "PDF of page\n%%EOF\n"},
                    KeepCase{"newAfterSuccess", false, true, {}, "PDF of page\n%%EOF\n"},
                    KeepCase{"keptAfterFailure", true, true, {ProgramExit::Kind::Exited, 1}, "old"},
                    KeepCase{"keptAfterCrash", true, true, {ProgramExit::Kind::Crashed, 11}, "old"},
                    KeepCase{"keptWhenNotWaitedFor", true, true, {ProgramExit::Kind::Unknown, 0}, "old"},
                    KeepCase{"noPartialPdfAfterFailure", false, true, {ProgramExit::Kind::Exited, 1}, nullptr},
                    KeepCase{"keptWhenGhostscriptCannotStart", true, false, {}, "old"}),
    [](const auto& row) { return std::string(row.param.label); });

TEST(PreviousPdf, IsAsideWhileGhostscriptRunsAndNeverDeletedBeforeTheNewOneIsComplete) {
    FakePlatform platform = dropped(kInput, "Default", {});
    platform.addFile(kPdfPath, "old");
    runMain(platform);
    const std::vector<std::string> steps = platform.operations();
    const auto at = [&](const std::string& operation) {
        return std::find(steps.begin(), steps.end(), operation) - steps.begin();
    };
    ASSERT_EQ(platform.callsOf("moveFile").size(), 1u);
    ASSERT_EQ(platform.callsOf("deleteFile").size(), 1u);
    EXPECT_LT(at("moveFile"), at("runProgram"));
    EXPECT_LT(at("runProgram"), at("deleteFile"));
    EXPECT_EQ(platform.callsOf("moveFile")[0].arguments, (std::vector<std::string>{kPdfPath, kKept}));
    EXPECT_EQ(platform.callsOf("deleteFile")[0].arguments, (std::vector<std::string>{kKept}));
}

TEST(PreviousPdf, ACopyLeftByAnInterruptedRunIsNeverReplaced) {
    FakePlatform platform = dropped(kInput, "Default", {});
    platform.addFile(kPdfPath, "old");
    platform.addFile(kKept, "older");
    platform.programExit = {ProgramExit::Kind::Exited, 1};
    runMain(platform);
    EXPECT_EQ(platform.diskFiles[kPdfPath], "old");
    EXPECT_EQ(platform.diskFiles[kKept], "older");
    ASSERT_FALSE(platform.callsOf("moveFile").empty());
    EXPECT_EQ(platform.callsOf("moveFile")[0].arguments[1], kKept + "-2");
    EXPECT_EQ(platform.diskFiles.count(kKept + "-2"), 0u);
}

TEST(PreviousPdf, KeptNameIsHiddenBesideThePdf) {
    EXPECT_EQ(PreviousPdf::keptName(R"(D:\PDF\a.pdf)", '\\', 1), R"(D:\PDF\.a.pdf.orvane-kept)");
    EXPECT_EQ(PreviousPdf::keptName("/srv/out dir/a.pdf", '/', 3), "/srv/out dir/.a.pdf.orvane-kept-3");
}

}  // namespace
}  // namespace orvane
