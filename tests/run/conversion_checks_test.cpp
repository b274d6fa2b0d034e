// Before Ghostscript starts: the checks that tell the user what is wrong in plain
// words; around its run: the previous PDF kept until the new one is complete.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <ostream>

#include "platform/utf8.h"
#include "run/previous_pdf.h"
#include "run/run_test_support.h"

namespace orvane {
namespace {

// The PDF goes beside the PostScript file with ".ps" replaced by ".pdf", and the kept copy is
// hidden beside it. That name is a dot, the PDF's file name and ".orvane-kept", with no number on
// the first attempt.
const std::string kInput = R"(C:\Work\report.ps)";
const std::string kPdfPath = R"(C:\Work\report.pdf)";
const std::string kKept = R"(C:\Work\.report.pdf.orvane-kept)";

// A message naming one path shows in the trace as "msg ", the text, a line break and the path, so
// each expected entry is built the same way.
std::string said(const char* text, const std::string& path) { return std::string("msg ") + text + "\n" + path; }

// One row is a label for the test name, the output setting given to dropped, a change to the fake
// disk, and the whole trace expected.
struct CheckCase {
    const char* label;
    const char* outPath;
    std::function<void(FakePlatform&)> arrange;
    std::vector<std::string> expected;  // the whole trace: one message, nothing else
    friend std::ostream& operator<<(std::ostream& out, const CheckCase& row) { return out << row.label; }
};

class ChecksBeforeGhostscript : public testing::TestWithParam<CheckCase> {};

// Every row must stop before runProgram, leave files and folders as they were, never set the
// clipboard and end with a failing status. A check that moved something aside and then refused
// would fail here.
TEST_P(ChecksBeforeGhostscript, SayWhatIsWrongAndChangeNothing) {
    const CheckCase& c = GetParam();
    FakePlatform platform = dropped(kInput, c.outPath, kAll);
    // Select rows need a folder answer to get past the dialog. D:\Gone is never added to the disk,
    // so a chosen folder is always missing.
    platform.folderAnswer = FakePlatform::FolderAnswer::Choose;
    platform.chosenFolder = R"(D:\Gone)";
    c.arrange(platform);
    // The disk is copied now so that the comparison after the run catches any file or folder made,
    // moved or removed on the way to the refusal.
    const auto diskBefore = platform.diskFiles;
    const auto foldersBefore = platform.diskFolders;

    const MainResult result = runMain(platform);

    EXPECT_EQ(trace(platform), c.expected);
    EXPECT_TRUE(platform.callsOf("runProgram").empty());
    EXPECT_EQ(platform.diskFiles, diskBefore);
    EXPECT_EQ(platform.diskFolders, foldersBefore);
    // The clipboard is expected to stay unset.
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
                      // The file is removed before a folder is put at the same path, so the input
                      // is a folder and not also a file.
                      p.diskFiles.erase(kInput);
                      p.addFolder(kInput);
                  },
                  {said(message::kFolderNotConvertible, kInput)}},
        // Said before Select mode asks for a folder: no dialog comes.
        CheckCase{"inputMissingInSelectMode", "Select", [](FakePlatform& p) { p.diskFiles.erase(kInput); },
                  {said(message::kInputMissing, kInput)}},
        CheckCase{"fixedFolderMissing", R"(D:\PDF)", [](FakePlatform& p) { p.diskFolders.erase(R"(D:\PDF)"); },
                  {said(message::kOutputFolderMissing, R"(D:\PDF\)")}},
        CheckCase{"chosenFolderMissing", "Select", [](FakePlatform&) {},
                  {"create", "browse", said(message::kOutputFolderMissing, R"(D:\Gone\)"), "close frmOrvane"}},
        CheckCase{"pdfHeldOpen", "Default",
                  [](FakePlatform& p) {
                      // The PDF exists but is held open, so the check refuses it before
                      // Ghostscript could fail to write it.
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
                      // Every move fails, so the previous PDF cannot be set aside. The run refuses
                      // rather than let Ghostscript write over it.
                      p.addFile(kPdfPath, "old");
                      p.fail("moveFile");
                  },
                  {said(message::kPdfNotWritable, kPdfPath)}},
        // A PDF that stays where it is while a copy is kept: the copy cannot be made.
        CheckCase{"previousPdfCannotBeCopied", "Default",
                  [](FakePlatform& p) {
                      // The PDF's path is a link to a file in another folder. That file must stay
                      // where it is, so it is copied instead of moved, and that copy fails.
                      p.addFile(R"(D:\Elsewhere\real.pdf)", "old");
                      p.diskLinks[kPdfPath] = R"(D:\Elsewhere\real.pdf)";
                      p.fail("copyFile");
                  },
                  {said(message::kPdfNotWritable, kPdfPath)}},
        CheckCase{"noFolderTakesTheCopy", "Default",
                  [](FakePlatform& p) {
                      // The PDF's own folder is read only and no temporary folder is given, so no
                      // place is left for the copy.
                      p.addFile(kPdfPath, "old");
                      p.readOnlyFolders.insert(R"(C:\Work)");
                      p.fail("temporaryFolder");
                  },
                  {said(message::kPdfNotWritable, kPdfPath)}},
        // Every hidden name beside the PDF holds a copy an interrupted run left.
        CheckCase{"everyKeptNameTaken", "Default",
                  [](FakePlatform& p) {
                      // Attempts 1 to 100 are all taken. The run reports no free name rather than
                      // going on past 100 or reusing one of them.
                      p.addFile(kPdfPath, "old");
                      for (int attempt = 1; attempt <= 100; ++attempt)
                          p.addFile(PreviousPdf::keptName(kPdfPath, PathStyle::Windows, attempt), "older");
                  },
                  {said(message::kPdfNotWritable, kPdfPath)}}),
    [](const auto& row) { return std::string(row.param.label); });

