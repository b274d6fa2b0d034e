// The kind of PDF in orvane.exe under Wine: the line Ghostscript (the double, which runs
// the real Ghostscript) receives for each kind, a PDF/A's naming the definition file
// and the sRGB profile that ship beside orvane.exe; and the PDF/A line the clipboard
// got, pasted into cmd as it is, makes the PDF again.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "driver.h"
#include "e2e_support.h"

namespace {

using namespace driver;
using namespace e2e;

// ASCII only, so the settings file's code page does not matter.
void writeKind(const Sandbox& sandbox, const std::string& kind, const std::string& copy) {
    const std::string text = "[PDFOUT]\r\nPath=Default\r\nKind=" + kind + "\r\n[Command]\r\nCopy=" + copy + "\r\n";
    ASSERT_TRUE(testsupport::writeFile(sandbox.settingsFile(), text));
}

// The line of a kind: today's line with the kind's words after -dBATCH and, for a
// PDF/A, its definition file after the output file.
std::string lineOfKind(const std::string& today, const std::string& words, const std::string& definition) {
    std::string line = today;
    const std::string batch = " -dBATCH ";
    if (!words.empty()) line.insert(line.find(batch) + batch.size(), words + " ");
    if (!definition.empty()) line.insert(line.find(" -c 300000 "), " " + definition);
    return line;
}

// A PDF/A's words and definition file: the profile and the definition beside the
// sandbox's orvane.exe.
std::string pdfAWords(const Sandbox& sandbox) {
    const std::string profile = utf8(sandbox.folder() + L"\\sRGB.icc");
    return "-dPDFA=2 -dPDFACompatibilityPolicy=1 -sColorConversionStrategy=RGB --permit-file-read=\"" + profile +
           "\" -sOrvaneSRGBProfile=\"" + profile + "\"";
}

std::string pdfADefinition(const Sandbox& sandbox) {
    return quotedUtf8(sandbox.folder() + L"\\pdfa-output-intent.ps");
}

struct KindCase {
    const char* label;
    const char* iniValue;
    const char* words;  // "" for the default kind; a PDF/A's are made from the sandbox's folder
};

class KindOnWindows : public testing::TestWithParam<KindCase> {};

TEST_P(KindOnWindows, GhostscriptReceivesTheKindsWords) {
    const KindCase& kind = GetParam();
    Sandbox sandbox(std::wstring(L"kind-") + testsupport::wide(kind.label));
    writeKind(sandbox, kind.iniValue, "No");
    const std::wstring input = sandbox.makePostScript(L"docs\\report.ps");
    const std::wstring pdf = folderOf(input) + L"report.pdf";

    Program program = Program::start(sandbox, dropped(input));

    expectNoMoreWindowsAndExit(program, true);
    EXPECT_TRUE(isPdf(pdf));
    const bool pdfA = std::string(kind.iniValue) == "PDFA";
    const std::string words = pdfA ? pdfAWords(sandbox) : kind.words;
    const std::string definition = pdfA ? pdfADefinition(sandbox) : "";
    EXPECT_EQ(sandbox.ghostscriptCalls(),
              std::vector<std::string>{lineOfKind(expectedCommand(folderOf(input), input), words, definition)});
}

INSTANTIATE_TEST_SUITE_P(Kinds, KindOnWindows,
                         testing::Values(KindCase{"default", "Default", ""},
                                         KindCase{"screen", "Screen", "-dPDFSETTINGS=/screen"},
                                         KindCase{"ebook", "Ebook", "-dPDFSETTINGS=/ebook"},
                                         KindCase{"printer", "Printer", "-dPDFSETTINGS=/printer"},
                                         KindCase{"prepress", "Prepress", "-dPDFSETTINGS=/prepress"},
                                         KindCase{"pdfA", "PDFA", ""}),
                         [](const auto& row) { return std::string(row.param.label); });

TEST(PdfAOnWindows, TheCopiedLineRunsInCmdAsPasted) {
    Sandbox sandbox(L"kind-pasted");
    writeKind(sandbox, "PDFA", "Yes");
    const std::wstring input = sandbox.makePostScript(L"My Files\\report.ps");
    const std::wstring pdf = folderOf(input) + L"report.pdf";

    Program program = Program::start(sandbox, dropped(input));

    auto box = waitForMessageBox(program.id());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, kClipboardDone);
    const std::optional<std::string> pasted = clipboardText();
    pressOk(*box);
    expectNoMoreWindowsAndExit(program, true);
    ASSERT_TRUE(pasted);
    EXPECT_EQ(*pasted, lineOfKind(pastedCommand(folderOf(input), input), pdfAWords(sandbox), pdfADefinition(sandbox)))
        << "the line that ran, Ghostscript named by its full path";

    ASSERT_TRUE(DeleteFileW(pdf.c_str()));
    const std::optional<DWORD> code = runInCmd(*pasted, sandbox.folder());
    ASSERT_TRUE(code) << "cmd did not run or did not end";
    EXPECT_EQ(*code, 0u);
    EXPECT_TRUE(isPdf(pdf));
}

}  // namespace
