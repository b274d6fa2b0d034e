// The conversion run as a user meets it: files converted by the real Ghostscript,
// exactly the file named, what is said before Ghostscript starts, the previous PDF
// kept when a conversion fails, and several files in one run.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "run/modOrvane.h"

namespace {

using namespace e2e;

// --- Conversions

TEST_F(Orvane, ConvertsTheShippedSampleBesideIt) {
    fs::copy_file(fs::path(ORVANE_SOURCE_DIR) / "examples" / "sample.ps", work() / "sample.ps");

    const Finished run = orvane({(work() / "sample.ps").string()});

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find(kTitle), std::string::npos) << run.err;  // no message
    ASSERT_TRUE(fs::exists(work() / "sample.pdf"));
    EXPECT_NE(pdfText(work() / "sample.pdf").find("Orvane sample page"), std::string::npos);
    EXPECT_TRUE(fs::exists(work() / "sample.ps"));
}

TEST_F(Orvane, WritesIntoTheFixedFolder) {
    fs::create_directory(root_ / "PDF 出力");
    settings("[PDFOUT]\r\nPath=" + (root_ / "PDF 出力").string() + "\r\n");
    writePostScript(work() / "report.ps", "fixed folder page");

    const Finished run = orvane({(work() / "report.ps").string()});

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(fs::exists(work() / "report.pdf"));
    ASSERT_TRUE(fs::exists(root_ / "PDF 出力" / "report.pdf"));
    EXPECT_NE(pdfText(root_ / "PDF 出力" / "report.pdf").find("fixed folder page"), std::string::npos);
}

TEST_F(Orvane, TakesARelativeNameFromTheCurrentFolder) {
    writePostScript(work() / "relative name.ps", "relative page");

    const Finished run = orvane({"relative name.ps"});

    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(fs::exists(work() / "relative name.pdf"));
    EXPECT_NE(pdfText(work() / "relative name.pdf").find("relative page"), std::string::npos);
}

