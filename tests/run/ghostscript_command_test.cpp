/*
 * Pins down, character for character, the Ghostscript call that composeGhostscriptCall builds: the
 * program to start, the argument vector handed to it, and the one command line shown for it. Each
 * test passes a path style, a GhostscriptProgram, the output and input paths and, in some suites,
 * an EpsFigure and a PdfKindFiles, then compares the result with literal text. Parameterized
 * suites cover where an EPS box is stated, how the program is named, and every PDF kind on both
 * styles. Most rows also check that the command line with its quote character removed equals the
 * argument vector joined by spaces, so the shown line and the words actually run cannot drift
 * apart.
 */
#include "run/ghostscript_command.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// A full path plus a bare name: with a name present, the line and argv[0] use the name, while
// call.program keeps the full path to start from.
const GhostscriptProgram kOnSearchPath{R"(C:\gs\bin\gswin32c.exe)", "gswin32c.exe"};
// An empty path with the name "gs": the empty path passes straight through as an empty
// call.program.
const GhostscriptProgram kGs{"", "gs"};

TEST(GhostscriptCommand, WindowsCommandLineCharacterForCharacter) {
    // Windows quoting wraps only paths in double quotes, and on the output it opens after
    // "-sOutputFile=", so the matching argv word carries no quotes at all.
    const ProgramCall call =
        composeGhostscriptCall(PathStyle::Windows, kOnSearchPath, R"(C:\Work\report.pdf)", R"(C:\Work\report.ps)");
    EXPECT_EQ(call.program, R"(C:\gs\bin\gswin32c.exe)") << "started from where it was found";
    EXPECT_EQ(call.commandLine,
              R"(gswin32c.exe -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile="C:\Work\report.pdf" )"
              R"(-c 300000 setvmthreshold save pop -f "C:\Work\report.ps")");
    // The words after -c go in as separate arguments, one per word, and -f with the input file
    // always closes the vector.
    EXPECT_EQ(call.argv, (std::vector<std::string>{"gswin32c.exe", "-dSAFER", "-dNOPAUSE", "-dBATCH",
                                                   "-sDEVICE=pdfwrite", R"(-sOutputFile=C:\Work\report.pdf)", "-c",
                                                   "300000", "setvmthreshold", "save", "pop", "-f",
                                                   R"(C:\Work\report.ps)"}));
}

TEST(GhostscriptCommand, PosixCommandLineReadsBackAsTheArguments) {
    // One name holding a single quote, command substitution, backticks, a semicolon and double
    // quotes, so any gap in the POSIX quoting would show in the line.
    const std::string input = "/home/u/it's $(rm -rf ~) `x`; \"q\".ps";
    const ProgramCall call = composeGhostscriptCall(PathStyle::Posix, kGs, "/out/a b.pdf", input);
    EXPECT_EQ(call.program, "") << "left to the search path";
    EXPECT_EQ(call.argv.front(), "gs");
    EXPECT_EQ(call.argv.back(), input);  // the file itself, unquoted, as one argument
    // Each path sits in single quotes; an embedded single quote becomes '\'' (close, escaped
    // quote, reopen), so "it's" reads 'it'\''s ...', while $( ), backticks and ";" stay literal
    // inside the quotes, as does the space in "a b.pdf".
    EXPECT_EQ(call.commandLine,
              "gs -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile='/out/a b.pdf' "
              "-c 300000 setvmthreshold save pop -f '/home/u/it'\\''s $(rm -rf ~) `x`; \"q\".ps'");
}

TEST(GhostscriptCommand, PercentInTheOutputNameIsLiteral) {
    // Both styles, each with its own program constant, since the doubling must not depend on the
    // platform.
    for (PathStyle style : {PathStyle::Windows, PathStyle::Posix}) {
        const ProgramCall call =
            composeGhostscriptCall(style, style == PathStyle::Windows ? kOnSearchPath : kGs, "100%d.pdf", "100%d.ps");
        // Index 5 is the output word when no kind or EPS words are present: program, three -d
        // switches, -sDEVICE, then this; the percent is doubled because Ghostscript reads %d in an
        // output name as a page number.
        EXPECT_EQ(call.argv[5], "-sOutputFile=100%%d.pdf");
        EXPECT_EQ(call.argv.back(), "100%d.ps");  // only the output name is a pattern
    }
}

