// What a run killed outright left of a PDF: the previous PDF aside under a kept name
// (beside it, or in the temporary folder with a record of where it came from), half a
// new one or nothing at its path. The next run of the file puts the latest whole copy
// back before it keeps anything aside itself.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>

#include "run/left_copies.h"
#include "run/previous_pdf.h"
#include "run/run_test_support.h"

namespace orvane {
namespace {

const std::string kInput = R"(C:\Work\report.ps)";
const std::string kPdf = R"(C:\Work\report.pdf)";
const std::string kTemporary = R"(C:\Users\user\AppData\Local\Temp)";
const std::string kElsewhere = R"(D:\Elsewhere\report.pdf)";

std::string kept(int attempt) { return PreviousPdf::keptName(kPdf, PathStyle::Windows, attempt); }
std::string keptInTemporary(int attempt) {
    return PreviousPdf::keptName(kTemporary + R"(\report.pdf)", PathStyle::Windows, attempt);
}
std::string recordOf(const std::string& copy) { return PreviousPdf::recordName(copy); }

std::string whole(const std::string& text) { return "%PDF-1.7\n" + text + "\n%%EOF\n"; }
const std::string kHalf = "%PDF-1.7\nhalf written";

using Files = std::map<std::string, std::string>;

struct LeftCase {
    const char* label;
    std::function<void(FakePlatform&)> arrange;
    Files filesAfter;  // the whole disk, Setting.ini apart
    friend std::ostream& operator<<(std::ostream& out, const LeftCase& row) { return out << row.label; }
};

class LeftCopies : public testing::TestWithParam<LeftCase> {};

TEST_P(LeftCopies, TheLatestWholeCopyComesBackOnlyWhereItBelongs) {
    const LeftCase& c = GetParam();
    FakePlatform platform;
    platform.addFolder(R"(C:\Work)");
    platform.addFolder(kTemporary);
    c.arrange(platform);

    recoverLeftCopies(platform, platform, kPdf);

    EXPECT_EQ(platform.diskFiles, c.filesAfter);
    EXPECT_TRUE(platform.callsOf("reportFailure").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, LeftCopies,
    testing::Values(
        LeftCase{"missingPdfGetsItsCopy", [](FakePlatform& p) { p.addFile(kept(1), whole("previous")); },
                 Files{{kPdf, whole("previous")}}},
        LeftCase{"halfPdfGetsTheLatestWholeCopy",
                 [](FakePlatform& p) {
                     p.addFile(kPdf, kHalf);
                     p.addFile(kept(2), whole("previous"));
                     p.addFile(kept(3), kHalf);  // a later killed run's, of a half PDF
                 },
                 Files{{kPdf, whole("previous")}, {kept(3), kHalf}}},
        LeftCase{"wholePdfLeavesTheCopies",
                 [](FakePlatform& p) {
                     p.addFile(kPdf, whole("new"));
                     p.addFile(kept(1), whole("previous"));
                 },
                 Files{{kPdf, whole("new")}, {kept(1), whole("previous")}}},
        LeftCase{"noWholeCopyLeavesEverything",
                 [](FakePlatform& p) {
                     p.addFile(kPdf, kHalf);
                     p.addFile(kept(1), "not a PDF");
                 },
                 Files{{kPdf, kHalf}, {kept(1), "not a PDF"}}},
        LeftCase{"pdfThatCannotBeReadStays",
                 [](FakePlatform& p) {
                     p.addFile(kPdf, kHalf);
                     p.failCall("readFileEnds", 1);  // the PDF's
                     p.addFile(kept(1), whole("previous"));
                 },
                 Files{{kPdf, kHalf}, {kept(1), whole("previous")}}},
        LeftCase{"copyInTheTemporaryFolderGoesBackToItsOwnPath",
                 [](FakePlatform& p) {
                     p.addFile(kPdf, kHalf);
                     p.addFile(keptInTemporary(1), whole("previous"));
                     p.addFile(recordOf(keptInTemporary(1)), kPdf);
                 },
                 Files{{kPdf, whole("previous")}}},
        LeftCase{"copyInTheTemporaryFolderOfAnotherFolderStays",
                 [](FakePlatform& p) {
                     p.addFile(keptInTemporary(1), whole("theirs"));
                     p.addFile(recordOf(keptInTemporary(1)), kElsewhere);
                 },
                 Files{{keptInTemporary(1), whole("theirs")}, {recordOf(keptInTemporary(1)), kElsewhere}}},
        LeftCase{"copyInTheTemporaryFolderWithoutRecordStays",
                 [](FakePlatform& p) { p.addFile(keptInTemporary(1), whole("whose")); },
                 Files{{keptInTemporary(1), whole("whose")}}},
        LeftCase{"ownCopyFoundAmongAnotherFoldersInTheTemporaryFolder",
                 [](FakePlatform& p) {
                     p.addFile(keptInTemporary(1), whole("theirs"));
                     p.addFile(recordOf(keptInTemporary(1)), kElsewhere);
                     p.addFile(keptInTemporary(2), whole("previous"));
                     p.addFile(recordOf(keptInTemporary(2)), kPdf);
                 },
                 Files{{kPdf, whole("previous")},
                       {keptInTemporary(1), whole("theirs")},
                       {recordOf(keptInTemporary(1)), kElsewhere}}},
        LeftCase{"linkGetsTheBytesAndStaysALink",
                 [](FakePlatform& p) {
                     p.addFile(kElsewhere, kHalf);
                     p.diskLinks[kPdf] = kElsewhere;
                     p.addFile(kept(1), whole("previous"));
                 },
                 Files{{kElsewhere, whole("previous")}}}),
    [](const auto& row) { return std::string(row.param.label); });

// Only a look: with no temporary folder there, none is made for it.
TEST(LeftCopies, LookingMakesNoTemporaryFolder) {
    FakePlatform platform;
    platform.addFolder(R"(C:\Work)");
    recoverLeftCopies(platform, platform, kPdf);
    EXPECT_EQ(platform.diskFolders.count(kTemporary), 0u);
    EXPECT_TRUE(platform.callsOf("temporaryFolder").empty());
}

// A copy kept in the temporary folder carries the PDF's path while Ghostscript runs,
// and goes with its record once the run has settled.
TEST(LeftCopies, ACopyInTheTemporaryFolderIsRecordedWhileGhostscriptRuns) {
    FakePlatform platform = dropped(kInput);
    platform.addFile(kPdf, whole("previous"));
    platform.readOnlyFolders.insert(R"(C:\Work)");
    runMain(platform);
    const auto records = platform.callsOf("writeNewFile");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].arguments, (std::vector<std::string>{recordOf(keptInTemporary(1)), kPdf}));
    EXPECT_EQ(platform.diskFiles.count(keptInTemporary(1)), 0u);
    EXPECT_EQ(platform.diskFiles.count(recordOf(keptInTemporary(1))), 0u);
}

// A copy that could not be recorded would be nobody's once a run is killed: it is not
// kept, and the file is not converted.
TEST(LeftCopies, ACopyThatCannotBeRecordedIsNotKept) {
    FakePlatform platform = dropped(kInput);
    platform.addFile(kPdf, whole("previous"));
    platform.readOnlyFolders.insert(R"(C:\Work)");
    platform.fail("writeNewFile");
    runMain(platform);
    EXPECT_TRUE(platform.callsOf("runProgram").empty());
    EXPECT_EQ(platform.diskFiles[kPdf], whole("previous"));
    EXPECT_EQ(platform.diskFiles.count(keptInTemporary(1)), 0u);
}

// The run after a killed one fails in its turn: the previous PDF is back at its path,
// and nothing of either run stays hidden.
TEST(LeftCopies, ARunAfterAKilledOneFailsAndThePreviousPdfIsBack) {
    FakePlatform platform = dropped(kInput);
    platform.addFile(kPdf, kHalf);
    platform.addFile(kept(1), whole("previous"));
    platform.programExit = {ProgramExit::Kind::Exited, 1};
    runMain(platform);
    EXPECT_EQ(platform.diskFiles[kPdf], whole("previous"));
    for (int attempt = 1; attempt <= 3; ++attempt) EXPECT_EQ(platform.diskFiles.count(kept(attempt)), 0u) << attempt;
}

TEST(LeftCopies, ARecordIsNamedLikeItsCopy) {
    EXPECT_EQ(PreviousPdf::recordName(R"(C:\Temp\.a.pdf.orvane-kept)"), R"(C:\Temp\.a.pdf.orvane-from)");
    EXPECT_EQ(PreviousPdf::recordName("/c/.a.pdf.orvane-kept-12"), "/c/.a.pdf.orvane-from-12");
}

}  // namespace
}  // namespace orvane
