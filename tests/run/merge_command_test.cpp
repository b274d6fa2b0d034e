/*
 * Checks the single Ghostscript call that merges several inputs into one PDF, both as a quoted
 * command line and as an unquoted argument vector. After the shared switches, the call records the
 * default page size once. It then wraps each part in a save whose object is parked in userdict
 * under OrvanePart. Inside that save come a bookmark pdfmark, a page size (the recorded default,
 * or the width and height of an EPS figure's box), the file itself, and a restore. bookmarkTitle
 * supplies each bookmark's hex title.
 */
#include "run/merge_command.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orvane {
namespace {

// GhostscriptProgram pairs the executable's path with the word the command line starts with. The
// path becomes ProgramCall::program, so kGs, whose path is empty, gives the POSIX call below an
// empty program.
const GhostscriptProgram kOnSearchPath{R"(C:\gs\bin\gswin32c.exe)", "gswin32c.exe"};
const GhostscriptProgram kGs{"", "gs"};

// The header figure's box 100 100 300 200.5 gives a page of 300-100 = 200 by 200.5-100 = 100.5 and
// a shift of -100 -100, which puts its lower-left corner at the page origin. The trailer figure's
// 50 50 150 350 gives [100 300] and -50 -50.
const EpsFigure kHeaderFigure{EpsBoxPlace::Header, {100, 100, 300, 200.5}};
const EpsFigure kTrailerFigure{EpsBoxPlace::Trailer, {50, 50, 150, 350}};

TEST(MergeCommand, PosixLineWordForWord) {
    const ProgramCall call = composeMergeCall(PathStyle::Posix, kGs, "/w/a_結合.pdf",
                                              {{"/w/a.ps", {}}, {"/w/fig.eps", kHeaderFigure}});
    EXPECT_EQ(call.program, "");
    // For a plain file, the part notes the page count before reading and emits a blank page with
    // showpage if the file added none. A figure instead has showpage made a no-op while it runs,
    // then calls the systemdict showpage once itself.
    EXPECT_EQ(call.commandLine,
              "gs -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile='/w/a_結合.pdf' "
              "-c 300000 setvmthreshold save pop 'userdict /OrvanePageSize currentpagedevice /PageSize get put' "
              "-c '[/Title <FEFF0061> /OUT pdfmark' 'save userdict /OrvanePart 3 -1 roll put' "
              "'<</PageSize OrvanePageSize>> setpagedevice userdict /OrvanePages currentpagedevice /PageCount get put' "
              "-f '/w/a.ps' "
              "-c 'clear cleardictstack currentpagedevice /PageCount get OrvanePages eq {showpage} if "
              "userdict /OrvanePart get restore' "
              "-c '[/Title <FEFF006600690067> /OUT pdfmark' 'save userdict /OrvanePart 3 -1 roll put' "
              "'<</PageSize [200 100.5]>> setpagedevice' -100 -100 translate 'userdict /showpage {} put' "
              "-f '/w/fig.eps' "
              "-c 'clear cleardictstack systemdict /showpage get exec userdict /OrvanePart get restore'");
    // The argument vector holds the same words, unquoted.
    EXPECT_EQ(call.argv.size(), 32u);
    // Words outside quotes stay separate argv entries (300000, setvmthreshold, save and pop at 7
    // to 10), while each quoted group becomes one entry. Index 11 is the first group and 13 the
    // first part's bookmark.
    EXPECT_EQ(call.argv[11], "userdict /OrvanePageSize currentpagedevice /PageSize get put");
    EXPECT_EQ(call.argv[13], "[/Title <FEFF0061> /OUT pdfmark");
    EXPECT_EQ(call.argv.back(), "clear cleardictstack systemdict /showpage get exec userdict /OrvanePart get restore");
}

// On Windows, paths and PostScript groups take double quotes, and the line starts with the bare
// program name while program holds the full path. The upper-case .PS file gets the same plain-file
// part as the lower-case one.
TEST(MergeCommand, WindowsLineQuotesThePostScriptForCmd) {
    const ProgramCall call = composeMergeCall(PathStyle::Windows, kOnSearchPath, R"(C:\w\第1章_結合.pdf)",
                                              {{R"(C:\w\第1章.ps)", {}}, {R"(C:\w\第2章.PS)", {}}});
    EXPECT_EQ(call.program, R"(C:\gs\bin\gswin32c.exe)");
    EXPECT_EQ(call.commandLine,
              R"(gswin32c.exe -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile="C:\w\第1章_結合.pdf" )"
              R"(-c 300000 setvmthreshold save pop "userdict /OrvanePageSize currentpagedevice /PageSize get put" )"
              R"(-c "[/Title <FEFF7B2C00317AE0> /OUT pdfmark" "save userdict /OrvanePart 3 -1 roll put" )"
              R"("<</PageSize OrvanePageSize>> setpagedevice userdict /OrvanePages currentpagedevice /PageCount get put" )"
              R"(-f "C:\w\第1章.ps" )"
              R"(-c "clear cleardictstack currentpagedevice /PageCount get OrvanePages eq {showpage} if )"
              R"(userdict /OrvanePart get restore" )"
              R"(-c "[/Title <FEFF7B2C00327AE0> /OUT pdfmark" "save userdict /OrvanePart 3 -1 roll put" )"
              R"("<</PageSize OrvanePageSize>> setpagedevice userdict /OrvanePages currentpagedevice /PageCount get put" )"
              R"(-f "C:\w\第2章.PS" )"
              R"(-c "clear cleardictstack currentpagedevice /PageCount get OrvanePages eq {showpage} if )"
              R"(userdict /OrvanePart get restore")");
}