// The three lines a file can get, as the README spells them out: any PostScript file;
// an EPS figure whose header states its box; one whose box is in its trailer.
struct KindCase {
    const char* label;
    PathStyle style;
    // Default-constructed means a plain PostScript file; Header adds only -dEPSCrop, with the box
    // numbers nowhere on the line; Trailer adds -dQUIET, a page size and a translate.
    EpsFigure figure;
    // The exact expected line, quotes included.
    const char* commandLine;
};

// Rows are named by their label through the name generator at the end of the suite's
// instantiation.
class CommandKind : public testing::TestWithParam<KindCase> {};

TEST_P(CommandKind, CharacterForCharacter) {
    const KindCase& c = GetParam();
    // One flag picks program, paths and quote character together, so a row only has to give its
    // style.
    const bool windows = c.style == PathStyle::Windows;
    const ProgramCall call = composeGhostscriptCall(c.style, windows ? kOnSearchPath : kGs,
                                                    windows ? R"(C:\Work\fig.pdf)" : "/work/fig.pdf",
                                                    windows ? R"(C:\Work\fig.eps)" : "/work/fig.eps", c.figure);
    EXPECT_EQ(call.commandLine, c.commandLine);
    // Every word but the quoted paths is the argument itself: the line runs as it ran.
    std::string joined;
    for (const std::string& word : call.argv) joined += (joined.empty() ? "" : " ") + word;
    std::string stripped = c.commandLine;
    // Removing every quote character of the style leaves the line as the bare words; a path with
    // spaces still matches, because the join reproduces those spaces.
    std::erase(stripped, windows ? '"' : '\'');
    EXPECT_EQ(joined, stripped);
}

// Trailer example: box {251, 331, 371, 512} gives width 371 − 251 = 120 and height 512 − 331 =
// 181, and translate -251 -331 moves the lower-left corner to the origin; with {-0.5, 0, 96.25,
// 47.8}, width is 96.25 + 0.5 = 96.75, height 47.8, and the offsets negate to "0.5 0", zero
// printed as plain 0.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CommandKind,
    testing::Values(
        KindCase{"windowsPostScript", PathStyle::Windows, {},
                 R"(gswin32c.exe -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile="C:\Work\fig.pdf" )"
                 R"(-c 300000 setvmthreshold save pop -f "C:\Work\fig.eps")"},
        KindCase{"windowsBoxInHeader", PathStyle::Windows, {EpsBoxPlace::Header, {251, 331, 371, 512}},
                 R"(gswin32c.exe -dSAFER -dNOPAUSE -dBATCH -dEPSCrop -sDEVICE=pdfwrite )"
                 R"(-sOutputFile="C:\Work\fig.pdf" -c 300000 setvmthreshold save pop -f "C:\Work\fig.eps")"},
        KindCase{"windowsBoxInTrailer", PathStyle::Windows, {EpsBoxPlace::Trailer, {251, 331, 371, 512}},
                 R"(gswin32c.exe -dSAFER -dNOPAUSE -dBATCH -dQUIET -dDEVICEWIDTHPOINTS=120 -dDEVICEHEIGHTPOINTS=181 )"
                 R"(-sDEVICE=pdfwrite -sOutputFile="C:\Work\fig.pdf" -c 300000 setvmthreshold save pop )"
                 R"(-251 -331 translate -f "C:\Work\fig.eps")"},
        KindCase{"posixPostScript", PathStyle::Posix, {},
                 "gs -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile='/work/fig.pdf' "
                 "-c 300000 setvmthreshold save pop -f '/work/fig.eps'"},
        KindCase{"posixBoxInHeader", PathStyle::Posix, {EpsBoxPlace::Header, {0, 0, 96, 96}},
                 "gs -dSAFER -dNOPAUSE -dBATCH -dEPSCrop -sDEVICE=pdfwrite -sOutputFile='/work/fig.pdf' "
                 "-c 300000 setvmthreshold save pop -f '/work/fig.eps'"},
        KindCase{"posixBoxInTrailerWithFractions", PathStyle::Posix, {EpsBoxPlace::Trailer, {-0.5, 0, 96.25, 47.8}},
                 "gs -dSAFER -dNOPAUSE -dBATCH -dQUIET -dDEVICEWIDTHPOINTS=96.75 -dDEVICEHEIGHTPOINTS=47.8 "
                 "-sDEVICE=pdfwrite -sOutputFile='/work/fig.pdf' -c 300000 setvmthreshold save pop "
                 "0.5 0 translate -f '/work/fig.eps'"}),
    [](const auto& row) { return std::string(row.param.label); });

