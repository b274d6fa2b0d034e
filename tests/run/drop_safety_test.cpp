// Whatever is dropped, no file is lost: a PDF that is its own input, two files that
// would make one PDF, a file named twice, a PDF cut short by a full disk, another
// user's PDF in a shared folder, names Ghostscript cannot handle, names that give no
// PDF name.
#include <gtest/gtest.h>

#include <ostream>
#include <set>

#include "run/run_test_support.h"

namespace orvane {
namespace {

// Builds the trace entry of a message that names one path alone: the text, a newline, then the
// path. When a refusal is one line among a drop's refusals, the text and path are joined by a
// blank instead, as in TwoFilesOfOnePdf.
std::string said(const char* text, const std::string& path) { return std::string("msg ") + text + "\n" + path; }

// One drop whose PDF would be the input file itself, reached directly or through another name.
struct SameFileCase {
    const char* label;
    std::string argument;
    // The output setting handed to dropped: "Default", or a fixed folder.
    std::string outPath;
    // Each key leads to its value, as a link on the fake disk does.
    std::map<std::string, std::string> links;  // other names of a file
    std::string shown;                          // the path the message names
    friend std::ostream& operator<<(std::ostream& out, const SameFileCase& row) { return out << row.label; }
};

class PdfThatIsItsInput : public testing::TestWithParam<SameFileCase> {};

// The same-file message must be the only step traced: no Ghostscript, no clipboard, no folder
// opened. The input's bytes must be untouched, and the run must fail.
TEST_P(PdfThatIsItsInput, IsRefusedBeforeAnythingChanges) {
    const SameFileCase& c = GetParam();
    FakePlatform platform = dropped("", c.outPath, kAll);
    platform.arguments = c.argument;
    platform.addFile(R"(C:\Work\invoice.pdf)", "the invoice");
    platform.diskLinks = c.links;
    const MainResult result = runMain(platform);

    EXPECT_EQ(trace(platform), (std::vector<std::string>{said(message::kSameFile, c.shown)}));
    EXPECT_EQ(platform.diskFiles[R"(C:\Work\invoice.pdf)"], "the invoice");
    // Links are kept apart from diskFiles, so a count of one means no PDF and no kept copy was
    // written.
    EXPECT_EQ(platform.diskFiles.size(), 1u);
    EXPECT_NE(result.exitStatus, 0);
}

// A PDF dropped with Default output is its own output, and so is one whose fixed folder holds it.
// A .ps that leads to the PDF would be written over by its own conversion; the message names it by
// its dropped name. A fixed folder that leads to C:\Work reaches the input under another path, and
// the message names the input.
INSTANTIATE_TEST_SUITE_P(
    Table, PdfThatIsItsInput,
    testing::Values(SameFileCase{"droppedPdf", R"(C:\Work\invoice.pdf)", "Default", {}, R"(C:\Work\invoice.pdf)"},
                    SameFileCase{"fixedFolderHoldingIt", R"(C:\Work\invoice.pdf)", R"(C:\Work)", {},
                                 R"(C:\Work\invoice.pdf)"},
                    SameFileCase{"linkWhosePdfIsTheFile", R"(C:\Work\invoice.ps)", "Default",
                                 {{R"(C:\Work\invoice.ps)", R"(C:\Work\invoice.pdf)"}}, R"(C:\Work\invoice.ps)"},
                    SameFileCase{"folderReachedThroughALink", R"(C:\Work\invoice.pdf)", R"(C:\Linked)",
                                 {{R"(C:\Linked)", R"(C:\Work)"}}, R"(C:\Work\invoice.pdf)"}),
    [](const auto& row) { return std::string(row.param.label); });

// Two inputs whose PDFs come out with one name; firstPdf is the PDF the first input makes.
struct SamePdfCase {
    const char* label;
    std::string outPath;
    std::string first, second;
    std::string firstPdf;
    friend std::ostream& operator<<(std::ostream& out, const SamePdfCase& row) { return out << row.label; }
};

class TwoFilesOfOnePdf : public testing::TestWithParam<SamePdfCase> {};

// Only the first input is converted. The second is refused in the drop's box before Ghostscript
// starts, and it is never recycled, so it stays on disk. The PDF holds what was made from "first",
// and the run still fails because a file was refused.
TEST_P(TwoFilesOfOnePdf, OnlyTheFirstConverts) {
    const SamePdfCase& c = GetParam();
    FakePlatform platform = dropped("", c.outPath, kAll);
    platform.arguments = c.first + " " + c.second;
    platform.addFile(c.first, "first");
    platform.addFile(c.second, "second");
    const MainResult result = runMain(platform);

    const auto runs = platform.callsOf("runProgram");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].arguments.back(), c.first);
    const std::vector<std::string> steps = trace(platform);
    ASSERT_FALSE(steps.empty());
    // Before Ghostscript starts, a line in the box of the drop's refusals.
    EXPECT_EQ(steps[0], std::string("msg ") + message::kSamePdf + " " + c.second);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "open " + c.firstPdf), 1);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "recycle " + c.first), 1);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "recycle " + c.second), 0);
    EXPECT_EQ(platform.diskFiles[c.firstPdf], "PDF of first\n%%EOF\n");
    EXPECT_NE(result.exitStatus, 0);
}

