// The kind of PDF Setting.ini names reaches Ghostscript's line and the clipboard; a
// PDF/A whose files cannot be read is a failed conversion before any Ghostscript starts.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "run/run_messages.h"
#include "run/run_test_support.h"

namespace orvane {
namespace {

// The PDF/A's output-intent definition and colour profile as placed beside the program. droppedAs
// adds both, so a test that removes one sees only that file missing.
const std::string kIntentBeside = R"(C:\Program Files\Orvane\pdfa-output-intent.ps)";
const std::string kProfileBeside = R"(C:\Program Files\Orvane\sRGB.icc)";

// A PostScript file dropped with the kind in Setting.ini, the clipboard's copy on, and
// the PDF/A's files beside the program.
FakePlatform droppedAs(const std::string& kindValue) {
    // Adds Kind under PDFOUT to the Setting.ini from dropped; the absent case is made later by
    // erasing this key.
    FakePlatform platform = dropped(R"(C:\Work\report.ps)", "Default", Flags{.copy = "Yes"});
    platform.files[kSettingIni].push_back({"PDFOUT", "Kind", kindValue});
    platform.addFile(kIntentBeside, "%!PS\n");
    platform.addFile(kProfileBeside, "icc");
    return platform;
}

// afterBatch and beforeCode are searched for in the line with a leading space and with =pdfwrite
// or 300000 after them, so each must match whole words at both ends.
struct KindWordsCase {
    const char* label;
    const char* iniValue;
    const char* afterBatch;  // the line from -dBATCH on to -sDEVICE
    const char* beforeCode;  // the line from the output file on to -c
    friend std::ostream& operator<<(std::ostream& out, const KindWordsCase& row) { return out << row.label; }
};

// Absent, empty, unknown and Default add nothing between -dBATCH and -sDEVICE, and lowercase
// screen counts as unknown, so words match case as written. Screen through Prepress each add one
// -dPDFSETTINGS word. PDFA adds its options, permits reading the profile and names it, and puts
// the intent definition between the output file and -c.
const KindWordsCase kKindWords[] = {
    {"absent", nullptr, "-dBATCH -sDEVICE", R"(-sOutputFile="C:\Work\report.pdf" -c)"},
    {"empty", "", "-dBATCH -sDEVICE", R"(-sOutputFile="C:\Work\report.pdf" -c)"},
    {"unknown", "screen", "-dBATCH -sDEVICE", R"(-sOutputFile="C:\Work\report.pdf" -c)"},
    {"default", "Default", "-dBATCH -sDEVICE", R"(-sOutputFile="C:\Work\report.pdf" -c)"},
    {"screen", "Screen", "-dBATCH -dPDFSETTINGS=/screen -sDEVICE", R"(-sOutputFile="C:\Work\report.pdf" -c)"},
    {"ebook", "Ebook", "-dBATCH -dPDFSETTINGS=/ebook -sDEVICE", R"(-sOutputFile="C:\Work\report.pdf" -c)"},
    {"printer", "Printer", "-dBATCH -dPDFSETTINGS=/printer -sDEVICE", R"(-sOutputFile="C:\Work\report.pdf" -c)"},
    {"prepress", "Prepress", "-dBATCH -dPDFSETTINGS=/prepress -sDEVICE", R"(-sOutputFile="C:\Work\report.pdf" -c)"},
    {"pdfA", "PDFA",
     R"(-dBATCH -dPDFA=2 -dPDFACompatibilityPolicy=1 -sColorConversionStrategy=RGB )"
     R"(--permit-file-read="C:\Program Files\Orvane\sRGB.icc" -sOrvaneSRGBProfile="C:\Program Files\Orvane\sRGB.icc" )"
     R"(-sDEVICE)",
     R"(-sOutputFile="C:\Work\report.pdf" "C:\Program Files\Orvane\pdfa-output-intent.ps" -c)"},
};

class KindWords : public testing::TestWithParam<KindWordsCase> {};

TEST_P(KindWords, ReachTheLineThatRunsAndTheClipboard) {
    const KindWordsCase& row = GetParam();
    FakePlatform platform = droppedAs(row.iniValue ? row.iniValue : "");
    // A nullptr marks the absent row: the Kind key that droppedAs added is erased, leaving no Kind
    // at all.
    if (!row.iniValue) std::erase_if(platform.files[kSettingIni], [](const auto& key) { return key.key == "Kind"; });
    const MainResult result = runMain(platform);

    ASSERT_EQ(platform.programCalls.size(), 1u);
    const std::string& line = platform.programCalls[0].commandLine;
    EXPECT_NE(line.find(std::string(" ") + row.afterBatch + "=pdfwrite "), std::string::npos) << line;
    EXPECT_NE(line.find(std::string(" ") + row.beforeCode + " 300000 "), std::string::npos) << line;
    // The clipboard gets the line that ran, kind words included, with Ghostscript named as
    // pastedFromSearchPath gives it.
    EXPECT_EQ(platform.clipboard, pastedFromSearchPath(line)) << "the line that ran, with the kind's words";
    EXPECT_EQ(result.exitStatus, 0);
}

INSTANTIATE_TEST_SUITE_P(SettingIni, KindWords, testing::ValuesIn(kKindWords),
                         [](const auto& row) { return std::string(row.param.label); });

// A PDF/A's file that cannot be read: the conversion fails before Ghostscript starts,
// with the reason, and the previous PDF stays as it was.
struct MissingCase {
    const char* label;
    std::string removed;
    std::string told;  // the message box's text
    friend std::ostream& operator<<(std::ostream& out, const MissingCase& row) { return out << row.label; }
};

class PdfAFilesMissing : public testing::TestWithParam<MissingCase> {};

TEST_P(PdfAFilesMissing, FailTheConversionBeforeGhostscript) {
    const MissingCase& row = GetParam();
    FakePlatform platform = droppedAs("PDFA");
    platform.addFile(R"(C:\Work\report.pdf)", "previous");
    // Erasing one of the two files makes it unreadable to the fake. A previous report.pdf was
    // added first, to show that it is neither overwritten nor removed.
    platform.diskFiles.erase(row.removed);
    const MainResult result = runMain(platform);

    EXPECT_TRUE(platform.programCalls.empty()) << "no Ghostscript started";
    EXPECT_EQ(platform.diskFiles[R"(C:\Work\report.pdf)"], "previous");
    EXPECT_EQ(trace(platform), (std::vector<std::string>{"msg " + row.told}));
    // The message box is the only step traced, and the status is exactly 1.
    EXPECT_EQ(result.exitStatus, 1);
}

// The message is kConversionFailed with the reason in brackets, then, on new lines, the unreadable
// path and the platform's own reason for it.
INSTANTIATE_TEST_SUITE_P(
    Unreadable, PdfAFilesMissing,
    testing::Values(MissingCase{"intentDefinition", kIntentBeside,
                                std::string(message::kConversionFailed) +
                                    "（PDF/A の出力インテントを定義するファイルを読めません）\n" + kIntentBeside +
                                    "\nfake: cannot read " + kIntentBeside},
                    MissingCase{"profile", kProfileBeside,
                                std::string(message::kConversionFailed) +
                                    "（PDF/A のカラープロファイルを読めません）\n" + kProfileBeside +
                                    "\nfake: cannot read " + kProfileBeside}),
    [](const auto& row) { return std::string(row.param.label); });

// Not beside the program, the definition is taken from where the package installs it.
TEST(PdfAIntentDefinition, FoundWhereThePackageInstallsItWhenNotBesideTheProgram) {
    // Posix style single-quotes paths on the line. With nothing beside the program, the intent
    // definition comes from /usr/share/orvane, and a profile is added under
    // /usr/share/color/icc/ghostscript so the PDF/A has one to read.
    FakePlatform platform(PathStyle::Posix);
    platform.arguments = "/work/report.ps";
    platform.argumentWords = {"/work/report.ps"};
    platform.addFile("/work/report.ps");
    platform.files[platform.settingsFilePath()] = {{"PDFOUT", "Kind", "PDFA"}};
    platform.addFile("/usr/share/orvane/pdfa-output-intent.ps", "%!PS\n");
    platform.addFile("/usr/share/color/icc/ghostscript/srgb.icc", "icc");
    const MainResult result = runMain(platform);

    // If this fails, the message prints every operation the fake recorded.
    EXPECT_EQ(result.exitStatus, 0) << testing::PrintToString(platform.operations());
    ASSERT_EQ(platform.programCalls.size(), 1u);
    EXPECT_NE(platform.programCalls[0].commandLine.find(
                  "-sOutputFile='/work/report.pdf' '/usr/share/orvane/pdfa-output-intent.ps' -c "),
              std::string::npos)
        << platform.programCalls[0].commandLine;
}

}  // namespace
}  // namespace orvane