// --- the previous PDF

struct KeepCase {
    // One row describes the disk and Ghostscript's end for one run, and what the PDF's path holds
    // afterwards.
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
    // The fake Ghostscript writes "PDF of " plus the input's contents and "%%EOF", so "page"
    // becomes "PDF of page\n%%EOF\n".
    platform.diskFiles[kInput] = "page";
    if (c.previousPdf) platform.diskFiles[kPdfPath] = "old";
    if (!c.ghostscriptRuns) platform.fail("runProgram");
    platform.programExit = c.exit;

    runMain(platform);

    // Only the input and, where expected, the PDF may remain. A kept copy left behind or a partial
    // PDF would make the map differ.
    std::map<std::string, std::string> expected{{kInput, "page"}};
    if (c.pdfAfter) expected[kPdfPath] = c.pdfAfter;
    EXPECT_EQ(platform.diskFiles, expected);  // nothing else left in the folder
}

// A crash or an end that was not waited for counts like a failure: the old PDF comes back. With no
// previous PDF, a failure leaves no file at all.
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

// The order is checked through the recorded operations. The PDF is moved to the kept name before
// Ghostscript runs, and only that kept name is deleted, after Ghostscript has run.
TEST(PreviousPdf, IsAsideWhileGhostscriptRunsAndNeverDeletedBeforeTheNewOneIsComplete) {
    FakePlatform platform = dropped(kInput, "Default", {});
    platform.addFile(kPdfPath, "old");
    runMain(platform);
    const std::vector<std::string> steps = platform.operations();
    const auto at = [&](const std::string& operation) {
        // The index of the first matching operation. The ASSERTs below make sure both are there,
        // so a missing one cannot look like a late one.
        return std::find(steps.begin(), steps.end(), operation) - steps.begin();
    };
    ASSERT_EQ(platform.callsOf("moveFile").size(), 1u);
    ASSERT_EQ(platform.callsOf("deleteFile").size(), 1u);
    EXPECT_LT(at("moveFile"), at("runProgram"));
    EXPECT_LT(at("runProgram"), at("deleteFile"));
    EXPECT_EQ(platform.callsOf("moveFile")[0].arguments, (std::vector<std::string>{kPdfPath, kKept}));
    EXPECT_EQ(platform.callsOf("deleteFile")[0].arguments, (std::vector<std::string>{kKept}));
}

// An earlier run left "older" under the first kept name. This run must take "-2" and, after the
// failure, move "old" back, leaving "older" untouched.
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
    // After the move back, the "-2" name is empty again.
    EXPECT_EQ(platform.diskFiles.count(kKept + "-2"), 0u);
}

// The folder stays as given, with the separator of its style. Attempt 3 adds "-3" after
// ".orvane-kept", and attempt 1 adds nothing.
TEST(PreviousPdf, KeptNameIsHiddenBesideThePdf) {
    EXPECT_EQ(PreviousPdf::keptName(R"(D:\PDF\a.pdf)", PathStyle::Windows, 1), R"(D:\PDF\.a.pdf.orvane-kept)");
    EXPECT_EQ(PreviousPdf::keptName("/srv/out dir/a.pdf", PathStyle::Posix, 3), "/srv/out dir/.a.pdf.orvane-kept-3");
}