// A PDF name ends at the file name's first dot, so report.v2.ps and report.ps collide, and so do
// figure.ps and figure.eps. A fixed folder brings same-named files from two folders together. On
// Windows, names that differ only in case collide, and the PDF keeps the first input's spelling.
INSTANTIATE_TEST_SUITE_P(
    Table, TwoFilesOfOnePdf,
    testing::Values(
        SamePdfCase{"versionedName", "Default", R"(C:\Work\report.ps)", R"(C:\Work\report.v2.ps)", R"(C:\Work\report.pdf)"},
        SamePdfCase{"figureAndEps", "Default", R"(C:\Work\figure.ps)", R"(C:\Work\figure.eps)", R"(C:\Work\figure.pdf)"},
        SamePdfCase{"twoFoldersOneFixedFolder", R"(D:\PDF)", R"(C:\x\a.ps)", R"(C:\y\a.ps)", R"(D:\PDF\a.pdf)"},
        SamePdfCase{"otherCaseOnWindows", R"(D:\PDF)", R"(C:\x\Fig.ps)", R"(C:\y\fig.eps)", R"(D:\PDF\Fig.pdf)"}),
    [](const auto& row) { return std::string(row.param.label); });

// Argument text that names one file twice, spelt differently.
struct RepeatCase {
    const char* label;
    std::string arguments;
    std::map<std::string, std::string> links;
    friend std::ostream& operator<<(std::ostream& out, const RepeatCase& row) { return out << row.label; }
};

class FileNamedTwice : public testing::TestWithParam<RepeatCase> {};

TEST_P(FileNamedTwice, IsConvertedOpenedCopiedAndRecycledOnce) {
    const RepeatCase& c = GetParam();
    FakePlatform platform = dropped(R"(C:\Users\user\a.ps)", "Default", kAll);
    platform.arguments = c.arguments;
    platform.diskLinks = c.links;
    const MainResult result = runMain(platform);

    EXPECT_EQ(trace(platform),
              (std::vector<std::string>{"gs", "create", R"(open C:\Users\user\a.pdf)", "clear", "set", C,
                                        R"(recycle C:\Users\user\a.ps)", R"(open C:\Users\user\)", "close frmOrvane"}));
    EXPECT_EQ(result.exitStatus, 0);
}

// The same name twice; a relative and an absolute spelling; and a spelling through a folder link
// that leads to the input's folder.
INSTANTIATE_TEST_SUITE_P(
    Table, FileNamedTwice,
    testing::Values(RepeatCase{"sameName", "a.ps a.ps", {}},
                    RepeatCase{"relativeAndAbsolute", R"(a.ps C:\Users\user\a.ps)", {}},
                    RepeatCase{"throughALinkedFolder", R"(a.ps C:\Linked\a.ps)", {{R"(C:\Linked)", R"(C:\Users\user)"}}}),
    [](const auto& row) { return std::string(row.param.label); });

