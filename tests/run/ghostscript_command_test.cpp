#include "run/ghostscript_command.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

const GhostscriptProgram kOnSearchPath{R"(C:\gs\bin\gswin32c.exe)", "gswin32c.exe"};
const GhostscriptProgram kGs{"", "gs"};

TEST(GhostscriptCommand, WindowsCommandLineCharacterForCharacter) {
    const ProgramCall call =
        composeGhostscriptCall(PathStyle::Windows, kOnSearchPath, R"(C:\Work\report.pdf)", R"(C:\Work\report.ps)");
    EXPECT_EQ(call.program, R"(C:\gs\bin\gswin32c.exe)") << "started from where it was found";
    EXPECT_EQ(call.commandLine,
              R"(gswin32c.exe -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile="C:\Work\report.pdf" )"
              R"(-c 300000 setvmthreshold save pop -f "C:\Work\report.ps")");
    EXPECT_EQ(call.argv, (std::vector<std::string>{"gswin32c.exe", "-dSAFER", "-dNOPAUSE", "-dBATCH",
                                                   "-sDEVICE=pdfwrite", R"(-sOutputFile=C:\Work\report.pdf)", "-c",
                                                   "300000", "setvmthreshold", "save", "pop", "-f",
                                                   R"(C:\Work\report.ps)"}));
}

TEST(GhostscriptCommand, PosixCommandLineReadsBackAsTheArguments) {
    const std::string input = "/home/u/it's $(rm -rf ~) `x`; \"q\".ps";
    const ProgramCall call = composeGhostscriptCall(PathStyle::Posix, kGs, "/out/a b.pdf", input);
    EXPECT_EQ(call.program, "") << "left to the search path";
    EXPECT_EQ(call.argv.front(), "gs");
    EXPECT_EQ(call.argv.back(), input);  // the file itself, unquoted, as one argument
    EXPECT_EQ(call.commandLine,
              "gs -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile='/out/a b.pdf' "
              "-c 300000 setvmthreshold save pop -f '/home/u/it'\\''s $(rm -rf ~) `x`; \"q\".ps'");
}

TEST(GhostscriptCommand, PercentInTheOutputNameIsLiteral) {
    for (PathStyle style : {PathStyle::Windows, PathStyle::Posix}) {
        const ProgramCall call =
            composeGhostscriptCall(style, style == PathStyle::Windows ? kOnSearchPath : kGs, "100%d.pdf", "100%d.ps");
        EXPECT_EQ(call.argv[5], "-sOutputFile=100%%d.pdf");
        EXPECT_EQ(call.argv.back(), "100%d.ps");  // only the output name is a pattern
    }
}

// The three lines a file can get, as the README spells them out: any PostScript file;
// an EPS figure whose header states its box; one whose box is in its trailer.
struct KindCase {
    const char* label;
    PathStyle style;
    EpsFigure figure;
    const char* commandLine;
};

class CommandKind : public testing::TestWithParam<KindCase> {};

TEST_P(CommandKind, CharacterForCharacter) {
    const KindCase& c = GetParam();
    const bool windows = c.style == PathStyle::Windows;
    const ProgramCall call = composeGhostscriptCall(c.style, windows ? kOnSearchPath : kGs,
                                                    windows ? R"(C:\Work\fig.pdf)" : "/work/fig.pdf",
                                                    windows ? R"(C:\Work\fig.eps)" : "/work/fig.eps", c.figure);
    EXPECT_EQ(call.commandLine, c.commandLine);
    // Every word but the quoted paths is the argument itself: the line runs as it ran.
    std::string joined;
    for (const std::string& word : call.argv) joined += (joined.empty() ? "" : " ") + word;
    std::string stripped = c.commandLine;
    std::erase(stripped, windows ? '"' : '\'');
    EXPECT_EQ(joined, stripped);
}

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
    GhostscriptProgram ghostscript;
    PathStyle style;
    const char* firstWord;
    const char* argv0;  // the program as the argument vector names it
};

class GhostscriptName : public testing::TestWithParam<ProgramCase> {};

TEST_P(GhostscriptName, BeginsTheLine) {
    const ProgramCase& c = GetParam();
    const ProgramCall call = composeGhostscriptCall(c.style, c.ghostscript, "out.pdf", "in.ps");
    EXPECT_EQ(call.commandLine.substr(0, call.commandLine.find(" -dSAFER")), c.firstWord);
    EXPECT_EQ(call.program, c.ghostscript.path);
    EXPECT_EQ(call.argv.front(), c.argv0);
}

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

}  // namespace
}  // namespace orvane