// Found outside the search path (an installation), Ghostscript is named by its full
// path, quoted as the line quotes any path, so that the line runs when pasted.
struct ProgramCase {
    const char* label;
    // With an empty name, the path serves as both the line's first word, quoted in the style, and
    // argv[0], unquoted.
    GhostscriptProgram ghostscript;
    PathStyle style;
    // The line's text up to the first " -dSAFER", quotes included.
    const char* firstWord;
    // Always unquoted: argv hands the program name over as a single word.
    const char* argv0;  // the program as the argument vector names it
};

// Checks the program's naming alone, with fixed relative paths that need no quoting.
class GhostscriptName : public testing::TestWithParam<ProgramCase> {};

TEST_P(GhostscriptName, BeginsTheLine) {
    const ProgramCase& c = GetParam();
    const ProgramCall call = composeGhostscriptCall(c.style, c.ghostscript, "out.pdf", "in.ps");
    // Cutting at " -dSAFER" rather than at the first space keeps a program path like "C:\Program
    // Files\..." whole.
    EXPECT_EQ(call.commandLine.substr(0, call.commandLine.find(" -dSAFER")), c.firstWord);
    // call.program echoes the given path in every row, an empty path included.
    EXPECT_EQ(call.program, c.ghostscript.path);
    EXPECT_EQ(call.argv.front(), c.argv0);
}

// Named programs begin the line with the bare name; nameless ones with the full path, in double
// quotes on Windows and single quotes on POSIX, even when the path holds no space.
INSTANTIATE_TEST_SUITE_P(
    Programs, GhostscriptName,
    testing::Values(
        ProgramCase{"searchPath32", kOnSearchPath, PathStyle::Windows, "gswin32c.exe", "gswin32c.exe"},
        ProgramCase{"searchPath64", {R"(C:\tools\gswin64c.exe)", "gswin64c.exe"}, PathStyle::Windows, "gswin64c.exe",
                    "gswin64c.exe"},
        ProgramCase{"installed",
                    {R"(C:\Program Files\gs\gs10.04.0\bin\gswin64c.exe)", ""},
                    PathStyle::Windows,
                    R"("C:\Program Files\gs\gs10.04.0\bin\gswin64c.exe")",
                    R"(C:\Program Files\gs\gs10.04.0\bin\gswin64c.exe)"},
        ProgramCase{"posixSearchPath", kGs, PathStyle::Posix, "gs", "gs"},
        ProgramCase{"posixPath", {"/opt/gs 10/bin/gs", ""}, PathStyle::Posix, "'/opt/gs 10/bin/gs'",
                    "/opt/gs 10/bin/gs"}),
    [](const auto& row) { return std::string(row.param.label); });

// Every kind on both platforms, for a PostScript file and for an EPS figure with its
// box in the header: the line exactly. The default kind's lines are the lines the
// program has always run; the others add their words after -dBATCH, before the EPS
// words, and a PDF/A its output intent's definition after the output file.
struct KindLineCase {
    const char* label;
    PathStyle style;
    // Selects the extra words; only PdfA also brings the two files from PdfKindFiles onto the
    // line.
    PdfKind kind;
    // True gives a figure with its box in the header, which adds -dEPSCrop; false gives a plain
    // PostScript file.
    bool eps;
    const char* commandLine;
};

class KindLine : public testing::TestWithParam<KindLineCase> {};

