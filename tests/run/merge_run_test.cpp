// Several files merged into one PDF: asked for by a switch before the files, read in
// the order of their names, named after the first with "_結合", each file checked as a
// file alone is and the merge refused whole when one is refused, the previous PDF put
// back on failure, and the completion actions as for one file.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "run/ghostscript_command.h"
#include "run/merge_command.h"
#include "run/run_test_support.h"

namespace orvane {
namespace {

// The fakes resolve Ghostscript to this pair, so the run's merge line can be compared with one
// composed directly from it.
const GhostscriptProgram kOnSearchPath{R"(C:\gs\bin\gswin32c.exe)", "gswin32c.exe"};
const std::string kP1 = R"(C:\Work\P1.ps)";
const std::string kP2 = R"(C:\Work\p2.ps)";
// P1, p2 and p10 merge in that order although the third sits in another folder: names count before
// folders, case folds, and 10 is above 2 by value. The joined PDF takes P1's folder and base name
// because P1 merges first.
const std::string kP10 = R"(C:\My Files\p10.ps)";
const std::string kJoined = R"(C:\Work\P1_結合.pdf)";
// As Explorer's "Send to" hands them over: the switch, then the files in no useful order.
const std::string kMergeDrop = "/merge \"" + kP10 + "\" " + kP2 + " " + kP1;

// Each input's content is its own file name and a space, so the fake's PDF text lists the inputs
// in the order Ghostscript read them.
FakePlatform mergeDropped(const Flags& flags, const std::string& outPath = "Default") {
    FakePlatform platform = dropped("", outPath, flags);
    platform.arguments = kMergeDrop;
    for (const std::string& file : {kP1, kP2, kP10}) platform.addFile(file, file.substr(file.rfind('\\') + 1) + " ");
    return platform;
}

// The files Ghostscript reads, in the order it reads them.
std::vector<std::string> inputsOf(const ProgramCall& call) {
    std::vector<std::string> inputs;
    // The i + 1 bound keeps a final -f that has no following word from reading past the end. Only
    // words after -f count, so the PostScript given with -c is skipped.
    for (std::size_t i = 0; i + 1 < call.argv.size(); ++i)
        if (call.argv[i] == "-f") inputs.push_back(call.argv[i + 1]);
    return inputs;
}

// messageOf puts the path on its own line, as for a refusal shown alone; lineOf puts it after a
// space, as in each line of a combined refusal.
std::string messageOf(const char* text, const std::string& path) { return std::string(text) + "\n" + path; }
std::string lineOf(const char* text, const std::string& path) { return std::string(text) + " " + path; }

TEST(Merge, OneGhostscriptJoinsTheFilesInTheOrderOfTheirNamesAndTheActionsRunOnce) {
    FakePlatform platform = mergeDropped(kAll);
    const MainResult result = runMain(platform);

    ASSERT_EQ(platform.programCalls.size(), 1u);
    const ProgramCall& call = platform.programCalls[0];
    EXPECT_EQ(inputsOf(call), (std::vector<std::string>{kP1, kP2, kP10}));
    EXPECT_EQ(call.commandLine, composeMergeCall(PathStyle::Windows, kOnSearchPath, kJoined,
                                                 {{kP1, {}}, {kP2, {}}, {kP10, {}}})
                                    .commandLine);
    EXPECT_EQ(platform.diskFiles[kJoined], "PDF of P1.ps p2.ps p10.ps \n%%EOF\n");
    // The completion actions happen once for the whole merge: the joined PDF is opened once, each
    // input is recycled in merge order, and the folder is opened once.
    EXPECT_EQ(trace(platform),
              (std::vector<std::string>{"gs", "create", "open " + kJoined, "clear", "set", C, "recycle " + kP1,
                                        "recycle " + kP2, "recycle " + kP10, R"(open C:\Work\)", "close frmOrvane"}));
    EXPECT_EQ(platform.clipboard, pastedFromSearchPath(call.commandLine));
    // The call counts three files and names the joined PDF as its subject, not any one input.
    EXPECT_EQ(call.files, 3);
    EXPECT_EQ(call.subject, kJoined);
    EXPECT_EQ(result.exitStatus, 0);
}

TEST(Merge, GoesIntoTheFolderTheSettingsName) {
    FakePlatform platform = mergeDropped({}, R"(D:\Out)");
    runMain(platform);
    EXPECT_EQ(outputFolder(platform), R"(D:\Out\)");
    EXPECT_EQ(platform.diskFiles.count(R"(D:\Out\P1_結合.pdf)"), 1u);
}

TEST(Merge, InTheKindOfPdfTheSettingsChoose) {
    FakePlatform platform = mergeDropped({});
    platform.files[kSettingIni].push_back({"PDFOUT", "Kind", "Screen"});
    runMain(platform);
    ASSERT_EQ(platform.programCalls.size(), 1u);
    // Index 4 is where the kind's switch stands, the same place -dPDFA=2 takes in a merge call.
    EXPECT_EQ(platform.programCalls[0].argv[4], "-dPDFSETTINGS=/screen");
}

// Twenty files with Japanese names, figures among them: every one read once, in order.
TEST(Merge, TwentyFilesWithJapaneseNamesAndFigures) {
    FakePlatform platform = dropped("", "Default", {});
    platform.arguments = "/merge";
    std::vector<std::string> expected;
    // Chapters are added from 20 down to 1 and each is put at the front of expected, so the drop
    // is reversed while expected runs 1 to 20. Every third chapter (3, 6, … 18) is a figure with
    // box 0 0 10 20, hence the count of six [10 20] page sizes.
    for (int chapter = 20; chapter >= 1; --chapter) {
        const std::string path = R"(C:\原稿\第)" + std::to_string(chapter) + (chapter % 3 == 0 ? "章.eps" : "章.ps");
        platform.addFile(path, chapter % 3 == 0 ? "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 20\n" : "%!PS\n");
        platform.arguments += " " + path;
        expected.insert(expected.begin(), path);
    }
    runMain(platform);
    ASSERT_EQ(platform.programCalls.size(), 1u);
    const ProgramCall& call = platform.programCalls[0];
    EXPECT_EQ(inputsOf(call), expected);
    EXPECT_EQ(std::count(call.argv.begin(), call.argv.end(), "<</PageSize [10 20]>> setpagedevice"), 6);
    EXPECT_EQ(platform.diskFiles.count(R"(C:\原稿\第1章_結合.pdf)"), 1u);
}

TEST(Merge, OnLinuxTheSwitchComesAsAWordOfItsOwn) {
    FakePlatform platform(PathStyle::Posix);
    // argumentWords keep the path with embedded quotes whole, which the single arguments string
    // could not be split back into. The merge reading that file and naming the PDF after it shows
    // the words were used.
    platform.argumentWords = {"--merge", "/w/b.ps", "/w/a \"q\".eps"};
    platform.arguments = "\"--merge /w/b.ps /w/a \"q\".eps\"";
    platform.addFile("/w/b.ps");
    platform.addFile("/w/a \"q\".eps");
    const MainResult result = runMain(platform);
    ASSERT_EQ(platform.programCalls.size(), 1u);
    EXPECT_EQ(inputsOf(platform.programCalls[0]), (std::vector<std::string>{"/w/a \"q\".eps", "/w/b.ps"}));
    EXPECT_EQ(platform.diskFiles.count("/w/a \"q\"_結合.pdf"), 1u) << "the base name stops at the first dot";
    EXPECT_EQ(result.exitStatus, 0);
}

// A file of the switch's name in the current folder stays a file to convert, as for --help.
TEST(Merge, OnLinuxAFileNamedLikeTheSwitchIsAFile) {
    FakePlatform platform(PathStyle::Posix);
    platform.argumentWords = {"--merge", "/w/b.ps"};
    platform.arguments = "--merge /w/b.ps";
    platform.addFile("/home/user/--merge");
    platform.addFile("/w/b.ps");
    runMain(platform);
    // These are two separate conversions, not a merge, and the first is the file named --merge in
    // the current folder.
    ASSERT_EQ(platform.programCalls.size(), 2u);
    EXPECT_EQ(platform.programCalls[0].argv.back(), "/home/user/--merge");
}

TEST(Merge, WithoutAFileTheSettingsWindowAndWithOneFileItsOwnConversion) {
    FakePlatform none = dropped("", "Default", {});
    none.arguments = "/merge";
    EXPECT_TRUE(runMain(none).settingsWindowShown);
    EXPECT_TRUE(none.programCalls.empty());

    FakePlatform one = dropped("", "Default", {});
    // An upper-case switch still counts. With a single file it yields the same call as a plain
    // single conversion, naming P1.pdf without _結合.
    one.arguments = "/MERGE " + kP1;
    one.addFile(kP1);
    runMain(one);
    ASSERT_EQ(one.programCalls.size(), 1u);
    EXPECT_EQ(one.programCalls[0].commandLine,
              composeGhostscriptCall(PathStyle::Windows, kOnSearchPath, R"(C:\Work\P1.pdf)", kP1).commandLine);
}

// One refused file refuses the merge: every refusal in one box, no Ghostscript, no PDF.
struct RefusedCase {
    const char* label;
    // These files are appended to the drop, quoted, after kP1. said is the whole text of the one
    // expected message box.
    std::vector<std::string> files;  // besides kP1, as dropped
    std::function<void(FakePlatform&)> prepare;
    std::string said;
    friend std::ostream& operator<<(std::ostream& out, const RefusedCase& row) { return out << row.label; }
};

class RefusedMerge : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedMerge, MakesNoPdfAndSaysWhy) {
    const RefusedCase& c = GetParam();
    FakePlatform platform = dropped("", "Default", kAll);
    platform.addFile(kP1);
    platform.arguments = "/merge " + kP1;
    for (const std::string& file : c.files) platform.arguments += " \"" + file + "\"";
    c.prepare(platform);
    // The disk snapshot shows that a refusal writes, moves and deletes nothing.
    const auto before = platform.diskFiles;
    const MainResult result = runMain(platform);

