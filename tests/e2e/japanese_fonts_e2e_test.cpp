// Japanese printers' resident fonts, named as their drivers' PostScript names them
// (a font with a CMap: Shift-JIS or UCS-2 bytes), converted by the real Ghostscript:
// the PDF reads back as the Japanese text, in CID fonts only. Where Ghostscript has
// no Japanese font to give and draws Courier instead, exiting 0 all the same, the
// program says so on standard error, naming the file and the font.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_harness.h"

namespace {

using namespace e2e;

// A line of Japanese text in a printer's font: the text, and the same text as the
// font's CMap takes it (hex).
struct PrinterFontLine {
    const char* font;
    const char* text;
    const char* bytes;
};

// Debian's Ghostscript maps the first and third to a Mincho font, the others to a
// Gothic one.
const PrinterFontLine kPrinterFonts[] = {
    {"Ryumin-Light-RKSJ-H", "明朝体の日本語", "96be92a991cc82cc93fa967b8cea"},                   // Shift-JIS
    {"GothicBBB-Medium-RKSJ-H", "ゴシック体の日本語", "835383568362834e91cc82cc93fa967b8cea"},   // Shift-JIS
    {"HeiseiMin-W3-UniJIS-UCS2-H", "平成明朝の日本語", "5e736210660e671d306e65e5672c8a9e"},      // UCS-2
    {"HeiseiKakuGo-W5-UniJIS-UCS2-H", "平成角ゴシックの日本語", "5e73621089d230b430b730c330af306e65e5672c8a9e"},
};

// One page, a line for each font, top to bottom.
std::string pageOf(const std::vector<PrinterFontLine>& fontLines) {
    std::string page = "%!PS\n";
    int y = 700;
    for (const PrinterFontLine& line : fontLines) {
        page += "/" + std::string(line.font) + " findfont 20 scalefont setfont\n";
        page += "72 " + std::to_string(y) + " moveto <" + line.bytes + "> show\n";
        y -= 40;
    }
    return page + "showpage\n";
}

struct PdfFont {
    std::string name;
    std::string type;
};

// The fonts pdffonts lists: a name column 36 wide, then the type, 17 wide.
std::vector<PdfFont> fontsOf(const fs::path& pdf) {
    const Finished listed = runProcess({{"pdffonts", pdf.string()}, {"PATH=/usr/bin:/bin"}, fs::current_path()});
    std::vector<PdfFont> fonts;
    const std::vector<std::string> rows = lines(listed.out);
    for (std::size_t i = 2; i < rows.size(); ++i) {
        const std::string& row = rows[i];
        if (row.size() < 37 + 17) continue;
        fonts.push_back({row.substr(0, row.find(' ')), row.substr(37, row.find("  ", 37) - 37)});
    }
    return fonts;
}

std::vector<std::string> nonEmptyLines(const std::string& text) {
    std::vector<std::string> kept;
    for (const std::string& line : lines(text))
        if (line.find_first_not_of(" \f") != std::string::npos) kept.push_back(line);
    return kept;
}

// The program's own lines on standard error ("orvane: ..."), not Ghostscript's.
std::vector<std::string> programLines(const std::string& err) {
    std::vector<std::string> own;
    for (const std::string& line : lines(err))
        if (line.rfind("orvane: ", 0) == 0) own.push_back(line);
    return own;
}

std::string notice(const fs::path& file, const std::string& font) {
    return "orvane: " + file.string() + ": 日本語のフォント " + font +
           " の代わりに Courier が使われました。PDFの日本語は文字化けしています"
           "（日本語のフォントを入れてください: fonts-ipafont-mincho, fonts-ipafont-gothic）";
}

TEST_F(Orvane, JapanesePrinterFontsComeOutAsJapaneseTextInCidFonts) {
    const fs::path input = work() / "printer.ps";
    writeFile(input, pageOf({std::begin(kPrinterFonts), std::end(kPrinterFonts)}));

    const Finished run = orvane({input.string()});
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 0) << run.err;

