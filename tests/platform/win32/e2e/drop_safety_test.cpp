// orvane.exe under Wine, with what Windows users drop: a PDF that is its own output
// reached through a folder spelt in other letter case, two files of one drop whose
// PDFs differ only in case, and one file named twice in two spellings. The system
// decides what is the same file: the volume and file index, or the case-folded path.
#include <gtest/gtest.h>

#include <string>

#include "driver.h"
#include "run/modOrvane.h"

namespace {

using namespace driver;

void expectMessage(const Program& program, const std::string& text) {
    auto box = waitForMessageBox(program.id());
    ASSERT_TRUE(box) << "no message box came: expected " << text;
    EXPECT_EQ(box->text, text);
    pressOk(*box);
}

TEST(DropSafety, APdfThatIsItsOwnInputIsRefusedWhateverTheCase) {
    Sandbox sandbox(L"own-pdf");
    const std::wstring folder = sandbox.makeFolder(L"Work");
    const std::wstring invoice = folder + L"\\Invoice.PDF";
    const std::string bytes = "%PDF-1.4\n% the invoice\n%%EOF\n";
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

    expectMessage(program, std::string(orvane::message::kSamePdf) + "\n" + utf8(second));
    auto code = program.waitForExit();
    ASSERT_TRUE(code);
    EXPECT_NE(*code, 0u);
    ASSERT_EQ(sandbox.ghostscriptCalls().size(), 1u);
    EXPECT_NE(sandbox.ghostscriptCalls()[0].find(utf8(first)), std::string::npos);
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