    EXPECT_TRUE(platform.programCalls.empty());
    EXPECT_EQ(trace(platform), (std::vector<std::string>{"msg " + c.said}));
    EXPECT_EQ(platform.diskFiles, before);
    EXPECT_EQ(result.exitStatus, 1);
}

const std::string kFigureAt = R"(C:\Work\fig.eps)";

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedMerge,
    testing::Values(
        RefusedCase{"missingFolderAndPdf",
                    {R"(C:\Work\gone.ps)", R"(C:\Work\sub)", R"(C:\Work\x.ps)"},
                    [](FakePlatform& p) {
                        p.addFolder(R"(C:\Work\sub)");
                        // A .ps file whose bytes begin with %PDF is refused as a PDF. The three
                        // refusals come one per line, in the order dropped.
                        p.addFile(R"(C:\Work\x.ps)", "%PDF-1.7\n");
                    },
                    lineOf(message::kInputMissing, R"(C:\Work\gone.ps)") + "\n" +
                        lineOf(message::kFolderNotConvertible, R"(C:\Work\sub)") + "\n" +
                        lineOf(message::kPdfNotConvertible, R"(C:\Work\x.ps)")},
        RefusedCase{"nameWindowsCannotTake",
                    {R"(C:\Work\nul.ps)"},
                    [](FakePlatform&) {},
                    lineOf(message::kNameReservedByWindows, R"(C:\Work\nul.ps)")},
        RefusedCase{"figureWithoutABox",
                    {kFigureAt},
                    [](FakePlatform& p) { p.addFile(kFigureAt, "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 0 0\n"); },
                    lineOf(message::kFigureBoxUnusable, kFigureAt)},
        // P1_結合.pdf is another name of the second file: writing it would destroy that file.
        RefusedCase{"thePdfIsAMergedFile",
                    {R"(C:\Work\q.ps)"},
                    [](FakePlatform& p) {
                        p.addFile(R"(C:\Work\q.ps)");
                        // The link makes kJoined another name of q.ps, and this refusal is
                        // reported alone, in the newline form.
                        p.diskLinks[kJoined] = R"(C:\Work\q.ps)";
                    },
                    messageOf(message::kSameFile, R"(C:\Work\q.ps)")},
        RefusedCase{"pdfNameTooLong",
                    {R"(C:\Work\q.ps)"},
                    [](FakePlatform& p) {
                        // The drop is replaced so the long-named file is included. Since a sorts
                        // before q, that file names the PDF, and 250 a's plus _結合.pdf is too long
                        // a name.
                        const std::string longName = std::string(R"(C:\Work\)") + std::string(250, 'a') + ".ps";
                        p.addFile(longName);
                        p.addFile(R"(C:\Work\q.ps)");
                        p.arguments = "/merge \"" + longName + "\" " + R"(C:\Work\q.ps)";
                    },
                    messageOf(message::kPdfNameTooLong,
                              std::string(R"(C:\Work\)") + std::string(250, 'a') + "_結合.pdf")}),
    [](const auto& row) { return std::string(row.param.label); });

