// orvane.exe under Wine, with what Windows users drop: a file that is its own output
// reached through a folder spelt in other letter case, two files of one drop whose
// PDFs differ only in case, one file named twice in two spellings, a PDF under
// another name, a missing file and a folder among the files of a drop. The system
// decides what is the same file: the volume and file index, or the case-folded path.
#include <gtest/gtest.h>

#include <string>

#include "driver.h"
#include "e2e_support.h"
#include "run/modOrvane.h"

namespace {

using namespace driver;

// The box's text, each line whole or with its middle given up to "…" where the screen
// is too narrow for a long sandbox path.
using e2e::expectMessage;

TEST(DropSafety, APdfThatIsItsOwnInputIsRefusedWhateverTheCase) {
    Sandbox sandbox(L"own-pdf");
    const std::wstring folder = sandbox.makeFolder(L"Work");
    const std::wstring invoice = folder + L"\\Invoice.PDF";
    // PostScript under a PDF's name: a real PDF is refused as what it is (below).
    const std::string bytes = "%!PS\n% the invoice\nshowpage\n";
    ASSERT_TRUE(writeFile(invoice, bytes));
    // The fixed folder is the input's own, spelt in capitals.
    sandbox.writeSettings(sandbox.folder() + L"\\WORK", L"Yes", L"No", L"Yes", L"Yes");

    Program program = Program::start(sandbox, invoice);

    expectMessage(program, std::string(orvane::message::kSameFile) + "\n" + utf8(invoice));
    auto code = program.waitForExit();
    ASSERT_TRUE(code);
    EXPECT_NE(*code, 0u);
    EXPECT_EQ(readFile(invoice), bytes);
    EXPECT_TRUE(sandbox.ghostscriptCalls().empty());
    EXPECT_FALSE(inTrash(L"Invoice.PDF"));
}

TEST(DropSafety, TwoFilesWhosePdfsDifferOnlyInCaseConvertOnlyTheFirst) {
    Sandbox sandbox(L"one-pdf");
    const std::wstring out = sandbox.makeFolder(L"out");
    sandbox.writeSettings(out, L"No", L"No", L"No", L"No");
    const std::wstring first = sandbox.makePostScript(L"x\\Fig.ps", "first");
    const std::wstring second = sandbox.makePostScript(L"y\\fig.eps", "second");

    Program program = Program::start(sandbox, first + L" " + second);

    // A line in the box of the drop's refusals.
    expectMessage(program, std::string(orvane::message::kSamePdf) + " " + utf8(second));
    auto code = program.waitForExit();
    ASSERT_TRUE(code);
    EXPECT_NE(*code, 0u);
    ASSERT_EQ(sandbox.ghostscriptCalls().size(), 1u);
    EXPECT_NE(sandbox.ghostscriptCalls()[0].find(utf8(first)), std::string::npos);
}

// "Select all" in a folder drops its PDFs too: Ghostscript would read
// invoice.final.pdf and write invoice.pdf, an unrelated file.
TEST(DropSafety, APdfIsNeverConvertedWhateverItsName) {
    Sandbox sandbox(L"pdf-dropped");
    sandbox.writeSettings(L"Default", L"No", L"No", L"Yes", L"No");
    const std::wstring folder = sandbox.makeFolder(L"Work");
    const std::wstring finalPdf = folder + L"\\invoice.final.pdf";
    ASSERT_TRUE(writeFile(finalPdf, "%PDF-1.7\n% final\n%%EOF\n"));
    ASSERT_TRUE(writeFile(folder + L"\\invoice.pdf", "an unrelated PDF"));

    Program program = Program::start(sandbox, finalPdf);

    expectMessage(program, std::string(orvane::message::kPdfNotConvertible) + "\n" + utf8(finalPdf));
    auto code = program.waitForExit();
    ASSERT_TRUE(code);
    EXPECT_NE(*code, 0u);
    EXPECT_EQ(readFile(folder + L"\\invoice.pdf"), "an unrelated PDF");
    EXPECT_TRUE(sandbox.ghostscriptCalls().empty());
    EXPECT_FALSE(inTrash(L"invoice.final.pdf"));
}

// As Explorer passes a selection: absolute paths, no quotes where there is no blank.
// The joined text is no file, so each path is one, told with its own reason.
TEST(DropSafety, AMissingFileAndAFolderInADropAreToldAndTheOthersConvert) {
    Sandbox sandbox(L"with-folder");
    sandbox.writeSettings(L"Default", L"No", L"No", L"No", L"No");
    const std::wstring input = sandbox.makePostScript(L"w\\a.ps", "converted");
    const std::wstring gone = input.substr(0, input.size() - 4) + L"gone.ps";
    const std::wstring folder = sandbox.makeFolder(L"w\\sub");

    Program program = Program::start(sandbox, input + L" " + gone + L" " + folder);

    expectMessage(program, std::string(orvane::message::kInputMissing) + " " + utf8(gone) + "\n" +
                               orvane::message::kFolderNotConvertible + " " + utf8(folder));
    auto code = program.waitForExit();
    ASSERT_TRUE(code);
    EXPECT_NE(*code, 0u);
    ASSERT_EQ(sandbox.ghostscriptCalls().size(), 1u);
    EXPECT_NE(sandbox.ghostscriptCalls()[0].find(utf8(input)), std::string::npos);
}

TEST(DropSafety, OneFileInTwoSpellingsIsConvertedOnce) {
    Sandbox sandbox(L"twice");
    sandbox.writeSettings(L"Default", L"No", L"No", L"No", L"No");
    const std::wstring input = sandbox.makePostScript(L"plain\\a.ps", "once");
    std::wstring shouted = input.substr(0, input.size() - 4) + L"A.PS";

    Program program = Program::start(sandbox, input + L" " + shouted);

    auto code = program.waitForExit();
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0u);
    EXPECT_EQ(sandbox.ghostscriptCalls().size(), 1u);
}

}  // namespace
