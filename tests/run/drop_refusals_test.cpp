// What a drop may hold besides PostScript files, and what is refused before the first
// Ghostscript starts: a PDF (whatever it is called), a missing file, a folder, a PDF
// that is another dropped file, a PDF name too long to make. With several files the
// refusals come together in one box and the other files convert.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "run/run_test_support.h"

namespace orvane {
namespace {

std::string line(const char* text, const std::string& path) { return std::string(text) + " " + path; }
std::string alone(const char* text, const std::string& path) { return std::string(text) + "\n" + path; }

std::vector<std::string> inputsConverted(const FakePlatform& platform) {
    std::vector<std::string> inputs;
    for (const FakeCall& run : platform.callsOf("runProgram")) inputs.push_back(run.arguments.back());
    return inputs;
}

std::vector<std::string> boxes(const FakePlatform& platform) {
    std::vector<std::string> texts;
    for (const FakeCall& box : platform.callsOf("messageBox")) texts.push_back(box.arguments[1]);
    return texts;
}

// A Linux drop: each word an argument as the system passed it.
struct DropCase {
    const char* label;
    std::vector<std::string> words;
    std::map<std::string, std::string> files;  // path -> bytes; folders below
    std::vector<std::string> folders;
    std::map<std::string, std::string> links;
    std::vector<std::string> converted;
    std::vector<std::string> said;
    friend std::ostream& operator<<(std::ostream& out, const DropCase& row) { return out << row.label; }
};

class WhatADropHolds : public testing::TestWithParam<DropCase> {};

TEST_P(WhatADropHolds, IsRefusedBeforeGhostscriptAndTheRestConverts) {
    const DropCase& c = GetParam();
    FakePlatform platform(PathStyle::Posix);
    platform.files[platform.settingsFilePath()] = {{"PDFOUT", "Path", "Default"}};
    platform.argumentWords = c.words;
    for (const std::string& word : c.words) platform.arguments += (platform.arguments.empty() ? "" : " ") + word;
    for (const auto& [path, bytes] : c.files) platform.addFile(path, bytes);
    for (const std::string& folder : c.folders) platform.addFolder(folder);
    platform.diskLinks = c.links;
    const auto before = platform.diskFiles;
    const MainResult result = runMain(platform);

    EXPECT_EQ(inputsConverted(platform), c.converted);
    EXPECT_EQ(boxes(platform), c.said);
    // Every refusal is told before the first Ghostscript starts.
    const std::vector<std::string> steps = trace(platform);
    if (!c.said.empty() && !c.converted.empty()) {
        EXPECT_EQ(steps.front(), "msg " + c.said.front());
    }
    // No file that was there changed, but for the PDFs the converted files made.
    for (const auto& [path, bytes] : before) {
        if (!path.ends_with(".pdf") || c.converted.empty()) {
            EXPECT_EQ(platform.diskFiles[path], bytes) << path;
        }
    }
    EXPECT_NE(result.exitStatus, 0);
}

const std::string kPdfBytes = "%PDF-1.7\n1 0 obj\n";

INSTANTIATE_TEST_SUITE_P(
    Table, WhatADropHolds,
    testing::Values(
        // Ghostscript would read it and write "invoice.pdf", an unrelated file.
        DropCase{"pdfWithAnotherName",
                 {"/w/invoice.final.pdf"},
                 {{"/w/invoice.final.pdf", kPdfBytes}, {"/w/invoice.pdf", "unrelated"}},
                 {},
                 {},
                 {},
                 {alone(message::kPdfNotConvertible, "/w/invoice.final.pdf")}},
        DropCase{"pdfItsOwnOutput",
                 {"/w/invoice.pdf"},
                 {{"/w/invoice.pdf", kPdfBytes}},
                 {},
                 {},
                 {},
                 {alone(message::kPdfNotConvertible, "/w/invoice.pdf")}},
        DropCase{"pdfAmongPostScript",
                 {"/w/a.ps", "/w/b.pdf.ps"},
                 {{"/w/a.ps", "%!PS\n"}, {"/w/b.pdf.ps", kPdfBytes}},
                 {},
                 {},
                 {"/w/a.ps"},
                 {line(message::kPdfNotConvertible, "/w/b.pdf.ps")}},
        // Absolute paths, as a launcher's %F passes them: the joined text is no file.
        DropCase{"missingFileAndFolder",
                 {"/w/a.ps", "/w/gone.ps", "/w/sub"},
                 {{"/w/a.ps", "%!PS\n"}},
                 {"/w/sub"},
                 {},
                 {"/w/a.ps"},
                 {line(message::kInputMissing, "/w/gone.ps") + "\n" + line(message::kFolderNotConvertible, "/w/sub")}},
        DropCase{"folderWithItsSeparator",
                 {"/w/sub/", "/w/a.ps"},
                 {{"/w/a.ps", "%!PS\n"}},
                 {"/w/sub"},
                 {},
                 {"/w/a.ps"},
                 {line(message::kFolderNotConvertible, "/w/sub/")}},
        DropCase{"folderAlone", {"/w/sub"}, {}, {"/w/sub"}, {}, {}, {alone(message::kFolderNotConvertible, "/w/sub")}},
        // a.pdf is another name of b.ps: converting a.ps would write over b.ps.
        DropCase{"pdfIsAnotherDroppedFile",
                 {"/w/a.ps", "/w/b.ps"},
                 {{"/w/a.ps", "%!PS a\n"}, {"/w/b.ps", "%!PS b\n"}},
                 {},
                 {{"/w/a.pdf", "/w/b.ps"}},
                 {"/w/b.ps"},
                 {line(message::kPdfIsAnotherDroppedFile, "/w/a.ps")}},
        DropCase{"pdfIsAnotherDroppedFileNamedFirst",
                 {"/w/b.ps", "/w/a.ps"},
                 {{"/w/a.ps", "%!PS a\n"}, {"/w/b.ps", "%!PS b\n"}},
                 {},
                 {{"/w/a.pdf", "/w/b.ps"}},
                 {"/w/b.ps"},
                 {line(message::kPdfIsAnotherDroppedFile, "/w/a.ps")}},
        // 252 bytes of name: the PDF's name would be 256, one more than a folder takes.
        DropCase{"pdfNameTooLong",
                 {"/w/" + std::string(252, 'x') + ".ps"},
                 {{"/w/" + std::string(252, 'x') + ".ps", "%!PS\n"}},
                 {},
                 {},
                 {},
                 {alone(message::kPdfNameTooLong, "/w/" + std::string(252, 'x') + ".pdf")}}),
    [](const auto& row) { return std::string(row.param.label); });

// A file alone is looked at before Select mode asks for a folder; the checks after the
// folder is known do not read its start a second time.
TEST(WhatADropHolds, AFileAloneIsReadOnceToLearnItIsNoPdf) {
    FakePlatform platform = dropped(R"(C:\Work\a.ps)", "Select");
    platform.folderAnswer = FakePlatform::FolderAnswer::Choose;
    platform.chosenFolder = R"(D:\PDF)";
    platform.addFolder(R"(D:\PDF)");
    EXPECT_EQ(runMain(platform).exitStatus, 0);
    // Its start, for the PDF check, and its ends, for an EPS figure's box.
    const auto reads = platform.callsOf("readFileEnds");
    EXPECT_EQ(std::count_if(reads.begin(), reads.end(),
                            [](const FakeCall& read) { return read.arguments[0] == R"(C:\Work\a.ps)"; }),
              2);
}

TEST(WhatADropHolds, APdfNameAtTheLimitConverts) {
    FakePlatform platform(PathStyle::Posix);
    const std::string file = "/w/" + std::string(251, 'x') + ".ps";
    platform.arguments = file;
    platform.addFile(file);
    EXPECT_EQ(runMain(platform).exitStatus, 0);
}

TEST(WhatADropHolds, OnWindowsTheNameIsCountedInUtf16Units) {
    // 252 characters of three UTF-8 bytes each: 756 bytes, but 256 units with ".pdf".
    std::string name;
    for (int i = 0; i < 252; ++i) name += "あ";
    FakePlatform platform = dropped(R"(C:\Work\)" + name + ".ps");
    runMain(platform);
    EXPECT_TRUE(platform.callsOf("runProgram").empty());
    EXPECT_EQ(boxes(platform), (std::vector<std::string>{alone(message::kPdfNameTooLong, R"(C:\Work\)" + name + ".pdf")}));
}

TEST(WhatADropHolds, OnWindowsTheJoinedTextIsOneFileOnlyWhenItIsThere) {
    // As Explorer passes absolute paths without blanks: no quotes.
    FakePlatform platform = dropped("", "Default");
    platform.arguments = R"(C:\Work\a.ps C:\Work\gone.ps C:\Work\sub\)";
    platform.addFile(R"(C:\Work\a.ps)");
    platform.addFolder(R"(C:\Work\sub)");
    runMain(platform);

    EXPECT_EQ(inputsConverted(platform), (std::vector<std::string>{R"(C:\Work\a.ps)"}));
    ASSERT_FALSE(boxes(platform).empty());
    EXPECT_EQ(boxes(platform).front(), line(message::kInputMissing, R"(C:\Work\gone.ps)") + "\n" +
                                           line(message::kFolderNotConvertible, R"(C:\Work\sub\)"));
}

TEST(RefusalsOfADrop, AreOneBoxOfFifteenLinesAtMostAndEveryLineToWhoeverLooksAfter) {
    FakePlatform platform(PathStyle::Posix);
    platform.argumentWords = {"/w/a.ps"};
    platform.addFile("/w/a.ps");
    for (int i = 1; i <= 20; ++i) platform.argumentWords.push_back("/w/gone" + std::to_string(i) + ".ps");
    platform.arguments = "several";
    runMain(platform);

    std::string expected;
    for (int i = 1; i <= 15; ++i) expected += line(message::kInputMissing, "/w/gone" + std::to_string(i) + ".ps") + "\n";
    expected += "ほか 5 件";
    EXPECT_EQ(trace(platform).front(), "msg " + expected);
    EXPECT_EQ(boxes(platform), (std::vector<std::string>{expected}));
    EXPECT_EQ(inputsConverted(platform), (std::vector<std::string>{"/w/a.ps"}));
    const auto reported = platform.callsOf("reportFailure");
    ASSERT_EQ(reported.size(), 20u);
    EXPECT_EQ(reported.back().arguments[0], line(message::kInputMissing, "/w/gone20.ps"));
}

TEST(RefusalsOfADrop, ABoxThatCannotBeShownEndsTheRun) {
    FakePlatform platform(PathStyle::Posix);
    platform.argumentWords = {"/w/a.ps", "/w/gone.ps"};
    platform.arguments = "two";
    platform.addFile("/w/a.ps");
    platform.fail("messageBox");
    EXPECT_NE(runMain(platform).exitStatus, 0);
    EXPECT_TRUE(platform.callsOf("runProgram").empty());
}

// Other names of one file (a hard link, a symbolic link) make their own PDFs and go to
// the trash each as dropped; only the same name, spelt otherwise, is one file.
struct NamesCase {
    const char* label;
    std::string second;
    std::map<std::string, std::string> links;
    std::vector<std::string> pdfs;
    friend std::ostream& operator<<(std::ostream& out, const NamesCase& row) { return out << row.label; }
};

class NamesOfOneFile : public testing::TestWithParam<NamesCase> {};

TEST_P(NamesOfOneFile, AreFilesOfTheirOwnUnlessTheNameIsTheSame) {
    const NamesCase& c = GetParam();
    FakePlatform platform(PathStyle::Posix);
    platform.files[platform.settingsFilePath()] = {{"Command", "PSKill", "Yes"}};
    platform.currentFolder = "/w";
    platform.argumentWords = {"/w/a.ps", c.second};
    platform.arguments = "/w/a.ps " + c.second;
    platform.addFile("/w/a.ps", "%!PS a\n");
    platform.diskLinks = c.links;
    const MainResult result = runMain(platform);

    std::vector<std::string> made;
    for (const std::string& pdf : c.pdfs)
        if (platform.diskFiles.count(pdf) > 0) made.push_back(pdf);
    EXPECT_EQ(made, c.pdfs);
    std::vector<std::string> recycled;
    for (const FakeCall& call : platform.callsOf("moveToRecycleBin")) recycled.push_back(call.arguments[1]);
    // The fake's other names are symbolic links: they go first, while they lead somewhere.
    std::vector<std::string> expectedRecycled{"/w/a.ps"};
    if (c.pdfs.size() > 1) expectedRecycled.insert(expectedRecycled.begin(), platform.absolutePath(c.second));
    EXPECT_EQ(recycled, expectedRecycled);
    EXPECT_TRUE(boxes(platform).empty());
    EXPECT_EQ(result.exitStatus, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NamesOfOneFile,
    testing::Values(NamesCase{"otherName", "/w/hard.ps", {{"/w/hard.ps", "/w/a.ps"}}, {"/w/a.pdf", "/w/hard.pdf"}},
                    NamesCase{"otherNameRelative", "l.ps", {{"/w/l.ps", "/w/a.ps"}}, {"/w/a.pdf", "/w/l.pdf"}},
                    NamesCase{"sameNameRelative", "a.ps", {}, {"/w/a.pdf"}},
                    NamesCase{"sameNameThroughALinkedFolder", "/v/a.ps", {{"/v", "/w"}}, {"/w/a.pdf"}}),
    [](const auto& row) { return std::string(row.param.label); });

}  // namespace
}  // namespace orvane