TEST_P(KindLine, CharacterForCharacter) {
    const KindLineCase& c = GetParam();
    const bool windows = c.style == PathStyle::Windows;
    // The kind travels with an output-intent PostScript file and an ICC profile; every kind but
    // PdfA leaves both off the line.
    const PdfKindFiles kind =
        windows ? PdfKindFiles{c.kind, R"(C:\Program Files\Orvane\pdfa-output-intent.ps)",
                               R"(C:\Program Files\Orvane\sRGB.icc)"}
                : PdfKindFiles{c.kind, "/usr/share/orvane/pdfa-output-intent.ps",
                               "/usr/share/color/icc/ghostscript/srgb.icc"};
    // The box numbers here never reach the line, since a header box only adds -dEPSCrop.
    const EpsFigure figure = c.eps ? EpsFigure{EpsBoxPlace::Header, {0, 0, 96, 96}} : EpsFigure{};
    // Same arguments as CommandKind, plus the kind as the last one.
    const ProgramCall call = composeGhostscriptCall(c.style, windows ? kOnSearchPath : kGs,
                                                    windows ? R"(C:\Work\fig.pdf)" : "/work/fig.pdf",
                                                    windows ? R"(C:\Work\fig.eps)" : "/work/fig.eps", figure, kind);
    EXPECT_EQ(call.commandLine, c.commandLine);
    std::string joined;
    for (const std::string& word : call.argv) joined += (joined.empty() ? "" : " ") + word;
    std::string stripped = c.commandLine;
    // Same quote-stripping check as in CommandKind; the PdfA rows test it on words that contain
    // spaces.
    std::erase(stripped, windows ? '"' : '\'');
    EXPECT_EQ(joined, stripped) << "every word but the quoted paths is the argument itself";
    // The composed call without a kind argument must equal the Default row, so Default adds
    // nothing to the line.
    if (c.kind == PdfKind::Default) {
        EXPECT_EQ(call.commandLine,
                  composeGhostscriptCall(c.style, windows ? kOnSearchPath : kGs,
                                         windows ? R"(C:\Work\fig.pdf)" : "/work/fig.pdf",
                                         windows ? R"(C:\Work\fig.eps)" : "/work/fig.eps", figure)
                      .commandLine)
            << "the default kind is the line without a kind";
    }
}