// With attempts 1 to 100 taken, reportFailure gets the reason naming the PDF, and the PDF keeps
// its old bytes.
TEST(PreviousPdf, AllKeptNamesTakenIsReportedWithTheReason) {
    FakePlatform platform = dropped(kInput, "Default", {});
    platform.addFile(kPdfPath, "old");
    for (int attempt = 1; attempt <= 100; ++attempt)
        platform.addFile(PreviousPdf::keptName(kPdfPath, PathStyle::Windows, attempt), "older");
    runMain(platform);
    ASSERT_EQ(platform.callsOf("reportFailure").size(), 1u);
    EXPECT_EQ(platform.callsOf("reportFailure")[0].arguments[0], "no free name to keep " + kPdfPath + " under");
    EXPECT_EQ(platform.diskFiles[kPdfPath], "old");
}

// --- the kept name fits in a folder on both systems

// How much of a name a text takes where it becomes one: bytes on POSIX, UTF-16 units
// on Windows.
std::size_t nameUnits(const std::string& name, PathStyle style) {
    // POSIX limits names in bytes, so the byte count is the length.
    if (style == PathStyle::Posix) return name.size();
    std::size_t units = 0;
    // Each byte that is not a UTF-8 continuation byte (10xxxxxx) starts a character. A lead byte
    // of 0xF0 or above starts a four-byte sequence, which becomes a surrogate pair, so "😀" counts
    // 2 and "報" counts 1.
    for (unsigned char c : name)
        if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
    return units;
}

