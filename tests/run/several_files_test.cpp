// Several files dropped together: each converted in turn with the run one file gets,
// the completion actions once for the batch.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "run/ghostscript_command.h"
#include "run/run_test_support.h"

namespace orvane {
namespace {

const std::string kA = R"(C:\My Files\a b.ps)";
const std::string kB = R"(C:\Work\日本語.ps)";
const std::string kC = R"(C:\Work\c.ps)";
// As Explorer hands them over: one text, a name with blanks in quotes.
const std::string kDrop = "\"" + kA + "\" " + kB + " " + kC;

FakePlatform droppedTogether(const Flags& flags, const std::string& outPath = "Default") {
    FakePlatform platform = dropped("", outPath, flags);
    platform.arguments = kDrop;
    for (const std::string& file : {kA, kB, kC}) platform.addFile(file);
    return platform;
}


std::string commandFor(const std::string& input, const std::string& pdf) {
    const GhostscriptProgram onSearchPath{R"(C:\gs\bin\gswin32c.exe)", "gswin32c.exe"};
    return composeGhostscriptCall(PathStyle::Windows, onSearchPath, pdf, input).commandLine;
}

std::string failed(int code) {
    return std::string(message::kConversionFailed) + "（Ghostscript の終了コード " + std::to_string(code) + "）";
}

TEST(SeveralFiles, EachIsConvertedInTurnAndTheActionsRunOnceForAll) {
    FakePlatform platform = droppedTogether(kAll);
    const MainResult result = runMain(platform);

    EXPECT_EQ(trace(platform),
              (std::vector<std::string>{"gs", "gs", "gs", "create", R"(open C:\My Files\a b.pdf)",
                                        R"(open C:\Work\日本語.pdf)", R"(open C:\Work\c.pdf)", "clear", "set", C,
                                        "recycle " + kA, "recycle " + kB, "recycle " + kC, R"(open C:\My Files\)",
                                        R"(open C:\Work\)", "close frmOrvane"}));
    // Every command line, one per line, as Windows separates lines.
    EXPECT_EQ(platform.clipboard, pastedFromSearchPath(commandFor(kA, R"(C:\My Files\a b.pdf)")) + "\r\n" +
                                      pastedFromSearchPath(commandFor(kB, R"(C:\Work\日本語.pdf)")) + "\r\n" +
                                      pastedFromSearchPath(commandFor(kC, R"(C:\Work\c.pdf)")));
    EXPECT_EQ(result.exitStatus, 0);
}

TEST(SeveralFiles, OnLinuxTheArgumentsComeAsTheSystemPassedThem) {
    FakePlatform platform(PathStyle::Posix);
    platform.files[platform.settingsFilePath()] = {{"Command", "Copy", "Yes"}, {"Command", "Open", "Yes"}};
    platform.argumentWords = {"/w/it's a.ps", "b \"q\".ps"};  // the second relative to /home/user
    platform.arguments = "/w/it's a.ps b \"q\".ps";
    platform.addFile("/w/it's a.ps");
    platform.addFile("/home/user/b \"q\".ps");
    const MainResult result = runMain(platform);

    const auto runs = platform.callsOf("runProgram");
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].arguments.back(), "/w/it's a.ps");
    EXPECT_EQ(runs[1].arguments.back(), "/home/user/b \"q\".ps");
    EXPECT_EQ(platform.clipboard, runs[0].arguments[0] + "\n" + runs[1].arguments[0]);
    EXPECT_EQ(platform.callsOf("shellOpen").size(), 2u);  // two folders
    EXPECT_EQ(result.exitStatus, 0);
}

