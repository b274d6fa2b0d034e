// The line the clipboard gets: the line Ghostscript ran, with Ghostscript named by the
// full path of the program that ran wherever the platform knows it. A Windows prompt
// looks in its current folder before the search path, so a bare name pasted there could
// start another program of that name.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "run/run_test_support.h"

namespace orvane {
namespace {

struct ClipboardCase {
    const char* label;
    PathStyle style;
    GhostscriptProgram ghostscript;
    const char* dropped;
    const char* ran;        // the command line Ghostscript got
    const char* clipboard;  // what the clipboard got
    friend std::ostream& operator<<(std::ostream& out, const ClipboardCase& row) { return out << row.label; }
};

const ClipboardCase kClipboardCases[] = {
    {"foundOnTheSearchPath", PathStyle::Windows, {R"(C:\gs\bin\gswin32c.exe)", "gswin32c.exe"},
     R"(C:\Work\report.ps)",
     R"(gswin32c.exe -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile="C:\Work\report.pdf" )"
     R"(-c 300000 setvmthreshold save pop -f "C:\Work\report.ps")",
     R"("C:\gs\bin\gswin32c.exe" -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile="C:\Work\report.pdf" )"
     R"(-c 300000 setvmthreshold save pop -f "C:\Work\report.ps")"},
    {"foundOnTheSearchPathInAFolderWithBlanks", PathStyle::Windows,
     {R"(C:\My Tools\gs 10\gswin64c.exe)", "gswin64c.exe"}, R"(C:\Work\gswin64c.exe.ps)",
     R"(gswin64c.exe -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile="C:\Work\gswin64c.pdf" )"
     R"(-c 300000 setvmthreshold save pop -f "C:\Work\gswin64c.exe.ps")",
     R"("C:\My Tools\gs 10\gswin64c.exe" -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pdfwrite )"
     R"(-sOutputFile="C:\Work\gswin64c.pdf" -c 300000 setvmthreshold save pop -f "C:\Work\gswin64c.exe.ps")"},
    {"foundInAnInstallation", PathStyle::Windows, {R"(C:\Program Files\gs\gs10.04.0\bin\gswin64c.exe)", ""},
     R"(C:\Work\report.ps)",
     R"("C:\Program Files\gs\gs10.04.0\bin\gswin64c.exe" -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pdfwrite )"
     R"(-sOutputFile="C:\Work\report.pdf" -c 300000 setvmthreshold save pop -f "C:\Work\report.ps")",
     R"("C:\Program Files\gs\gs10.04.0\bin\gswin64c.exe" -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pdfwrite )"
     R"(-sOutputFile="C:\Work\report.pdf" -c 300000 setvmthreshold save pop -f "C:\Work\report.ps")"},
    // The process start searches for gs itself, and no shell looks for a program in its
    // current folder: the line stays as it ran.
    {"leftToTheStartsSearch", PathStyle::Posix, {"", "gs"}, "/work/report.ps",
     "gs -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile='/work/report.pdf' "
     "-c 300000 setvmthreshold save pop -f '/work/report.ps'",
     "gs -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile='/work/report.pdf' "
     "-c 300000 setvmthreshold save pop -f '/work/report.ps'"},
};

FakePlatform droppedWithCopy(const ClipboardCase& row) {
    FakePlatform platform(row.style);
    platform.ghostscript = row.ghostscript;
    platform.arguments = row.dropped;
    if (row.style == PathStyle::Posix) platform.argumentWords = {row.dropped};
    platform.addFile(row.dropped);
    platform.files[platform.settingsFilePath()] = {{"Command", "Copy", "Yes"}};
    return platform;
}

class ClipboardLine : public testing::TestWithParam<ClipboardCase> {};

TEST_P(ClipboardLine, NamesGhostscriptByTheFullPathOfTheProgramThatRan) {
    const ClipboardCase& row = GetParam();
    FakePlatform platform = droppedWithCopy(row);
    const MainResult result = runMain(platform);

    ASSERT_EQ(platform.programCalls.size(), 1u);
    EXPECT_EQ(platform.programCalls[0].commandLine, row.ran) << "Ghostscript gets the line it always got";
    EXPECT_EQ(platform.clipboard, std::string(row.clipboard));
    EXPECT_EQ(result.exitStatus, 0);
}

INSTANTIATE_TEST_SUITE_P(Places, ClipboardLine, testing::ValuesIn(kClipboardCases),
                         [](const auto& row) { return std::string(row.param.label); });

}  // namespace
}  // namespace orvane