// Setting.ini beside the program makes a portable folder; without one, the settings
// are the user's, in $XDG_CONFIG_HOME/orvane/.
TEST_F(Orvane, ReadsTheUsersSettingsUnlessSettingsLieBesideTheProgram) {
    fs::create_directories(root_ / "home" / ".config" / "orvane");
    fs::create_directory(root_ / "user pdf");
    writeFile(root_ / "home" / ".config" / "orvane" / "Setting.ini", "[PDFOUT]\nPath=" + (root_ / "user pdf").string() + "\n");
    writePostScript(work() / "report.ps", "user settings");

    Finished run = orvane({(work() / "report.ps").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(root_ / "user pdf" / "report.pdf"));
    EXPECT_FALSE(fs::exists(work() / "report.pdf"));

    settings("[PDFOUT]\nPath=Default\n");
    run = orvane({(work() / "report.ps").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(work() / "report.pdf"));
}

// --- The command line's two questions

TEST_F(Orvane, AnswersVersionAndHelpWithStatusZero) {
    Finished run = orvane({"--version"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "PDF作成Orvane 1.5.6\n");
    EXPECT_EQ(run.err, "");

    run = orvane({"--help"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    for (const std::string& part :
         {std::string("Usage: orvane [--merge] [FILE.ps ...]\n"), std::string("使い方: orvane [--merge] [ファイル.ps ...]\n"),
          std::string("  --merge    join the files into one PDF, a bookmark for each\n"),
          std::string("  --merge    ファイルを1つのPDFにまとめます（ファイルごとにしおり）\n"),
          (root_ / "home" / ".config" / "orvane" / "Setting.ini").string()})
        EXPECT_NE(run.out.find(part), std::string::npos) << part << " not in:\n" << run.out;
}

// An answer that cannot be written (a full disk, a closed pipe) is a failure, said on
// standard error, as any command-line tool says it.
TEST_F(Orvane, AnswerThatCannotBeWrittenIsAFailure) {
    for (const char* option : {"--version", "--help"}) {
        // The shell only sends the output to /dev/full; the program comes as "$0".
        const Finished run = runProcess({{"sh", "-c", "exec \"$0\" \"$1\" >/dev/full", program().string(), option},
                                         environment(false, standardPath()),
                                         work()});
        ASSERT_TRUE(run.exited) << option;
        EXPECT_NE(run.status, 0) << option;
        EXPECT_TRUE(run.err.starts_with("orvane: ")) << option << ": " << run.err;
    }
}

// A file of that name in the current folder is a file to convert, as before.
TEST_F(Orvane, ConvertsAFileNamedLikeAnOption) {
    writePostScript(work() / "--help", "a file called --help");
    writePostScript(work() / "--help.ps", "a file called --help");

    const Finished run = orvane({"--help"});

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find("Usage"), std::string::npos) << run.out;
    ASSERT_TRUE(fs::exists(work() / "--help.pdf"));
}

struct NameCase {
    const char* label;
    const char* file;  // in the work folder
    const char* pdf;
    friend std::ostream& operator<<(std::ostream& out, const NameCase& row) { return out << row.label; }
};

class OrvaneNames : public Orvane, public testing::WithParamInterface<NameCase> {};

TEST_P(OrvaneNames, ConvertsExactlyTheFileNamed) {
    const NameCase& c = GetParam();
    writePostScript(work() / c.file, std::string("page of ") + c.label);
    // A decoy beside it: a shell splitting or expanding the name would find this one.
    writePostScript(work() / "decoy.ps", "decoy page");

    const Finished run = orvane({(work() / c.file).string()});

    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(fs::exists(work() / c.pdf)) << run.err;
    EXPECT_NE(pdfText(work() / c.pdf).find(std::string("page of ") + c.label), std::string::npos);
    EXPECT_FALSE(fs::exists(work() / "decoy.pdf"));
    expectNothingRanThroughAShell();
}

INSTANTIATE_TEST_SUITE_P(
    Names, OrvaneNames,
    testing::Values(NameCase{"japanese", "日本語のファイル.ps", "日本語のファイル.pdf"},
                    NameCase{"blanks", "a  b c.ps", "a  b c.pdf"},
                    NameCase{"doubleQuotes", "say \"hi\".ps", "say \"hi\".pdf"},
                    NameCase{"singleQuote", "it's.ps", "it's.pdf"},
                    NameCase{"dollar", "$HOME $(touch pwned-dollar).ps", "$HOME $(touch pwned-dollar).pdf"},
                    NameCase{"backquotes", "`touch pwned-backquote`.ps", "`touch pwned-backquote`.pdf"},
                    NameCase{"semicolon", "x; touch pwned-semicolon.ps", "x; touch pwned-semicolon.pdf"},
                    NameCase{"percent", "100%d.ps", "100%d.pdf"},
                    NameCase{"glob", "decoy*.ps", "decoy*.pdf"}),
    [](const auto& row) { return std::string(row.param.label); });

// --- Failures

TEST_F(Orvane, WithoutGhostscriptTellsSoAndDoesNothingElse) {
    settings("[Command]\nCopy=Yes\nOpen=Yes\nPDFOpen=Yes\nPSKill=Yes\n");
    writePostScript(work() / "report.ps", "never converted");
    fs::create_directory(root_ / "nothing");  // the only folder on PATH: no gs in it

    const Finished run = orvaneWithPath({(work() / "report.ps").string()}, (root_ / "nothing").string(), false);

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_NE(run.status, 0);
    // Why, for the terminal user, then the run's own message.
    EXPECT_EQ(run.err, "orvane: cannot start gs: No such file or directory\n" +
                           printedMessage(orvane::message::kGhostscriptRouteGs));
    EXPECT_TRUE(fs::exists(work() / "report.ps"));
    EXPECT_FALSE(fs::exists(work() / "report.pdf"));
    EXPECT_TRUE(trashIsEmpty());
}

// Ghostscript is there, but the system will not start it (a gs that may not be run,
// the only one on PATH): the route's text, and beneath it what really kept it from
// starting.
TEST_F(Orvane, AGhostscriptThatCannotBeStartedSaysWhy) {
    writePostScript(work() / "report.ps", "never converted");
    const fs::path gs = tool("gs", kQuickGhostscript);
    fs::permissions(gs, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::others_read);

    const Finished run = orvaneWithPath({(work() / "report.ps").string()}, gs.parent_path().string(), false);

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("orvane: cannot start gs: Permission denied\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(printedMessage(std::string(orvane::message::kGhostscriptRouteGs) +
                                          "\n（Ghostscript を起動できません: Permission denied）")),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(work() / "report.pdf"));
}

struct FailingCase {
    const char* label;
    bool inputExists;
    bool missingOutputFolder;
    bool folderAtPdf;  // a folder stands where the PDF would go
    const char* message;
    friend std::ostream& operator<<(std::ostream& out, const FailingCase& row) { return out << row.label; }
};

class OrvaneFailingGhostscript : public Orvane, public testing::WithParamInterface<FailingCase> {};

TEST_P(OrvaneFailingGhostscript, KeepsTheSourceAndEndsWithAFailure) {
    const FailingCase& c = GetParam();
    std::string ini = "[Command]\nPSKill=Yes\n";
    const fs::path output = c.missingOutputFolder ? root_ / "no" / "such folder" : work();
    if (c.missingOutputFolder) ini += "[PDFOUT]\nPath=" + output.string() + "\n";
    settings(ini);
    if (c.inputExists) writePostScript(work() / "report.ps", "not converted");
    if (c.folderAtPdf) fs::create_directory(work() / "report.pdf");
    // Records whether Ghostscript was started at all.
    const std::string realGs = searchPath("gs");
    ASSERT_FALSE(realGs.empty());
    tool("gs", "#!/bin/sh\ntouch '" + (root_ / "gs-started").string() + "'\nexec '" + realGs + "' \"$@\"\n");

    const Finished run = orvane({(work() / "report.ps").string()});

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_NE(run.status, 0);
    // The message and, on its second line, the path it is about.
    const std::string path = c.folderAtPdf ? (work() / "report.pdf").string()
                             : c.missingOutputFolder ? output.string() + "/"
                                                     : (work() / "report.ps").string();
    EXPECT_EQ(run.err, printedMessage(std::string(c.message) + "\n" + path)) << run.err;
    EXPECT_FALSE(fs::exists(root_ / "gs-started"));  // Ghostscript never started
    EXPECT_EQ(fs::exists(work() / "report.ps"), c.inputExists);
    EXPECT_TRUE(trashIsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Causes, OrvaneFailingGhostscript,
    testing::Values(FailingCase{"missingInput", false, false, false, orvane::message::kInputMissing},
                    FailingCase{"missingOutputFolder", true, true, false, orvane::message::kOutputFolderMissing},
                    FailingCase{"folderWhereThePdfGoes", true, false, true, orvane::message::kPdfNotWritable}),
    [](const auto& row) { return std::string(row.param.label); });

// The PDF takes the name up to the first dot: report.ps and report.v2.ps both make
// report.pdf. A second version that Ghostscript cannot convert must not cost the PDF
// of the first.
TEST_F(Orvane, AFailedConversionKeepsThePreviousPdf) {
    writePostScript(work() / "report.ps", "first version");
    const Finished first = orvane({(work() / "report.ps").string()});
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string good = readFile(work() / "report.pdf");
    ASSERT_NE(pdfText(work() / "report.pdf").find("first version"), std::string::npos);
    writeFile(work() / "report.v2.ps", "%!PS\n72 72 moveto (one) show showpage\nundefinedoperatorxyz\n");

    const Finished second = orvane({(work() / "report.v2.ps").string()});

    ASSERT_TRUE(second.exited) << second.err;
    EXPECT_NE(second.status, 0);
    EXPECT_NE(second.err.find(kTitle + ": " + orvane::message::kConversionFailed), std::string::npos) << second.err;
    EXPECT_EQ(readFile(work() / "report.pdf"), good);  // the same bytes
    EXPECT_EQ(namesIn(work()), (std::set<std::string>{"report.ps", "report.v2.ps", "report.pdf"}));  // nothing hidden beside
}

TEST_F(Orvane, AFailedConversionLeavesNoPartialPdf) {
    writeFile(work() / "broken.ps", "%!PS\nundefinedoperatorxyz\n");

    const Finished run = orvane({(work() / "broken.ps").string()});

    EXPECT_NE(run.status, 0);
    EXPECT_EQ(namesIn(work()), std::set<std::string>{"broken.ps"});
}

// --- Several files at once, as a file manager passes them (%F): one argument each.

TEST_F(Orvane, ConvertsEachOfSeveralFilesAndRecyclesThem) {
    settings("[Command]\nPSKill=Yes\n");
    const std::vector<std::string> names{"a b.ps", "日本語 の.ps", "c.ps"};
    std::vector<std::string> arguments;
    for (std::size_t i = 0; i < names.size(); ++i) {
        writePostScript(work() / names[i], "page " + std::to_string(i));
        arguments.push_back((work() / names[i]).string());
    }
    arguments[2] = "c.ps";  // relative to the current folder

    const Finished run = orvane(arguments);

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        const std::string stem = name.substr(0, name.find('.'));
        EXPECT_NE(pdfText(work() / (stem + ".pdf")).find("page " + std::to_string(i)), std::string::npos) << name;
        EXPECT_FALSE(fs::exists(work() / name)) << name;
        EXPECT_TRUE(fs::exists(trash() / "files" / name)) << name;
    }
}

TEST_F(Orvane, ABatchWhoseSecondFileFailsConvertsTheOthersAndSaysWhichFailed) {
    settings("[Command]\nPSKill=Yes\n");
    writePostScript(work() / "one.ps", "one");
    writeFile(work() / "two.ps", "%!PS\nundefinedoperatorxyz\n");
    writePostScript(work() / "three.ps", "three");

    const Finished run = orvane({(work() / "one.ps").string(), (work() / "two.ps").string(),
                                 (work() / "three.ps").string()});

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("（Ghostscript の終了コード 1）\n" + (work() / "two.ps").string() + "\n"), std::string::npos)
        << run.err;
    EXPECT_TRUE(fs::exists(work() / "one.pdf"));
    EXPECT_TRUE(fs::exists(work() / "three.pdf"));
    EXPECT_FALSE(fs::exists(work() / "two.pdf"));
    EXPECT_TRUE(fs::exists(work() / "two.ps"));  // kept: it was not converted
    EXPECT_TRUE(fs::exists(trash() / "files" / "one.ps"));
    EXPECT_TRUE(fs::exists(trash() / "files" / "three.ps"));
}

// Absolute paths, as a launcher passes them: the joined text names no file, so each
// name is one; the missing one is said with its own path and the other converts.
TEST_F(Orvane, SeveralNamesOfWhichOneIsMissingAreEachAFile) {
    writePostScript(work() / "one.ps", "one");

    const Finished run = orvane({(work() / "one.ps").string(), (work() / "gone.ps").string()});

    EXPECT_NE(run.status, 0);
    const std::string line = std::string(orvane::message::kInputMissing) + " " + (work() / "gone.ps").string();
    EXPECT_EQ(run.err, "orvane: " + line + "\n" + printedMessage(line));
    EXPECT_TRUE(fs::exists(work() / "one.pdf"));
}

}  // namespace