TEST(Merge, ALineLongerThanWindowsStartsAProgramWithIsRefused) {
    FakePlatform platform = dropped("", "Default", {});
    platform.arguments = "/merge";
    // Each path is about 213 characters, and the merge line repeats every one together with its
    // part's PostScript. With 150 of them the line goes far past the 32,767 characters Windows
    // accepts when starting a program.
    for (int i = 0; i < 150; ++i) {
        const std::string path = R"(C:\Work\)" + std::string(200, 'x') + std::to_string(i) + ".ps";
        platform.addFile(path);
        platform.arguments += " " + path;
    }
    const MainResult result = runMain(platform);
    EXPECT_TRUE(platform.programCalls.empty());
    EXPECT_EQ(trace(platform),
              (std::vector<std::string>{std::string("msg ") + message::kMergeTooLong}));
    EXPECT_EQ(result.exitStatus, 1);
}

TEST(Merge, AFailurePutsThePreviousPdfBackAndThrowsNothingAway) {
    FakePlatform platform = mergeDropped(kAll);
    platform.addFile(kJoined, "old");
    // There is one exit per Ghostscript call, and a code of 1 makes the run fail.
    platform.programExits = {{ProgramExit::Kind::Exited, 1}};
    const MainResult result = runMain(platform);

    EXPECT_EQ(platform.diskFiles[kJoined], "old");
    // No input goes to the recycle bin, and the previous PDF keeps its own bytes. The failure
    // message carries Ghostscript's exit code after its text.
    EXPECT_TRUE(platform.callsOf("moveToRecycleBin").empty());
    EXPECT_EQ(trace(platform).front(), "gs");
    EXPECT_EQ(trace(platform)[1], "msg " + std::string(message::kConversionFailed) + "（Ghostscript の終了コード 1）");
    EXPECT_EQ(result.exitStatus, 1);
}

TEST(Merge, StoppedItEndsWithItsMessageAndThePreviousPdfBack) {
    FakePlatform platform = mergeDropped(kAll);
    platform.addFile(kJoined, "old");
    // A Cancelled exit with code 0 still counts as stopped: only gs and the cancel message are
    // traced, and all three inputs stay on disk.
    platform.programExits = {{ProgramExit::Kind::Cancelled, 0}};
    runMain(platform);

    EXPECT_EQ(trace(platform), (std::vector<std::string>{"gs", std::string("msg ") + message::kConversionCancelled}));
    EXPECT_EQ(platform.diskFiles[kJoined], "old");
    for (const std::string& file : {kP1, kP2, kP10}) EXPECT_EQ(platform.diskFiles.count(file), 1u);
}

}  // namespace
}  // namespace orvane