std::string repeated(const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

// One row gives the folder with its separator, the stem of the PDF's name, and whether the kept
// name should hold the PDF's name unshortened.
struct KeptNameCase {
    const char* label;
    PathStyle style;
    std::string folder;  // with its closing separator
    std::string stem;    // the PDF is <folder><stem>.pdf
    bool whole;          // the kept name holds the PDF's whole name
    friend std::ostream& operator<<(std::ostream& out, const KeptNameCase& row) { return out << row.label; }
};

class KeptNameOfALongPdf : public testing::TestWithParam<KeptNameCase> {};

TEST_P(KeptNameOfALongPdf, FitsInTheFolderStaysRecognisableAndKeepsApart) {
    const KeptNameCase& c = GetParam();
    const std::string fileName = c.stem + ".pdf";
    const std::string pdf = c.folder + fileName;
    // The same beginning, another end: a different PDF in the same folder.
    std::string other = c.stem;
    // The last character becomes 'y', or 'z' if it already was 'y', so it always differs.
    other.back() = other.back() == 'y' ? 'z' : 'y';
    other = c.folder + other + ".pdf";

    // Attempts 1, 2 and 100 give no suffix, the shortest suffix "-2" and the longest "-100" tried.
    for (int attempt : {1, 2, 100}) {
        const std::string kept = PreviousPdf::keptName(pdf, c.style, attempt);
        ASSERT_EQ(kept.substr(0, c.folder.size()), c.folder) << attempt;
        const std::string name = kept.substr(c.folder.size());
        EXPECT_LE(nameUnits(name, c.style), 255u) << name;
        const std::string end = ".orvane-kept" + (attempt > 1 ? "-" + std::to_string(attempt) : std::string());
        EXPECT_TRUE(name.ends_with(end)) << name;
        // Whether shortened or not, the kept name begins with the dot and at least the first 40
        // bytes of the PDF's name.
        EXPECT_TRUE(name.starts_with("." + fileName.substr(0, 40))) << name;  // recognisable at a glance
        if (c.whole) {
            EXPECT_EQ(name, "." + fileName + end);
        } else {
            // A beginning of whole characters, "~" and eight hexadecimal digits.
            const std::string shortened = name.substr(0, name.size() - end.size());
            // Room for the dot, at least one character, "~" and eight digits.
            ASSERT_GT(shortened.size(), 10u);
            const std::string digits = shortened.substr(shortened.size() - 8);
            EXPECT_EQ(shortened[shortened.size() - 9], '~') << name;
            EXPECT_EQ(digits.find_first_not_of("0123456789abcdef"), std::string::npos) << name;
            // The beginning lies between the leading dot and the "~", so one byte is skipped at
            // the front and nine are dropped from the end after the digits.
            const std::string beginning = shortened.substr(1, shortened.size() - 10);
            EXPECT_TRUE(fileName.starts_with(beginning)) << name;
            EXPECT_NE(beginning.size(), fileName.size());
            // Cutting inside a multibyte character would turn a valid UTF-8 name into an invalid
            // beginning, so both must have the same validity.
            EXPECT_EQ(utf8::isValid(beginning), utf8::isValid(fileName)) << "a character cut in half: " << name;
        }
        EXPECT_NE(kept, PreviousPdf::keptName(other, c.style, attempt));
    }
}

// A 234-byte stem plus ".pdf" is 238. Adding the dot, ".orvane-kept" (12) and "-100" (4) gives
// 255, and 235 gives 256. 251 plus ".pdf" is the longest name, 255. 83 "報" and "ab" are 251 bytes
// with ".pdf", but only 89 units on Windows. 125 "😀" and "a" plus ".pdf" come to 255 units.
INSTANTIATE_TEST_SUITE_P(
    Table, KeptNameOfALongPdf,
    testing::Values(
        // 238 characters of name leave room for the dot, the suffix and "-100".
        KeptNameCase{"longestWholeName", PathStyle::Posix, "/srv/pdf/", repeated("a", 234), true},
        KeptNameCase{"oneMore", PathStyle::Posix, "/srv/pdf/", repeated("a", 235), false},
        KeptNameCase{"longestPosixName", PathStyle::Posix, "/srv/pdf/", repeated("r", 251), false},
        KeptNameCase{"longestWindowsName", PathStyle::Windows, R"(C:\Work\)", repeated("r", 251), false},
        // 83 Japanese characters are 249 bytes: too long in bytes, short in UTF-16 units.
        KeptNameCase{"japaneseBytes", PathStyle::Posix, "/srv/pdf/", repeated("報", 83) + "ab", false},
        KeptNameCase{"japaneseUnits", PathStyle::Windows, R"(C:\Work\)", repeated("報", 83) + "ab", true},
        KeptNameCase{"japaneseLongestWindowsName", PathStyle::Windows, R"(C:\Work\)", repeated("報", 251), false},
        // Outside the basic plane: two UTF-16 units each.
        KeptNameCase{"surrogatePairs", PathStyle::Windows, R"(C:\Work\)", repeated("😀", 125) + "a", false}),
    [](const auto& row) { return std::string(row.param.label); });

// --- a long PDF name converts again and again

struct LongNameCase {
    const char* label;
    PathStyle style;
    std::string stem;  // of the PostScript file and the PDF
    friend std::ostream& operator<<(std::ostream& out, const LongNameCase& row) { return out << row.label; }
};

class LongPdfName : public testing::TestWithParam<LongNameCase> {};

// Each run starts with cleared calls and must convert with nothing but Ghostscript in the trace,
// leaving only the input and the PDF. A kept copy left by one run would show up in the next.
TEST_P(LongPdfName, ConvertsAgainAndAgain) {
    const LongNameCase& c = GetParam();
    FakePlatform platform(c.style);
    const std::string folder = c.style == PathStyle::Windows ? R"(C:\Work\)" : "/home/user/work/";
    const std::string input = folder + c.stem + ".ps";
    const std::string pdf = folder + c.stem + ".pdf";
    platform.arguments = input;
    platform.addFile(input, "page");
    // Default puts the PDF beside the input.
    platform.files[platform.settingsFilePath()] = {{"PDFOUT", "Path", "Default"}};

    for (int run = 1; run <= 3; ++run) {
        platform.clearCalls();
        const MainResult result = runMain(platform);
        EXPECT_EQ(result.exitStatus, 0) << "run " << run;
        EXPECT_TRUE(trace(platform) == std::vector<std::string>{"gs"}) << "run " << run;
        EXPECT_EQ(platform.diskFiles, (std::map<std::string, std::string>{{input, "page"}, {pdf, "PDF of page\n%%EOF\n"}}))
            << "run " << run;
    }
}

// The labels give the length of the PDF's name, e.g. 235 "w" plus ".pdf" is 239. At 243, the dot
// and ".orvane-kept" would make the whole kept name 256, over the limit.
INSTANTIATE_TEST_SUITE_P(
    Table, LongPdfName,
    testing::Values(LongNameCase{"windows239", PathStyle::Windows, repeated("w", 235)},
                    // The first length whose old kept name had no room.
                    LongNameCase{"windows243", PathStyle::Windows, repeated("w", 239)},
                    LongNameCase{"windows255", PathStyle::Windows, repeated("w", 251)},
                    LongNameCase{"windowsJapanese255", PathStyle::Windows, repeated("報", 251)},
                    LongNameCase{"posix239", PathStyle::Posix, repeated("p", 235)},
                    LongNameCase{"posix243", PathStyle::Posix, repeated("p", 239)},
                    LongNameCase{"posix255", PathStyle::Posix, repeated("p", 251)},
                    LongNameCase{"posixJapanese255Bytes", PathStyle::Posix, repeated("報", 83) + "ab"}),
    [](const auto& row) { return std::string(row.param.label); });

// --- what stands at the PDF's path stays what it was

const std::string kElsewhere = R"(D:\Elsewhere\real.pdf)";
// A second name on the disk that links to the PDF in the hard-link rows.
const std::string kOtherName = R"(D:\Elsewhere\other name.pdf)";
// What the fake Ghostscript writes for an input holding "page".
const std::string kNewPdf = "PDF of page\n%%EOF\n";

// One row gives how the PDF's path is set up, whether Ghostscript succeeds, the files and links
// expected afterwards, the permission bits of the file the path reaches, and whether the PDF
// itself was renamed aside.
struct NatureCase {
    const char* label;
    std::function<void(FakePlatform&)> arrange;
    bool succeeds;
    std::map<std::string, std::string> filesAfter;  // besides the PostScript file
    std::map<std::string, std::string> linksAfter;
    unsigned bitsAfter;  // of the file the PDF's path reaches
    bool pdfMoved;       // the PDF itself was renamed aside
    friend std::ostream& operator<<(std::ostream& out, const NatureCase& row) { return out << row.label; }
};

class PdfNatureAcrossARun : public testing::TestWithParam<NatureCase> {};

TEST_P(PdfNatureAcrossARun, StaysWhatItWasWithItsBits) {
    const NatureCase& c = GetParam();
    FakePlatform platform = dropped(kInput, "Default", {});
    platform.diskFiles[kInput] = "page";
    platform.addFolder(R"(D:\Elsewhere)");
    c.arrange(platform);
    // A default ProgramExit is a success.
    platform.programExit = c.succeeds ? ProgramExit{} : ProgramExit{ProgramExit::Kind::Exited, 1};

    const MainResult result = runMain(platform);

    EXPECT_EQ(result.exitStatus == 0, c.succeeds);
    std::map<std::string, std::string> files = c.filesAfter;
    files[kInput] = "page";
    EXPECT_EQ(platform.diskFiles, files);  // no copy left anywhere
    EXPECT_EQ(platform.diskLinks, c.linksAfter);
    // The path must reach a file after every run, and its bits must be those it had before, or
    // 0644 where none was there.
    const std::optional<FileFacts> facts = platform.fileFacts(kPdfPath);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->permissions, c.bitsAfter) << std::oct << facts->permissions;
    const std::vector<FakeCall> moves = platform.callsOf("moveFile");
    // Only a rename whose source is the PDF's own path counts. The copies kept for links and
    // read-only folders do not.
    const bool moved =
        std::any_of(moves.begin(), moves.end(), [](const FakeCall& call) { return call.arguments[0] == kPdfPath; });
    EXPECT_EQ(moved, c.pdfMoved);
}

