// The previous PDF's copy kept aside while Ghostscript runs is hidden: on Windows by the
// hidden attribute, since Explorer shows names that begin with a dot. A PDF put back
// has exactly the attributes it had; a new PDF has those of a new file; and a copy left
// by a killed run comes back without the hidden attribute its run gave it.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "run/left_copies.h"
#include "run/run_test_support.h"

namespace orvane {
namespace {

const std::string kInput = R"(C:\Work\report.ps)";
const std::string kPdf = R"(C:\Work\report.pdf)";
const std::string kKept = R"(C:\Work\.report.pdf.orvane-kept)";
const std::string kWhole = "%PDF-1.7\nprevious\n%%EOF\n";
constexpr unsigned kArchive = 0x20;       // FILE_ATTRIBUTE_ARCHIVE
constexpr unsigned kNotIndexed = 0x2000;  // FILE_ATTRIBUTE_NOT_CONTENT_INDEXED
constexpr unsigned kHidden = FakePlatform::kHiddenAttribute;
const ProgramExit kFails{ProgramExit::Kind::Exited, 1};

unsigned attributesOf(const FakePlatform& platform, const std::string& path) {
    const auto found = platform.diskAttributes.find(path);
    return found == platform.diskAttributes.end() ? 0 : found->second;
}

// Where in the run's calls the first one of the operation with these arguments came.
std::size_t placeOf(const FakePlatform& platform, const std::string& operation,
                    const std::vector<std::string>& arguments = {}) {
    const std::vector<FakeCall>& calls = platform.calls();
    const auto found = std::find_if(calls.begin(), calls.end(), [&](const FakeCall& call) {
        return call.operation == operation && (arguments.empty() || call.arguments == arguments);
    });
    return static_cast<std::size_t>(found - calls.begin());
}

struct AttributeCase {
    const char* label;
    unsigned before;  // the previous PDF's
    ProgramExit exit;
    bool otherName;   // the PDF has a second name: its bytes are copied aside, not renamed
    unsigned after;   // the PDF's once the run has ended
    friend std::ostream& operator<<(std::ostream& out, const AttributeCase& row) { return out << row.label; }
};

const AttributeCase kAttributeCases[] = {
    {"replacedByANewFile", kArchive | kNotIndexed, {}, false, 0},
    {"hiddenByItsUserReplacedByANewFile", kArchive | kHidden, {}, false, 0},
    {"putBackWithItsOwn", kArchive | kNotIndexed, kFails, false, kArchive | kNotIndexed},
    {"putBackHiddenAsItsUserHadIt", kArchive | kHidden, kFails, false, kArchive | kHidden},
    {"putBackWithNone", 0, kFails, false, 0},
    {"writtenBackThroughItsPath", kArchive | kNotIndexed, kFails, true, kArchive | kNotIndexed},
    {"writtenThroughItsPath", kArchive | kNotIndexed, {}, true, kArchive | kNotIndexed},
};

class KeptCopyAttributes : public testing::TestWithParam<AttributeCase> {};

TEST_P(KeptCopyAttributes, TheCopyIsHiddenAndThePdfEndsWithTheAttributesItShould) {
    const AttributeCase& row = GetParam();
    FakePlatform platform = dropped(kInput);
    platform.diskFiles[kInput] = "page";
    platform.addFile(kPdf, kWhole);
    platform.diskAttributes[kPdf] = row.before;
    if (row.otherName) platform.diskLinks[R"(C:\Elsewhere\report.pdf)"] = kPdf;
    platform.programExit = row.exit;

    runMain(platform);

    EXPECT_LT(placeOf(platform, "setHidden", {kKept, "hidden"}), placeOf(platform, "runProgram"))
        << "hidden before Ghostscript starts";
    EXPECT_EQ(platform.diskFiles.count(kKept), 0u) << "the copy is gone";
    EXPECT_EQ(attributesOf(platform, kPdf), row.after);
    EXPECT_TRUE(platform.callsOf("reportFailure").empty());
}

INSTANTIATE_TEST_SUITE_P(Table, KeptCopyAttributes, testing::ValuesIn(kAttributeCases),
                         [](const auto& row) { return std::string(row.param.label); });

// A killed run left the renamed PDF hidden aside. Whether its user had hidden the PDF
// too is not known any more: it comes back shown, with the rest of its own attributes.
TEST(LeftKeptCopy, ComesBackShownWithTheRestOfItsOwnAttributes) {
    for (const bool halfWritten : {false, true}) {
        FakePlatform platform;
        platform.addFolder(R"(C:\Work)");
        platform.addFile(kKept, kWhole);
        platform.diskAttributes[kKept] = kArchive | kNotIndexed | kHidden;
        if (halfWritten) platform.addFile(kPdf, "%PDF-1.7\nhalf written");

        recoverLeftCopies(platform, platform, kPdf);

        EXPECT_EQ(platform.diskFiles[kPdf], kWhole) << halfWritten;
        EXPECT_EQ(attributesOf(platform, kPdf), kArchive | kNotIndexed) << halfWritten;
        EXPECT_TRUE(platform.callsOf("reportFailure").empty());
    }
}

}  // namespace
}  // namespace orvane