// Kind words come right after -dBATCH and before -dEPSCrop; PdfA adds -dPDFA=2, a compatibility
// policy and RGB conversion, names the ICC profile in --permit-file-read because -dSAFER limits
// file reads, passes that path again as a string parameter, and puts the output-intent file after
// -sOutputFile, ahead of -c.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, KindLine,
    testing::Values(
        KindLineCase{"windowsDefaultPostScript", PathStyle::Windows, PdfKind::Default, false,
                     R"(gswin32c.exe -dSAFER -dNOPAUSE -dBATCH)"
                     R"( -sDEVICE=pdfwrite -sOutputFile="C:\Work\fig.pdf")"
                     R"( -c 300000 setvmthreshold save pop -f "C:\Work\fig.eps")"},
        KindLineCase{"windowsScreenPostScript", PathStyle::Windows, PdfKind::Screen, false,
                     R"(gswin32c.exe -dSAFER -dNOPAUSE -dBATCH -dPDFSETTINGS=/screen)"
                     R"( -sDEVICE=pdfwrite -sOutputFile="C:\Work\fig.pdf")"
                     R"( -c 300000 setvmthreshold save pop -f "C:\Work\fig.eps")"},
        KindLineCase{"windowsEbookPostScript", PathStyle::Windows, PdfKind::Ebook, false,
                     R"(gswin32c.exe -dSAFER -dNOPAUSE -dBATCH -dPDFSETTINGS=/ebook)"
                     R"( -sDEVICE=pdfwrite -sOutputFile="C:\Work\fig.pdf")"
                     R"( -c 300000 setvmthreshold save pop -f "C:\Work\fig.eps")"},
        KindLineCase{"windowsPrinterPostScript", PathStyle::Windows, PdfKind::Printer, false,
                     R"(gswin32c.exe -dSAFER -dNOPAUSE -dBATCH -dPDFSETTINGS=/printer)"
                     R"( -sDEVICE=pdfwrite -sOutputFile="C:\Work\fig.pdf")"
                     R"( -c 300000 setvmthreshold save pop -f "C:\Work\fig.eps")"},
        KindLineCase{"windowsPrepressPostScript", PathStyle::Windows, PdfKind::Prepress, false,
                     R"(gswin32c.exe -dSAFER -dNOPAUSE -dBATCH -dPDFSETTINGS=/prepress)"
                     R"( -sDEVICE=pdfwrite -sOutputFile="C:\Work\fig.pdf")"
                     R"( -c 300000 setvmthreshold save pop -f "C:\Work\fig.eps")"},
        KindLineCase{"windowsPdfAPostScript", PathStyle::Windows, PdfKind::PdfA, false,
                     R"(gswin32c.exe -dSAFER -dNOPAUSE -dBATCH -dPDFA=2 -dPDFACompatibilityPolicy=1 -sColorConversionStrategy=RGB --permit-file-read="C:\Program Files\Orvane\sRGB.icc" -sOrvaneSRGBProfile="C:\Program Files\Orvane\sRGB.icc")"
                     R"( -sDEVICE=pdfwrite -sOutputFile="C:\Work\fig.pdf" "C:\Program Files\Orvane\pdfa-output-intent.ps")"
                     R"( -c 300000 setvmthreshold save pop -f "C:\Work\fig.eps")"},
        KindLineCase{"windowsDefaultEps", PathStyle::Windows, PdfKind::Default, true,
                     R"(gswin32c.exe -dSAFER -dNOPAUSE -dBATCH -dEPSCrop)"
                     R"( -sDEVICE=pdfwrite -sOutputFile="C:\Work\fig.pdf")"
                     R"( -c 300000 setvmthreshold save pop -f "C:\Work\fig.eps")"},
        KindLineCase{"windowsScreenEps", PathStyle::Windows, PdfKind::Screen, true,
                     R"(gswin32c.exe -dSAFER -dNOPAUSE -dBATCH -dPDFSETTINGS=/screen -dEPSCrop)"
                     R"( -sDEVICE=pdfwrite -sOutputFile="C:\Work\fig.pdf")"
                     R"( -c 300000 setvmthreshold save pop -f "C:\Work\fig.eps")"},
        KindLineCase{"windowsEbookEps", PathStyle::Windows, PdfKind::Ebook, true,
                     R"(gswin32c.exe -dSAFER -dNOPAUSE -dBATCH -dPDFSETTINGS=/ebook -dEPSCrop)"
                     R"( -sDEVICE=pdfwrite -sOutputFile="C:\Work\fig.pdf")"
                     R"( -c 300000 setvmthreshold save pop -f "C:\Work\fig.eps")"},
        KindLineCase{"windowsPrinterEps", PathStyle::Windows, PdfKind::Printer, true,
                     R"(gswin32c.exe -dSAFER -dNOPAUSE -dBATCH -dPDFSETTINGS=/printer -dEPSCrop)"
                     R"( -sDEVICE=pdfwrite -sOutputFile="C:\Work\fig.pdf")"
                     R"( -c 300000 setvmthreshold save pop -f "C:\Work\fig.eps")"},
        KindLineCase{"windowsPrepressEps", PathStyle::Windows, PdfKind::Prepress, true,
                     R"(gswin32c.exe -dSAFER -dNOPAUSE -dBATCH -dPDFSETTINGS=/prepress -dEPSCrop)"
                     R"( -sDEVICE=pdfwrite -sOutputFile="C:\Work\fig.pdf")"
                     R"( -c 300000 setvmthreshold save pop -f "C:\Work\fig.eps")"},
        KindLineCase{"windowsPdfAEps", PathStyle::Windows, PdfKind::PdfA, true,
                     R"(gswin32c.exe -dSAFER -dNOPAUSE -dBATCH -dPDFA=2 -dPDFACompatibilityPolicy=1 -sColorConversionStrategy=RGB --permit-file-read="C:\Program Files\Orvane\sRGB.icc" -sOrvaneSRGBProfile="C:\Program Files\Orvane\sRGB.icc" -dEPSCrop)"
                     R"( -sDEVICE=pdfwrite -sOutputFile="C:\Work\fig.pdf" "C:\Program Files\Orvane\pdfa-output-intent.ps")"
                     R"( -c 300000 setvmthreshold save pop -f "C:\Work\fig.eps")"},
        KindLineCase{"posixDefaultPostScript", PathStyle::Posix, PdfKind::Default, false,
                     R"(gs -dSAFER -dNOPAUSE -dBATCH)"
                     R"( -sDEVICE=pdfwrite -sOutputFile='/work/fig.pdf')"
                     R"( -c 300000 setvmthreshold save pop -f '/work/fig.eps')"},
        KindLineCase{"posixScreenPostScript", PathStyle::Posix, PdfKind::Screen, false,
                     R"(gs -dSAFER -dNOPAUSE -dBATCH -dPDFSETTINGS=/screen)"
                     R"( -sDEVICE=pdfwrite -sOutputFile='/work/fig.pdf')"
                     R"( -c 300000 setvmthreshold save pop -f '/work/fig.eps')"},
        KindLineCase{"posixEbookPostScript", PathStyle::Posix, PdfKind::Ebook, false,
                     R"(gs -dSAFER -dNOPAUSE -dBATCH -dPDFSETTINGS=/ebook)"
                     R"( -sDEVICE=pdfwrite -sOutputFile='/work/fig.pdf')"
                     R"( -c 300000 setvmthreshold save pop -f '/work/fig.eps')"},
        KindLineCase{"posixPrinterPostScript", PathStyle::Posix, PdfKind::Printer, false,
                     R"(gs -dSAFER -dNOPAUSE -dBATCH -dPDFSETTINGS=/printer)"
                     R"( -sDEVICE=pdfwrite -sOutputFile='/work/fig.pdf')"
                     R"( -c 300000 setvmthreshold save pop -f '/work/fig.eps')"},
        KindLineCase{"posixPrepressPostScript", PathStyle::Posix, PdfKind::Prepress, false,
                     R"(gs -dSAFER -dNOPAUSE -dBATCH -dPDFSETTINGS=/prepress)"
                     R"( -sDEVICE=pdfwrite -sOutputFile='/work/fig.pdf')"
                     R"( -c 300000 setvmthreshold save pop -f '/work/fig.eps')"},
        KindLineCase{"posixPdfAPostScript", PathStyle::Posix, PdfKind::PdfA, false,
                     R"(gs -dSAFER -dNOPAUSE -dBATCH -dPDFA=2 -dPDFACompatibilityPolicy=1 -sColorConversionStrategy=RGB --permit-file-read='/usr/share/color/icc/ghostscript/srgb.icc' -sOrvaneSRGBProfile='/usr/share/color/icc/ghostscript/srgb.icc')"
                     R"( -sDEVICE=pdfwrite -sOutputFile='/work/fig.pdf' '/usr/share/orvane/pdfa-output-intent.ps')"
                     R"( -c 300000 setvmthreshold save pop -f '/work/fig.eps')"},
        KindLineCase{"posixDefaultEps", PathStyle::Posix, PdfKind::Default, true,
                     R"(gs -dSAFER -dNOPAUSE -dBATCH -dEPSCrop)"
                     R"( -sDEVICE=pdfwrite -sOutputFile='/work/fig.pdf')"
                     R"( -c 300000 setvmthreshold save pop -f '/work/fig.eps')"},
        KindLineCase{"posixScreenEps", PathStyle::Posix, PdfKind::Screen, true,
                     R"(gs -dSAFER -dNOPAUSE -dBATCH -dPDFSETTINGS=/screen -dEPSCrop)"
                     R"( -sDEVICE=pdfwrite -sOutputFile='/work/fig.pdf')"
                     R"( -c 300000 setvmthreshold save pop -f '/work/fig.eps')"},
        KindLineCase{"posixEbookEps", PathStyle::Posix, PdfKind::Ebook, true,
                     R"(gs -dSAFER -dNOPAUSE -dBATCH -dPDFSETTINGS=/ebook -dEPSCrop)"
                     R"( -sDEVICE=pdfwrite -sOutputFile='/work/fig.pdf')"
                     R"( -c 300000 setvmthreshold save pop -f '/work/fig.eps')"},
        KindLineCase{"posixPrinterEps", PathStyle::Posix, PdfKind::Printer, true,
                     R"(gs -dSAFER -dNOPAUSE -dBATCH -dPDFSETTINGS=/printer -dEPSCrop)"
                     R"( -sDEVICE=pdfwrite -sOutputFile='/work/fig.pdf')"
                     R"( -c 300000 setvmthreshold save pop -f '/work/fig.eps')"},
        KindLineCase{"posixPrepressEps", PathStyle::Posix, PdfKind::Prepress, true,
                     R"(gs -dSAFER -dNOPAUSE -dBATCH -dPDFSETTINGS=/prepress -dEPSCrop)"
                     R"( -sDEVICE=pdfwrite -sOutputFile='/work/fig.pdf')"
                     R"( -c 300000 setvmthreshold save pop -f '/work/fig.eps')"},
        KindLineCase{"posixPdfAEps", PathStyle::Posix, PdfKind::PdfA, true,
                     R"(gs -dSAFER -dNOPAUSE -dBATCH -dPDFA=2 -dPDFACompatibilityPolicy=1 -sColorConversionStrategy=RGB --permit-file-read='/usr/share/color/icc/ghostscript/srgb.icc' -sOrvaneSRGBProfile='/usr/share/color/icc/ghostscript/srgb.icc' -dEPSCrop)"
                     R"( -sDEVICE=pdfwrite -sOutputFile='/work/fig.pdf' '/usr/share/orvane/pdfa-output-intent.ps')"
                     R"( -c 300000 setvmthreshold save pop -f '/work/fig.eps')"}),
    [](const auto& row) { return std::string(row.param.label); });

}  // namespace
}  // namespace orvane