// Quiet only when a figure leaves its box to the trailer, as for one file; the kind's
// words stand where they stand for one file, the PDF/A definition after the output.
TEST(MergeCommand, QuietAndKindWordsInTheirPlaces) {
    const PdfKindFiles pdfA{PdfKind::PdfA, "/usr/share/orvane/pdfa-output-intent.ps", "/icc/srgb.icc"};
    const ProgramCall call = composeMergeCall(PathStyle::Posix, kGs, "/w/a_結合.pdf",
                                              {{"/w/a.ps", {}}, {"/w/late.eps", kTrailerFigure}}, pdfA);
    const auto at = [&](const std::string& word) {
        return std::find(call.argv.begin(), call.argv.end(), word) - call.argv.begin();
    };
    // Index 4 puts the PDF/A switch right after gs -dSAFER -dNOPAUSE -dBATCH.
    EXPECT_EQ(at("-dPDFA=2"), 4);
    EXPECT_LT(at("-dQUIET"), at("-sDEVICE=pdfwrite"));
    // In argv the output path carries no quotes, and the PDF/A definition file follows it
    // directly, before any part.
    EXPECT_EQ(at("/usr/share/orvane/pdfa-output-intent.ps"), at("-sOutputFile=/w/a_結合.pdf") + 1);
    // The trailer figure's page size [100 300] is followed at once by its first translate offset,
    // -50.
    EXPECT_EQ(at("<</PageSize [100 300]>> setpagedevice") + 1, at("-50"));

    const ProgramCall plain =
        composeMergeCall(PathStyle::Posix, kGs, "/w/a_結合.pdf", {{"/w/a.ps", {}}, {"/w/fig.eps", kHeaderFigure}});
    EXPECT_EQ(std::count(plain.argv.begin(), plain.argv.end(), "-dQUIET"), 0);
    EXPECT_EQ(std::count(plain.argv.begin(), plain.argv.end(), "-dEPSCrop"), 0) << "it would crop every part";
}

// A figure that states no usable box runs as any other file does; the run refuses it
// before it gets here.
TEST(MergeCommand, AFigureWithoutAUsableBoxGetsTheDefaultPage) {
    // An Unusable place with an empty box falls back to the recorded default page and the
    // page-count check, the same words a plain file gets.
    const ProgramCall call = composeMergeCall(PathStyle::Posix, kGs, "/w/a_結合.pdf",
                                              {{"/w/a.eps", {EpsBoxPlace::Unusable, {}}}});
    EXPECT_NE(std::find(call.argv.begin(), call.argv.end(),
                        "<</PageSize OrvanePageSize>> setpagedevice userdict /OrvanePages currentpagedevice "
                        "/PageCount get put"),
              call.argv.end());
}

struct TitleCase {
    const char* label;
    PathStyle style;
    std::string path;
    std::string title;
};

class BookmarkTitle : public testing::TestWithParam<TitleCase> {};

// Only a final .ps or .eps, in any case, is dropped. The title is FEFF followed by one four-digit
// hex group per UTF-16 unit, so ab gives <FEFF00610062>, a character past U+FFFF takes two units,
// a byte that is not UTF-8 becomes FFFD, and an empty name leaves <FEFF>.
TEST_P(BookmarkTitle, IsTheNameInUtf16Hex) { EXPECT_EQ(bookmarkTitle(GetParam().style, GetParam().path), GetParam().title); }

INSTANTIATE_TEST_SUITE_P(
    Table, BookmarkTitle,
    testing::Values(
        TitleCase{"ps", PathStyle::Posix, "/w/ab.ps", "<FEFF00610062>"},
        TitleCase{"epsAnyCase", PathStyle::Posix, "/w/ab.EpS", "<FEFF00610062>"},
        TitleCase{"otherExtensionStays", PathStyle::Posix, "/w/a.prn", "<FEFF0061002E00700072006E>"},
        TitleCase{"onlyTheLastExtension", PathStyle::Posix, "/w/a.ps.ps", "<FEFF0061002E00700073>"},
        TitleCase{"parenthesisAndBackslash", PathStyle::Posix, "/w/a)\\(.ps", "<FEFF00610029005C0028>"},
        TitleCase{"japanese", PathStyle::Windows, R"(C:\書類\報告書.ps)", "<FEFF5831544A66F8>"},
        TitleCase{"windowsSlash", PathStyle::Windows, "C:/w/b.ps", "<FEFF0062>"},
        TitleCase{"beyondTheBasicPlane", PathStyle::Posix, "/w/\xF0\x9F\x93\x84.ps", "<FEFFD83DDCC4>"},
        TitleCase{"notUtf8", PathStyle::Posix, "/w/\x83\x65.ps", "<FEFFFFFD0065>"},
        TitleCase{"nameIsTheExtension", PathStyle::Posix, "/w/.ps", "<FEFF>"}),
    [](const auto& row) { return std::string(row.param.label); });

}  // namespace
}  // namespace orvane