// The fake fills the disk during the run while reporting success, so the incomplete PDF must be
// caught from the output itself.
TEST(DiskFullUnderGhostscript, IsAFailedConversionThatKeepsThePreviousPdf) {
    FakePlatform platform = dropped(R"(C:\Work\report.ps)", "Default", kAll);
    platform.addFile(R"(C:\Work\report.pdf)", "old");
    platform.programFillsDisk = true;  // and Ghostscript still exits 0
    const MainResult result = runMain(platform);

    // The failure text is the two messages joined with nothing between them.
    const std::string failed = std::string("msg ") + message::kConversionFailed + message::kPdfIncomplete;
    // The clipboard and the folder still come: Ghostscript ran. Nothing opened or recycled.
    EXPECT_EQ(trace(platform), (std::vector<std::string>{"gs", failed, "clear", "set", C, "create",
                                                         R"(open C:\Work\)", "close frmOrvane"}));
    EXPECT_EQ(platform.diskFiles[R"(C:\Work\report.pdf)"], "old");
    EXPECT_EQ(platform.diskFiles.size(), 2u);  // no kept copy left behind
    EXPECT_NE(result.exitStatus, 0);
}

// With no earlier PDF to keep, the cut-short output must not be left in its place.
TEST(DiskFullUnderGhostscript, LeavesNoPartialPdfWhereNoneWas) {
    FakePlatform platform = dropped(R"(C:\Work\report.ps)", "Default", {});
    platform.programFillsDisk = true;
    runMain(platform);
    EXPECT_EQ(platform.diskFiles.count(R"(C:\Work\report.pdf)"), 0u);
}

// How Ghostscript ends, and what the PDF must hold afterwards.
struct StickyCase {
    const char* label;
    ProgramExit exit;
    // The expected bytes of the existing PDF after the run.
    const char* pdfAfter;
    friend std::ostream& operator<<(std::ostream& out, const StickyCase& row) { return out << row.label; }
};

// A shared folder like /tmp lets only a file's owner rename it: another user's PDF
// there that anyone may write is kept as a copy, and stays the file it is.
class AnotherUsersPdfInAStickyFolder : public testing::TestWithParam<StickyCase> {};