// A PDF readable by its owner only. Renaming it aside and back keeps 0600 whichever way the run
// ends.
void privatePdf(FakePlatform& p) {
    p.addFile(kPdfPath, "old");
    p.diskPermissions[kPdfPath] = 0600;
}
// The PDF's path is a link to a 0640 file in another folder. The rows expect the link kept and the
// target's contents replaced or kept.
void linkedPdf(FakePlatform& p) {
    p.addFile(kElsewhere, "old");
    p.diskPermissions[kElsewhere] = 0640;
    p.diskLinks[kPdfPath] = kElsewhere;
}
// Another name links to the PDF. The rows expect the PDF not to be moved, so that name still
// reaches it with the new or old contents.
void hardLinkedPdf(FakePlatform& p) {
    p.addFile(kPdfPath, "old");
    p.diskPermissions[kPdfPath] = 0600;
    p.diskLinks[kOtherName] = kPdfPath;
}
// The link's target does not exist yet, so there is no previous PDF to keep.
void danglingLink(FakePlatform& p) { p.diskLinks[kPdfPath] = kElsewhere; }
// A private PDF whose folder takes no new name, so it cannot be moved aside there.
void pdfInReadOnlyFolder(FakePlatform& p) {
    privatePdf(p);
    p.readOnlyFolders.insert(R"(C:\Work)");
}

