// What stands at the PDF's path keeps its nature across a conversion by the real
// Ghostscript, as it would with Ghostscript alone: its permission bits, a symbolic
// link that stays a link, another hard link that sees the new PDF, a folder that
// cannot be written; and a PDF whose name is as long as a folder takes converts again
// and again.

#include <sys/stat.h>
#include <unistd.h>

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

// A PostScript file Ghostscript fails on after it has opened its output.
const char* const kBrokenPostScript = "%!PS\n72 72 moveto (one) show showpage\nundefinedoperatorxyz\n";

// The result of ::stat is not checked, and status starts value-initialised; stat follows symbolic
// links, so a link reports its target's mode.
struct stat statusOf(const fs::path& path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status;
}

// The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the file type, so
// a regular file with mode 0100600 yields 0600.
unsigned bitsOf(const fs::path& path) { return statusOf(path).st_mode & 07777; }

class PdfNature : public Orvane {
protected:
    void SetUp() override {
        Orvane::SetUp();
        // Created after the base SetUp so every test starts with an empty sibling folder; the
        // dangling-link test relies on that emptiness with is_empty.
        fs::create_directory(elsewhere());
    }

    fs::path elsewhere() const { return root_ / "elsewhere"; }

    // Converts the file and expects success.
    void convert(const fs::path& input) const {
        // An ASSERT inside this void helper returns only from the helper, and the calling test
        // goes on to its next checks.
        const Finished run = orvane({input.string()});
        ASSERT_TRUE(run.exited) << run.err;
        EXPECT_EQ(run.status, 0) << run.err;
    }

    // Converts a file Ghostscript fails on and expects the failure said.
    void convertBroken(const fs::path& input) const {
        writeFile(input, kBrokenPostScript);
        const Finished run = orvane({input.string()});
        ASSERT_TRUE(run.exited) << run.err;
        EXPECT_NE(run.status, 0);
        // The failure is recognised by the program's own conversion-failed message appearing in
        // stderr, not by the exit status alone.
        EXPECT_NE(run.err.find(orvane::message::kConversionFailed), std::string::npos) << run.err;
    }

    // A PDF of the given page text at the path, made by the program itself.
    void makePdf(const fs::path& input, const std::string& text) const {
        writePostScript(input, text);
        convert(input);
    }
};

TEST_F(PdfNature, APrivatePdfStaysPrivate) {
    makePdf(work() / "report.ps", "first");
    // The PDF is narrowed to 0600 before the next conversion, so keeping 0600 afterwards shows the
    // mode was carried over rather than recreated from defaults.
    fs::permissions(work() / "report.pdf", fs::perms::owner_read | fs::perms::owner_write);

    writePostScript(work() / "report.ps", "second");
    convert(work() / "report.ps");
    EXPECT_NE(pdfText(work() / "report.pdf").find("second"), std::string::npos);
    EXPECT_EQ(bitsOf(work() / "report.pdf"), 0600u);

    const std::string good = readFile(work() / "report.pdf");
    convertBroken(work() / "report.v2.ps");
    EXPECT_EQ(readFile(work() / "report.pdf"), good);
    EXPECT_EQ(bitsOf(work() / "report.pdf"), 0600u);
    // Exact set equality means any leftover temporary or set-aside file would show up as an extra
    // name.
    EXPECT_EQ(namesIn(work()), (std::set<std::string>{"report.ps", "report.v2.ps", "report.pdf"}));
}

TEST_F(PdfNature, ALinkedPdfStaysALinkAndItsTargetGetsTheNewPdf) {
    makePdf(elsewhere() / "real.ps", "old target");
    // The source is removed so that real.pdf is the only name left in elsewhere, which the final
    // check on that folder expects.
    fs::remove(elsewhere() / "real.ps");
    fs::permissions(elsewhere() / "real.pdf", fs::perms::owner_read | fs::perms::owner_write);
    // The link holds an absolute target, and read_symlink later compares against the same path to
    // show the link itself was never rewritten.
    fs::create_symlink(elsewhere() / "real.pdf", work() / "report.pdf");
    const std::string old = readFile(elsewhere() / "real.pdf");

    // A failed run through the link must leave both the link and its target's bytes as they were.
    convertBroken(work() / "report.ps");
    EXPECT_TRUE(fs::is_symlink(work() / "report.pdf"));
    EXPECT_EQ(readFile(elsewhere() / "real.pdf"), old);

    writePostScript(work() / "report.ps", "through the link");
    convert(work() / "report.ps");

    ASSERT_TRUE(fs::is_symlink(work() / "report.pdf"));
    EXPECT_EQ(fs::read_symlink(work() / "report.pdf"), elsewhere() / "real.pdf");
    EXPECT_NE(pdfText(elsewhere() / "real.pdf").find("through the link"), std::string::npos);
    EXPECT_EQ(bitsOf(elsewhere() / "real.pdf"), 0600u);
    EXPECT_EQ(namesIn(work()), (std::set<std::string>{"report.ps", "report.pdf"}));
    EXPECT_EQ(namesIn(elsewhere()), std::set<std::string>{"real.pdf"});
}