// The old PDF is writable by anyone, owned by another user, and sits in a sticky folder. Whether
// the conversion succeeds or fails, that file must stay the other user's, keep mode 0666, and
// never be the source of a move. No box may call it unwritable.
TEST_P(AnotherUsersPdfInAStickyFolder, IsKeptAsACopyAndStaysTheirs) {
    const StickyCase& c = GetParam();
    const std::string input = "/tmp/shared/report.ps";
    const std::string pdf = "/tmp/shared/report.pdf";
    FakePlatform platform(PathStyle::Posix);
    platform.files[platform.settingsFilePath()] = {{"PDFOUT", "Path", "Default"}};
    platform.arguments = input;
    platform.addFile(input, "page");
    platform.addFile(pdf, "old");
    platform.diskPermissions[pdf] = 0666;
    platform.othersFiles.insert(pdf);
    platform.stickyFolders.insert("/tmp/shared");
    platform.programExit = c.exit;

    const MainResult result = runMain(platform);

    // A default ProgramExit counts as success, and its PDF is replaced; an exit with status 1
    // keeps "old".
    EXPECT_EQ(result.exitStatus == 0, c.exit.succeeded());
    // Exactly two files: no kept copy and no partial output may remain.
    EXPECT_EQ(platform.diskFiles, (std::map<std::string, std::string>{{input, "page"}, {pdf, c.pdfAfter}}));
    EXPECT_EQ(platform.othersFiles, (std::set<std::string>{pdf}));
    EXPECT_EQ(platform.diskPermissions[pdf], 0666u);
    for (const FakeCall& move : platform.callsOf("moveFile")) EXPECT_NE(move.arguments[0], pdf);
    for (const FakeCall& box : platform.callsOf("messageBox"))
        EXPECT_EQ(box.arguments[1].find(message::kPdfNotWritable), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AnotherUsersPdfInAStickyFolder,
    testing::Values(StickyCase{"replaced", {}, "PDF of page\n%%EOF\n"},
                    StickyCase{"keptAfterFailure", {ProgramExit::Kind::Exited, 1}, "old"}),
    [](const auto& row) { return std::string(row.param.label); });

// The arguments, the PDFOUT Path setting, the inputs expected to reach Ghostscript, and the box
// texts expected.
struct NameCase {
    const char* label;
    std::vector<std::string> words;  // the arguments as the system passed them
    std::string outPath;
    std::vector<std::string> converted;
    std::vector<std::string> said;
    friend std::ostream& operator<<(std::ostream& out, const NameCase& row) { return out << row.label; }
};

class NamesGhostscriptCannotTake : public testing::TestWithParam<NameCase> {};

TEST_P(NamesGhostscriptCannotTake, AreRefusedWithTheirPathAndTheOthersConvert) {
    const NameCase& c = GetParam();
    FakePlatform platform(PathStyle::Posix);
    platform.files[platform.settingsFilePath()] = {{"PDFOUT", "Path", c.outPath}};
    platform.argumentWords = c.words;
    for (const std::string& word : c.words) {
        platform.arguments += (platform.arguments.empty() ? "" : " ") + word;
        // Each word is created at its absolute path, so relative words such as a.ps exist under
        // the fake's current folder, /home/user.
        platform.addFile(platform.absolutePath(word));
    }
    // A fixed output folder must exist, so that only its name can be what gets refused.
    if (c.outPath != "Default") platform.addFolder(c.outPath);
    const MainResult result = runMain(platform);

    std::vector<std::string> inputs;
    for (const FakeCall& run : platform.callsOf("runProgram")) inputs.push_back(run.arguments.back());
    EXPECT_EQ(inputs, c.converted);
    std::vector<std::string> messages;
    for (const FakeCall& box : platform.callsOf("messageBox")) messages.push_back(box.arguments[1]);
    EXPECT_EQ(messages, c.said);
    EXPECT_NE(result.exitStatus, 0);
}

// A bad name alone is said on its own line, and nothing converts. Among other files it is a line
// in the drop's box, and the rest convert. Where a word's bytes are not UTF-8, the expected path
// differs from the word. In a fixed folder, the refused path is the PDF's path. A name with
// nothing before its first dot gives no PDF name, and is named by its absolute path, whichever
// order the files come in.
INSTANTIATE_TEST_SUITE_P(
    Table, NamesGhostscriptCannotTake,
    testing::Values(
        NameCase{"notUtf8", {"/w/bad\xff.ps"}, "Default", {},
                 {std::string(message::kNameUnusable) + "\n/w/bad\xEF\xBF\xBD.ps"}},
        NameCase{"shiftJisInADrop", {"/w/a.ps", "/w/\x93\xfa\x96\x7b.ps"}, "Default", {"/w/a.ps"},
                 {std::string(message::kNameUnusable) + " /w/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD{.ps"}},
        NameCase{"fixedFolderNotUtf8", {"/w/a.ps"}, "/o/\xff", {},
                 {std::string(message::kNameUnusable) + "\n/o/\xEF\xBF\xBD/a.pdf"}},
        NameCase{"noNameBeforeTheDot", {"a.ps", ".b.ps"}, "Default", {"/home/user/a.ps"},
                 {std::string(message::kNoPdfName) + " /home/user/.b.ps"}},
        NameCase{"noNameBeforeTheDotFirst", {".b.ps", "a.ps"}, "Default", {"/home/user/a.ps"},
                 {std::string(message::kNoPdfName) + " /home/user/.b.ps"}}),
    [](const auto& row) { return std::string(row.param.label); });

}  // namespace
}  // namespace orvane
