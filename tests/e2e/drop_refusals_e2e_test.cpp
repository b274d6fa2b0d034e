// What a drop holds besides PostScript files, with the built program and the real
// Ghostscript: a PDF under another name, a PDF name that is another dropped file,
// missing files and folders among the dropped ones, a PDF name too long to make.
// Refused before Ghostscript, each told in the one box of the drop's refusals, while
// the other files convert; nothing that was there changes.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "run/modOrvane.h"

namespace {

using namespace e2e;
namespace message = orvane::message;

std::string refusal(const char* text, const fs::path& path) { return std::string(text) + " " + path.string(); }

// Without a display: every refusal on a line of its own as it is found, then the box.
std::string toldTogether(const std::vector<std::string>& refusals) {
    std::string err;
    std::string box;
    for (const std::string& line : refusals) {
        err += "orvane: " + line + "\n";
        box += (box.empty() ? "" : "\n") + line;
    }
    return err + printedMessage(box);
}

TEST_F(Orvane, APdfIsNeverConvertedWhateverItsName) {
    writePostScript(work() / "source.ps", "the invoice");
    ASSERT_EQ(orvane({(work() / "source.ps").string()}).status, 0);
    fs::rename(work() / "source.pdf", work() / "invoice.final.pdf");
    writeFile(work() / "invoice.pdf", "somebody's unrelated PDF");
    const std::string finalPdf = readFile(work() / "invoice.final.pdf");

    const Finished run = orvane({(work() / "invoice.final.pdf").string()});

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.err, printedMessage(std::string(message::kPdfNotConvertible) + "\n" +
                                      (work() / "invoice.final.pdf").string()));
    EXPECT_EQ(readFile(work() / "invoice.pdf"), "somebody's unrelated PDF");
    EXPECT_EQ(readFile(work() / "invoice.final.pdf"), finalPdf);
    EXPECT_EQ(namesIn(work()), (std::set<std::string>{"source.ps", "invoice.pdf", "invoice.final.pdf"}));
}

// a.pdf is another name of b.ps: converting a.ps would write a PDF into b.ps, and the
// recycle step would then throw the damaged b.ps away.
class OrvaneLinkedPdf : public Orvane, public testing::WithParamInterface<bool> {};

TEST_P(OrvaneLinkedPdf, ThatIsAnotherDroppedFileIsRefusedAndTheOtherFileConverts) {
    const bool hard = GetParam();
    settings("[Command]\nPSKill=Yes\n");
    writePostScript(work() / "a.ps", "file a");
    writePostScript(work() / "b.ps", "file b");
    if (hard)
        fs::create_hard_link(work() / "b.ps", work() / "a.pdf");
    else
        fs::create_symlink("b.ps", work() / "a.pdf");

    const Finished run = orvane({(work() / "a.ps").string(), (work() / "b.ps").string()});

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.err, toldTogether({refusal(message::kPdfIsAnotherDroppedFile, work() / "a.ps")}));
    EXPECT_NE(pdfText(work() / "b.pdf").find("file b"), std::string::npos);
    // b.ps went to the trash whole, as PostScript; a.ps stayed where it was.
    EXPECT_EQ(namesIn(trash() / "files"), std::set<std::string>{"b.ps"});
    EXPECT_EQ(readFile(trash() / "files" / "b.ps").rfind("%!PS", 0), 0u);
    EXPECT_TRUE(fs::exists(work() / "a.ps"));
}

INSTANTIATE_TEST_SUITE_P(Links, OrvaneLinkedPdf, testing::Bool(),
                         [](const auto& row) { return row.param ? "hardLink" : "symbolicLink"; });

TEST_F(Orvane, MissingFilesAndFoldersInADropAreToldEachWithItsPathAndTheOthersConvert) {
    writePostScript(work() / "a.ps", "file a");
    fs::create_directory(work() / "sub");
    // As a launcher's %F hands them over: absolute paths, one an argument.
    const Finished run = orvane({(work() / "a.ps").string(), (work() / "gone.ps").string(),
                                 (work() / "sub").string(), (work() / "sub").string() + "/"});

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.err, toldTogether({refusal(message::kInputMissing, work() / "gone.ps"),
                                     refusal(message::kFolderNotConvertible, work() / "sub"),
                                     refusal(message::kFolderNotConvertible, work().string() + "/sub/")}));
    EXPECT_NE(pdfText(work() / "a.pdf").find("file a"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(work() / "sub"));
}

TEST_F(Orvane, RefusalsBeyondFifteenAreCountedInTheBoxAndAllListedOnStandardError) {
    writePostScript(work() / "a.ps", "file a");
    std::vector<std::string> arguments{(work() / "a.ps").string()};
    std::vector<std::string> refusals;
    for (int i = 1; i <= 17; ++i) {
        arguments.push_back((work() / ("gone" + std::to_string(i) + ".ps")).string());
        refusals.push_back(refusal(message::kInputMissing, arguments.back()));
    }

    const Finished run = orvane(arguments);

    ASSERT_TRUE(run.exited) << run.err;
    std::string expected;
    for (const std::string& line : refusals) expected += "orvane: " + line + "\n";
    std::string box;
    for (std::size_t i = 0; i < 15; ++i) box += refusals[i] + "\n";
    expected += printedMessage(box + "ほか 2 件");
    EXPECT_EQ(run.err, expected);
    EXPECT_TRUE(fs::exists(work() / "a.pdf"));
}

TEST_F(Orvane, APdfNameLongerThanTheFileSystemTakesIsRefusedBeforeGhostscript) {
    const std::string name(252, 'x');  // 255 bytes with ".ps"; the PDF's name would be 256
    writePostScript(work() / (name + ".ps"), "long");

    const Finished run = orvane({(work() / (name + ".ps")).string()});

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.err, printedMessage(std::string(message::kPdfNameTooLong) + "\n" + (work() / name).string() + ".pdf"));
    EXPECT_EQ(namesIn(work()), std::set<std::string>{name + ".ps"});
}

}  // namespace
