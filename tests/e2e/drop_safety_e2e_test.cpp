// Whatever a user drops, nothing is destroyed: the built program with the real
// Ghostscript on files that are their own PDF, files of one drop that make one PDF,
// a file named twice, a disk that fills up under Ghostscript, names that are no
// UTF-8 and names that give no PDF name.

#include <sys/mount.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "run/modOrvane.h"

namespace {

using namespace e2e;
namespace message = orvane::message;

std::string told(const char* text, const fs::path& path) { return printedMessage(std::string(text) + "\n" + path.string()); }

// The refusal of one file among several: a line on stderr as it is found, then the
// box of the drop's refusals (printed, without a display).
std::string toldAmongSeveral(const char* text, const std::string& path) {
    const std::string line = std::string(text) + " " + path;
    return "orvane: " + line + "\n" + printedMessage(line);
}

// --- A PDF that is its own input

struct OwnPdfCase {
    const char* label;
    const char* dropped;      // in work(), beside invoice.pdf
    bool fixedFolderIsWork;  // Path= the folder that holds the input
    enum { None, Symlink, Hardlink } link;
    bool invoiceIsPostScript;  // "invoice.pdf" holds PostScript, not a PDF
    const char* said;
    friend std::ostream& operator<<(std::ostream& out, const OwnPdfCase& row) { return out << row.label; }
};

class OrvaneOwnPdf : public Orvane, public testing::WithParamInterface<OwnPdfCase> {};

TEST_P(OrvaneOwnPdf, IsRefusedAndLeftAsItWas) {
    const OwnPdfCase& c = GetParam();
    writePostScript(work() / "source.ps", "the invoice");
    ASSERT_EQ(orvane({(work() / "source.ps").string()}).status, 0);
    fs::rename(work() / (c.invoiceIsPostScript ? "source.ps" : "source.pdf"), work() / "invoice.pdf");
    settings(std::string("[PDFOUT]\nPath=") + (c.fixedFolderIsWork ? work().string() : "Default") +
             "\n[Command]\nPSKill=Yes\n");
    const std::string invoice = readFile(work() / "invoice.pdf");
    if (c.link == OwnPdfCase::Symlink) fs::create_symlink("invoice.pdf", work() / c.dropped);
    if (c.link == OwnPdfCase::Hardlink) fs::create_hard_link(work() / "invoice.pdf", work() / c.dropped);

    const Finished run = orvane({(work() / c.dropped).string()});

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.err, told(c.said, work() / c.dropped));
    EXPECT_EQ(readFile(work() / "invoice.pdf"), invoice);
    EXPECT_TRUE(trashIsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, OrvaneOwnPdf,
    // A PDF is refused as what it is, whatever its name; PostScript named .pdf is its
    // own output.
    testing::Values(
        OwnPdfCase{"droppedPdf", "invoice.pdf", false, OwnPdfCase::None, false, message::kPdfNotConvertible},
        OwnPdfCase{"fixedFolderHoldingIt", "invoice.pdf", true, OwnPdfCase::None, false, message::kPdfNotConvertible},
        OwnPdfCase{"symbolicLink", "invoice.ps", false, OwnPdfCase::Symlink, false, message::kPdfNotConvertible},
        OwnPdfCase{"hardLink", "invoice.eps", false, OwnPdfCase::Hardlink, false, message::kPdfNotConvertible},
        OwnPdfCase{"postScriptNamedPdf", "invoice.pdf", false, OwnPdfCase::None, true, message::kSameFile},
        OwnPdfCase{"linkToPostScriptNamedPdf", "invoice.ps", false, OwnPdfCase::Symlink, true, message::kSameFile},
        OwnPdfCase{"hardLinkToPostScriptNamedPdf", "invoice.eps", true, OwnPdfCase::Hardlink, true,
                   message::kSameFile}),
    [](const auto& row) { return std::string(row.param.label); });

// --- Files of one drop

TEST_F(Orvane, TwoFilesThatMakeOnePdfConvertOnlyTheFirst) {
    settings("[Command]\nPSKill=Yes\n");
    writePostScript(work() / "report.ps", "first");
    writePostScript(work() / "report.v2.ps", "second");

    const Finished run = orvane({(work() / "report.ps").string(), (work() / "report.v2.ps").string()});

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.err, toldAmongSeveral(message::kSamePdf, (work() / "report.v2.ps").string()));
    EXPECT_NE(pdfText(work() / "report.pdf").find("first"), std::string::npos);
    EXPECT_FALSE(fs::exists(work() / "report.ps"));  // recycled
    EXPECT_TRUE(fs::exists(work() / "report.v2.ps"));
    EXPECT_EQ(namesIn(trash() / "files"), std::set<std::string>{"report.ps"});
}

