#include "run/ghostscript_command.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(GhostscriptCommand, WindowsCommandLineCharacterForCharacter) {
    const ProgramCall call = composeGhostscriptCall(PathStyle::Windows, R"(C:\Work\report.pdf)", R"(C:\Work\report.ps)");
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
    const ProgramCall call = composeGhostscriptCall(PathStyle::Posix, "/out/a b.pdf", input);
    EXPECT_EQ(call.argv.front(), "gs");
    EXPECT_EQ(call.argv.back(), input);  // the file itself, unquoted, as one argument
    EXPECT_EQ(call.commandLine,
              "gs -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile='/out/a b.pdf' "
              "-c 300000 setvmthreshold save pop -f '/home/u/it'\\''s $(rm -rf ~) `x`; \"q\".ps'");
}

TEST(GhostscriptCommand, PercentInTheOutputNameIsLiteral) {
    for (PathStyle style : {PathStyle::Windows, PathStyle::Posix}) {
        const ProgramCall call = composeGhostscriptCall(style, "100%d.pdf", "100%d.ps");
        EXPECT_EQ(call.argv[5], "-sOutputFile=100%%d.pdf");
        EXPECT_EQ(call.argv.back(), "100%d.ps");  // only the output name is a pattern
    }
}

}  // namespace
}  // namespace orvane