// Told once Ghostscript has ended on every file, in the order of the files.
TEST(SeveralFiles, AFailureConcerningOneFileNamesIt) {
    FakePlatform platform = droppedTogether(kAll);
    platform.programExits = {{}, {ProgramExit::Kind::Exited, 1}, {}};
    platform.recycleResult = 2;
    const MainResult result = runMain(platform);

    EXPECT_EQ(trace(platform),
              (std::vector<std::string>{"gs", "gs", "gs", "msg " + failed(1) + "\n" + kB, "create",
                                        R"(open C:\My Files\a b.pdf)", R"(open C:\Work\c.pdf)", "clear", "set", C,
                                        "recycle " + kA, P0 + "\n" + kA, "recycle " + kC, P0 + "\n" + kC,
                                        R"(open C:\My Files\)", R"(open C:\Work\)", "close frmOrvane"}));
    // All three command lines: Ghostscript ran on each.
    ASSERT_TRUE(platform.clipboard);
    EXPECT_EQ(std::count(platform.clipboard->begin(), platform.clipboard->end(), '\n'), 2);
    EXPECT_EQ(platform.diskFiles.count(R"(C:\Work\日本語.pdf)"), 0u);
    EXPECT_NE(result.exitStatus, 0);
}

// Every check runs for the whole drop before the first Ghostscript starts.
TEST(SeveralFiles, AFileThatCannotBeConvertedIsSkippedWithItsNameAndTheOthersGoOn) {
    FakePlatform platform = droppedTogether({.copy = "Yes"});
    platform.addFile(R"(C:\Work\c.pdf)", "old");
    platform.lockedFiles.insert(R"(C:\Work\c.pdf)");
    const MainResult result = runMain(platform);

    // One line for the file, in the box of the drop's refusals.
    const std::string refused = std::string("msg ") + message::kPdfNotWritable + " " + R"(C:\Work\c.pdf)";
    EXPECT_EQ(trace(platform), (std::vector<std::string>{refused, "gs", "gs", "clear", "set", C}));
    ASSERT_TRUE(platform.clipboard);
    EXPECT_EQ(std::count(platform.clipboard->begin(), platform.clipboard->end(), '\n'), 1);  // two commands
    EXPECT_EQ(platform.diskFiles[R"(C:\Work\c.pdf)"], "old");
    EXPECT_NE(result.exitStatus, 0);
}

TEST(SeveralFiles, SelectModeAsksOnceForAll) {
    FakePlatform platform = droppedTogether({}, "Select");
    platform.folderAnswer = FakePlatform::FolderAnswer::Choose;
    platform.chosenFolder = R"(D:\PDF)";
    platform.addFolder(R"(D:\PDF)");
    const MainResult result = runMain(platform);

    EXPECT_EQ(trace(platform), (std::vector<std::string>{"create", "browse", "gs", "gs", "gs", "close frmOrvane"}));
    ASSERT_EQ(platform.callsOf("chooseFolder").size(), 1u);
    EXPECT_EQ(platform.callsOf("chooseFolder")[0].arguments[2], R"(C:\My Files\)");  // the first file's folder
    for (const char* pdf : {R"(D:\PDF\a b.pdf)", R"(D:\PDF\日本語.pdf)", R"(D:\PDF\c.pdf)"})
        EXPECT_EQ(platform.diskFiles.count(pdf), 1u) << pdf;
    EXPECT_EQ(result.exitStatus, 0);
}

TEST(SeveralFiles, ACancelledFolderChoiceConvertsNone) {
    FakePlatform platform = droppedTogether(kAll, "Select");
    const MainResult result = runMain(platform);
    EXPECT_EQ(trace(platform), (std::vector<std::string>{"create", "browse", "close frmOrvane"}));
    EXPECT_NE(result.exitStatus, 0);
}

struct WholeCase {
    const char* label;
    std::vector<std::string> existing;
    const char* inputRead;  // nullptr: nothing converted
    friend std::ostream& operator<<(std::ostream& out, const WholeCase& row) { return out << row.label; }
};

class WholeArgument : public testing::TestWithParam<WholeCase> {};

// The whole text is the one file when it names an existing file, as always; otherwise
// each name is a file of its own, and one that is missing is said with its own path.
TEST_P(WholeArgument, IsOneFileOnlyWhenItIsThere) {
    const WholeCase& c = GetParam();
    FakePlatform platform = dropped("", "Default", {});
    platform.arguments = R"(C:\W\a.ps C:\W\b.ps)";
    for (const std::string& file : c.existing) platform.addFile(file);
    runMain(platform);
    const auto runs = platform.callsOf("runProgram");
    if (!c.inputRead) {
        std::string missing;
        for (const char* name : {R"(C:\W\a.ps)", R"(C:\W\b.ps)"})
            if (platform.diskFiles.count(name) == 0)
                missing += (missing.empty() ? "" : "\n") + std::string(message::kInputMissing) + " " + name;
        EXPECT_EQ(trace(platform).front(), "msg " + missing);
        std::vector<std::string> read;
        for (const FakeCall& run : runs) read.push_back(run.arguments.back());
        EXPECT_EQ(read, c.existing);
        return;
    }
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].arguments.back(), c.inputRead);
}