// The same name, spelt otherwise, is one file; another name of it (a symbolic or a
// hard link) is a file of its own, with its own PDF, and goes to the trash as dropped.
TEST_F(Orvane, AFileNamedAgainInOneDropIsConvertedAndRecycledOnceAndItsOtherNamesOnTheirOwn) {
    settings("[Command]\nPSKill=Yes\n");
    writePostScript(work() / "a.ps", "once");
    fs::create_directory(work() / "sub");
    fs::create_symlink("a.ps", work() / "link.ps");
    fs::create_hard_link(work() / "a.ps", work() / "hard.ps");

    const Finished run = orvane({"a.ps", (work() / "a.ps").string(), "./a.ps", "sub/../a.ps",
                                 (work() / "link.ps").string(), "hard.ps"});

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    for (const char* pdf : {"a.pdf", "link.pdf", "hard.pdf"})
        EXPECT_NE(pdfText(work() / pdf).find("once"), std::string::npos) << pdf;
    // Three names went: the file itself is in the trash once, under the first name.
    EXPECT_EQ(namesIn(work()), (std::set<std::string>{"sub", "a.pdf", "link.pdf", "hard.pdf"}));
    EXPECT_EQ(namesIn(trash() / "files"), (std::set<std::string>{"a.ps", "link.ps", "hard.ps"}));
}

TEST_F(Orvane, NamesThatAreNoUtf8AreRefusedBeforeGhostscriptCouldWriteAnotherFile) {
    const std::string bad = "bad\xff.ps";
    writePostScript(work() / bad, "bad name");
    writeFile(work() / "bad.pdf", "somebody else's PDF");
    writePostScript(work() / "good.ps", "good name");

    const Finished run = orvane({(work() / "good.ps").string(), (work() / bad).string()});

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.err, toldAmongSeveral(message::kNameUnusable, work().string() + "/bad\xEF\xBF\xBD.ps"));
    EXPECT_EQ(readFile(work() / "bad.pdf"), "somebody else's PDF");
    EXPECT_NE(pdfText(work() / "good.pdf").find("good name"), std::string::npos);
    EXPECT_EQ(namesIn(work()), (std::set<std::string>{bad, "bad.pdf", "good.ps", "good.pdf"}));
}

TEST_F(Orvane, AFixedFolderWhoseNameIsNoUtf8IsRefused) {
    const fs::path folder = root_ / "out\xfe";
    fs::create_directory(folder);
    settings("[PDFOUT]\nPath=" + folder.string() + "\n");
    writePostScript(work() / "a.ps", "a");

    const Finished run = orvane({(work() / "a.ps").string()});

    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.err, printedMessage(std::string(message::kNameUnusable) + "\n" + root_.string() + "/out\xEF\xBF\xBD/a.pdf"));
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_FALSE(fs::exists(root_ / "out"));
}

TEST_F(Orvane, AFileWithNoNameBeforeItsFirstDotIsRefusedAndTheOthersConvert) {
    writePostScript(work() / "a.ps", "a");
    writePostScript(work() / ".b.ps", "b");

    const Finished run = orvane({"a.ps", ".b.ps"});

    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.err, toldAmongSeveral(message::kNoPdfName, (work() / ".b.ps").string()));
    EXPECT_EQ(namesIn(work()), (std::set<std::string>{"a.ps", ".b.ps", "a.pdf"}));
}

// --- A disk that fills up: Ghostscript 10 still exits 0, with a PDF cut short.

class OrvaneOnASmallDisk : public Orvane {
protected:
    void TearDown() override {
        if (mounted_) ::umount2(disk().c_str(), MNT_DETACH);
        Orvane::TearDown();
    }
    fs::path disk() const { return root_ / "disk"; }

    // A tmpfs `bytes` large at disk(); false when this process may not mount one.
    bool mountDisk(std::uintmax_t bytes) {
        fs::create_directory(disk());
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
        mounted_ = ::mount("tmpfs", disk().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
        return mounted_;
    }

    bool mounted_ = false;
};

// Two hundred pages of numbers that do not compress away: some 230 KB of PDF.
const char* const kLongDocument =
    "%!PS\n/Helvetica findfont 10 scalefont setfont\n"
    "1 1 200 { pop 1 1 60 { 12 mul 40 exch moveto rand 20 string cvs show ( ) show rand 20 string cvs show } for "
    "showpage } for\n";

TEST_F(OrvaneOnASmallDisk, APdfCutShortIsAFailedConversionThatKeepsThePreviousPdf) {
    writeFile(work() / "long.ps", kLongDocument);
    ASSERT_EQ(orvane({(work() / "long.ps").string()}).status, 0);
    const std::uintmax_t whole = fs::file_size(work() / "long.pdf");
    // One page of the disk for the previous PDF, and less than the whole new one.
    if (!mountDisk((whole / 4096) * 4096)) GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    settings("[PDFOUT]\nPath=" + disk().string() + "\n[Command]\nPSKill=Yes\nPDFOpen=Yes\n");
    writeFile(disk() / "long.pdf", "%PDF-1.7 the previous PDF\n%%EOF\n");

    const Finished run = orvane({(work() / "long.ps").string()});

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find(printedMessage(std::string(message::kConversionFailed) + message::kPdfIncomplete)),
              std::string::npos)
        << run.err;
    EXPECT_EQ(readFile(disk() / "long.pdf"), "%PDF-1.7 the previous PDF\n%%EOF\n");
    EXPECT_EQ(namesIn(disk()), std::set<std::string>{"long.pdf"});
    EXPECT_TRUE(fs::exists(work() / "long.ps"));
    EXPECT_TRUE(trashIsEmpty());
}

}  // namespace