    std::vector<std::string> expected;
    for (const PrinterFontLine& line : kPrinterFonts) expected.push_back(line.text);
    EXPECT_EQ(nonEmptyLines(pdfText(work() / "printer.pdf")), expected)
        << "is fonts-ipafont-mincho installed? " << run.out;

    const std::vector<PdfFont> fonts = fontsOf(work() / "printer.pdf");
    EXPECT_FALSE(fonts.empty());
    for (const PdfFont& font : fonts) {
        EXPECT_EQ(font.type.rfind("CID ", 0), 0u) << font.name << " is " << font.type;
        EXPECT_EQ(font.name.find("Courier"), std::string::npos) << font.name;
        EXPECT_EQ(font.name.find("NimbusMono"), std::string::npos) << font.name;
    }
    EXPECT_EQ(programLines(run.err), std::vector<std::string>{}) << run.err;
}

// Files of a drop: a name and its page.
struct DroppedFile {
    const char* name;
    const char* page;
};

const char* const kLatinPage = "%!PS\n/Helvetica findfont 20 scalefont setfont\n72 700 moveto (Latin) show\nshowpage\n";

struct SubstitutionCase {
    const char* name;
    std::vector<DroppedFile> files;
    // What the program says on standard error, in order: each a file and a font.
    std::vector<std::pair<const char*, const char*>> notices;
};

std::ostream& operator<<(std::ostream& out, const SubstitutionCase& row) { return out << row.name; }

const SubstitutionCase kSubstitutions[] = {
    {"AJapaneseFontGhostscriptCannotMapIsSaid",
     {{"mincho.ps", "%!PS\n/NoSuchMincho-W3-RKSJ-H findfont 20 scalefont setfont\n"
                    "72 700 moveto <93fa967b> show\nshowpage\n"}},
     {{"mincho.ps", "NoSuchMincho-W3-RKSJ-H"}}},
    {"AVerticalOneIsSaidToo",
     {{"tate.ps", "%!PS\n/NoSuchGothic-W5-UniJIS-UCS2-V findfont 20 scalefont setfont\n"
                  "300 700 moveto <65e5672c> show\nshowpage\n"}},
     {{"tate.ps", "NoSuchGothic-W5-UniJIS-UCS2-V"}}},
    {"EachFontOnALineOfItsOwn",
     {{"two.ps", "%!PS\n/NoSuchMincho-W3-RKSJ-H findfont 20 scalefont setfont\n72 700 moveto <93fa> show\n"
                 "/NoSuchGothic-W5-H findfont 20 scalefont setfont\n72 600 moveto <467c> show\nshowpage\n"}},
     {{"two.ps", "NoSuchMincho-W3-RKSJ-H"}, {"two.ps", "NoSuchGothic-W5-H"}}},
    {"ALatinFontIsNotJapanese",
     {{"latin.ps", "%!PS\n/NoSuchFont findfont 20 scalefont setfont\n72 700 moveto (abc) show\nshowpage\n"}},
     {}},
    {"OnlyTheFileThatNeedsItIsNamed",
     {{"fine.ps", kLatinPage},
      {"broken.ps", "%!PS\n/NoSuchMincho-W3-RKSJ-H findfont 20 scalefont setfont\n"
                    "72 700 moveto <93fa967b> show\nshowpage\n"},
      {"plain.ps", kLatinPage}},
     {{"broken.ps", "NoSuchMincho-W3-RKSJ-H"}}},
};

class FontSubstitution : public Orvane, public testing::WithParamInterface<SubstitutionCase> {};

TEST_P(FontSubstitution, ALatinFontInPlaceOfAJapaneseOneIsSaidOnStandardError) {
    std::vector<std::string> arguments;
    for (const DroppedFile& file : GetParam().files) {
        writeFile(work() / file.name, file.page);
        arguments.push_back((work() / file.name).string());
    }

    const Finished run = orvane(arguments);
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 0) << run.err;

    std::vector<std::string> expected;
    for (const auto& [file, font] : GetParam().notices) expected.push_back(notice(work() / file, font));
    EXPECT_EQ(programLines(run.err), expected) << run.out << run.err;
}

INSTANTIATE_TEST_SUITE_P(Fonts, FontSubstitution, testing::ValuesIn(kSubstitutions),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