// The rows expect the PDF to be moved only for the private PDF. Links, hard links and the
// read-only folder keep the file in place and work through a copy.
INSTANTIATE_TEST_SUITE_P(
    Table, PdfNatureAcrossARun,
    testing::Values(
        NatureCase{"privatePdfReplaced", privatePdf, true, {{kPdfPath, kNewPdf}}, {}, 0600, true},
        NatureCase{"privatePdfKept", privatePdf, false, {{kPdfPath, "old"}}, {}, 0600, true},
        NatureCase{"linkTargetReplaced", linkedPdf, true, {{kElsewhere, kNewPdf}}, {{kPdfPath, kElsewhere}}, 0640, false},
        NatureCase{"linkTargetKept", linkedPdf, false, {{kElsewhere, "old"}}, {{kPdfPath, kElsewhere}}, 0640, false},
        NatureCase{"hardLinkedReplaced", hardLinkedPdf, true, {{kPdfPath, kNewPdf}}, {{kOtherName, kPdfPath}}, 0600, false},
        NatureCase{"hardLinkedKept", hardLinkedPdf, false, {{kPdfPath, "old"}}, {{kOtherName, kPdfPath}}, 0600, false},
        NatureCase{"danglingLinkGetsATarget", danglingLink, true, {{kElsewhere, kNewPdf}}, {{kPdfPath, kElsewhere}}, 0644,
                   false},
        NatureCase{"readOnlyFolderReplaced", pdfInReadOnlyFolder, true, {{kPdfPath, kNewPdf}}, {}, 0600, false},
        NatureCase{"readOnlyFolderKept", pdfInReadOnlyFolder, false, {{kPdfPath, "old"}}, {}, 0600, false}),
    [](const auto& row) { return std::string(row.param.label); });

// Ghostscript made the file at the dangling link's target; the link is all that was there.
TEST(PreviousPdf, ADanglingLinkAndAFailedRunLeaveTheLinkAndNoFile) {
    // The file Ghostscript made at the target must be removed on failure, leaving the dangling
    // link as the only thing there.
    FakePlatform platform = dropped(kInput, "Default", {});
    platform.addFolder(R"(D:\Elsewhere)");
    danglingLink(platform);
    platform.programExit = {ProgramExit::Kind::Exited, 1};

    runMain(platform);

    EXPECT_EQ(platform.diskLinks, (std::map<std::string, std::string>{{kPdfPath, kElsewhere}}));
    EXPECT_EQ(platform.diskFiles.count(kElsewhere), 0u);
    EXPECT_EQ(platform.pathKind(kPdfPath), PathKind::Missing);
}

// A PDF whose folder takes no copy is copied into the user's temporary folder.
TEST(PreviousPdf, IsCopiedIntoTheTemporaryFolderWhenItsOwnTakesNoCopy) {
    // The copy is named as it would be beside the PDF, but in the temporary folder, and it is
    // removed once the run has ended.
    FakePlatform platform = dropped(kInput, "Default", {});
    pdfInReadOnlyFolder(platform);
    runMain(platform);
    const std::string copy = platform.temporaryFolderPath + R"(\.report.pdf.orvane-kept)";
    ASSERT_EQ(platform.callsOf("copyFile").size(), 1u);
    EXPECT_EQ(platform.callsOf("copyFile")[0].arguments, (std::vector<std::string>{kPdfPath, copy}));
    EXPECT_EQ(platform.diskFiles.count(copy), 0u);
}

// The bytes cannot be copied back: the copy is then the only previous PDF and stays.
TEST(PreviousPdf, ACopyThatCannotGoBackStaysAndItsPlaceIsReported) {
    // The first copy, beside the PDF, succeeds. The second, back over the link's target, fails, so
    // the copy stays and the reported failure names it.
    FakePlatform platform = dropped(kInput, "Default", {});
    platform.addFolder(R"(D:\Elsewhere)");
    linkedPdf(platform);
    platform.programExit = {ProgramExit::Kind::Exited, 1};
    platform.failCall("copyFile", 2);

    runMain(platform);

    const std::string copy = R"(C:\Work\.report.pdf.orvane-kept)";
    EXPECT_EQ(platform.diskFiles[copy], "old");
    bool reported = false;
    for (const FakeCall& call : platform.callsOf("reportFailure"))
        reported = reported || call.arguments[0].find(copy) != std::string::npos;
    EXPECT_TRUE(reported);
}

}  // namespace
}  // namespace orvane