TEST_F(PdfNature, BothNamesOfAHardLinkedPdfSeeTheNewPdf) {
    makePdf(work() / "report.ps", "first");
    // The second name sits in another folder and contains a space, so both names must resolve to
    // the same inode after conversion.
    fs::create_hard_link(work() / "report.pdf", elsewhere() / "other name.pdf");

    writePostScript(work() / "report.ps", "seen by both");
    convert(work() / "report.ps");

    EXPECT_TRUE(fs::equivalent(work() / "report.pdf", elsewhere() / "other name.pdf"));
    // A count of exactly 2 shows no extra link to the inode was left behind by the rewrite.
    EXPECT_EQ(fs::hard_link_count(work() / "report.pdf"), 2u);
    EXPECT_NE(pdfText(elsewhere() / "other name.pdf").find("seen by both"), std::string::npos);

    const std::string good = readFile(work() / "report.pdf");
    convertBroken(work() / "report.v2.ps");
    EXPECT_TRUE(fs::equivalent(work() / "report.pdf", elsewhere() / "other name.pdf"));
    EXPECT_EQ(readFile(elsewhere() / "other name.pdf"), good);
    EXPECT_EQ(namesIn(work()), (std::set<std::string>{"report.ps", "report.v2.ps", "report.pdf"}));
}

TEST_F(PdfNature, ADanglingLinkAndAFailedRunLeaveTheLinkAndNoFileAtItsTarget) {
    // The link points at a file that does not exist; a failed run must not create gone.pdf, which
    // is_empty checks.
    fs::create_symlink(elsewhere() / "gone.pdf", work() / "report.pdf");

    convertBroken(work() / "report.ps");

    EXPECT_TRUE(fs::is_symlink(work() / "report.pdf"));
    EXPECT_EQ(fs::read_symlink(work() / "report.pdf"), elsewhere() / "gone.pdf");
    EXPECT_TRUE(fs::is_empty(elsewhere()));
}

// Root writes into any folder: the program then runs as nobody, who owns the files.
TEST_F(PdfNature, AWritablePdfInAFolderThatCannotBeWrittenIsRewritten) {
    const fs::path folder = work() / "read-only";
    fs::create_directory(folder);
    makePdf(folder / "report.ps", "first");
    writePostScript(folder / "report.ps", "second");
    writeFile(folder / "report.v2.ps", kBrokenPostScript);
    std::vector<std::string> start;
    if (::geteuid() == 0) {
        const std::string setpriv = searchPath("setpriv");
        if (setpriv.empty()) GTEST_SKIP() << "setpriv is needed to run as another user";
        // lchown changes the links themselves rather than their targets; root_ is chowned
        // separately because the recursive iterator does not yield its starting folder.
        for (const auto& entry : fs::recursive_directory_iterator(root_))
            ASSERT_EQ(::lchown(entry.path().c_str(), 65534, 65534), 0) << entry.path();
        ASSERT_EQ(::chown(root_.c_str(), 65534, 65534), 0);
        // setpriv drops to uid and gid 65534 with no supplementary groups, so the folder's missing
        // write bit really binds the program.
        start = {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"};
    }
    // Once the folder is read and execute only, no new name can be created in it, while report.pdf
    // itself stays writable by its owner.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    const auto run = [&](const std::string& file) {
        std::vector<std::string> argv = start;
        argv.push_back(program().string());
        argv.push_back((folder / file).string());
        return runProcess({argv, environment(false, standardPath()), work()});
    };

    const Finished converted = run("report.ps");
    EXPECT_EQ(converted.status, 0) << converted.err;
    EXPECT_NE(pdfText(folder / "report.pdf").find("second"), std::string::npos);
    const std::string good = readFile(folder / "report.pdf");

    const Finished failed = run("report.v2.ps");
    EXPECT_NE(failed.status, 0);
    EXPECT_NE(failed.err.find(orvane::message::kConversionFailed), std::string::npos) << failed.err;
    EXPECT_EQ(readFile(folder / "report.pdf"), good);

    // Write permission is given back only after both runs, so the folder is restored before the
    // remaining checks.
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{"report.ps", "report.v2.ps", "report.pdf"}));
    // The copy kept in the user's own folder meanwhile is gone again.
    const fs::path copies = root_ / "home" / ".cache" / "orvane";
    EXPECT_TRUE(!fs::exists(copies) || fs::is_empty(copies));
}

struct LongNameCase {
    const char* label;
    std::string stem;  // of the PostScript file and the PDF: the PDF's name is 255 bytes at most
    // gtest prints a parameter through this operator, so failures name the row by its label.
    friend std::ostream& operator<<(std::ostream& out, const LongNameCase& row) { return out << row.label; }
};

class LongPdfName : public PdfNature, public testing::WithParamInterface<LongNameCase> {};

TEST_P(LongPdfName, ConvertsAgainAndAgain) {
    const std::string& stem = GetParam().stem;
    // Three runs in a row make each later conversion replace an existing long-named PDF, and the
    // name check after each run catches any extra file.
    for (int run = 1; run <= 3; ++run) {
        writePostScript(work() / (stem + ".ps"), "run " + std::to_string(run));
        convert(work() / (stem + ".ps"));
        EXPECT_NE(pdfText(work() / (stem + ".pdf")).find("run " + std::to_string(run)), std::string::npos) << run;
        EXPECT_EQ(namesIn(work()), (std::set<std::string>{stem + ".ps", stem + ".pdf"})) << run;
    }
}

std::string repeated(const std::string& piece, std::size_t times) {
    std::string text;
    // Concatenates piece the given number of times; zero times gives an empty string.
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

// The ".pdf" suffix adds four bytes to each stem: 235+4=239, 239+4=243, 251+4=255; "報" takes 3
// bytes in UTF-8, so 83×3+2=251 and 251+4=255. The name generator uses each label, which gtest
// requires to be alphanumeric.
INSTANTIATE_TEST_SUITE_P(Names, LongPdfName,
                         testing::Values(LongNameCase{"bytes239", repeated("a", 235)},
                                         LongNameCase{"bytes243", repeated("b", 239)},
                                         LongNameCase{"bytes255", repeated("c", 251)},
                                         LongNameCase{"japanese255Bytes", repeated("報", 83) + "ab"}),
                         [](const auto& row) { return std::string(row.param.label); });

}  // namespace