INSTANTIATE_TEST_SUITE_P(Table, WholeArgument,
                         testing::Values(WholeCase{"oneMissing", {R"(C:\W\a.ps)"}, nullptr},  // a.ps converts
                                         WholeCase{"noneExists", {}, nullptr},
                                         WholeCase{"wholeIsAFile", {R"(C:\W\a.ps C:\W\b.ps)", R"(C:\W\a.ps)", R"(C:\W\b.ps)"},
                                                   R"(C:\W\a.ps C:\W\b.ps)"}),
                         [](const auto& row) { return std::string(row.param.label); });


// Names typed at a prompt in the files' folder, some in quotes: the quote rule takes
// off the first and the last character of the whole text, which can leave no name at
// all. Such a text still names files, the system's separate arguments do; only a
// folder's path alone opens the settings window.
struct TypedCase {
    const char* label;
    const char* arguments;
    std::vector<std::string> existing;  // in the current folder
    std::vector<std::string> converted;
    std::vector<std::string> missing;   // said to be missing, a line each in one box
    bool settingsWindow;
    friend std::ostream& operator<<(std::ostream& out, const TypedCase& row) { return out << row.label; }
};

class TypedAtAPrompt : public testing::TestWithParam<TypedCase> {};

TEST_P(TypedAtAPrompt, NamesInQuotesAreTheFilesTheyName) {
    const TypedCase& c = GetParam();
    FakePlatform platform = dropped("", "Default", {});
    platform.arguments = c.arguments;
    const std::string here = platform.currentFolder + "\\";
    for (const std::string& name : c.existing) platform.addFile(here + name);
    const MainResult result = runMain(platform);

    std::vector<std::string> read;
    for (const FakeCall& run : platform.callsOf("runProgram")) read.push_back(run.arguments.back());
    std::vector<std::string> expected;
    for (const std::string& name : c.converted) expected.push_back(here + name);
    EXPECT_EQ(read, expected);
    std::vector<std::string> told;
    for (const FakeCall& box : platform.callsOf("messageBox")) told.push_back(box.arguments[1]);
    std::string missing;
    for (const std::string& name : c.missing)
        missing += (missing.empty() ? "" : "\n") + std::string(message::kInputMissing) + " " + here + name;
    EXPECT_EQ(told, missing.empty() ? std::vector<std::string>{} : std::vector<std::string>{missing});
    EXPECT_EQ(result.settingsWindowShown, c.settingsWindow);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TypedAtAPrompt,
    testing::Values(TypedCase{"secondQuoted", R"(a.ps "b c.ps")", {"a.ps", "b c.ps"}, {"a.ps", "b c.ps"}, {}, false},
                    TypedCase{"firstQuoted", R"("b c.ps" a.ps)", {"a.ps", "b c.ps"}, {"b c.ps", "a.ps"}, {}, false},
                    TypedCase{"secondQuotedMissing", R"(a.ps "b c.ps")", {"a.ps"}, {"a.ps"}, {"b c.ps"}, false},
                    TypedCase{"noneThere", R"(a.ps "b c.ps")", {}, {}, {"a.ps", "b c.ps"}, false},
                    TypedCase{"emptyQuotes", R"(a.ps "")", {"a.ps"}, {"a.ps"}, {}, false},
                    TypedCase{"quotedFolderAlone", R"("sub dir\")", {}, {}, {}, true},
                    TypedCase{"noNameAnywhere", R"(.a .b)", {}, {}, {".a", ".b"}, false}),
    [](const auto& row) { return std::string(row.param.label); });

}  // namespace
}  // namespace orvane
