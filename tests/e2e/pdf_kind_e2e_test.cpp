// Each kind of PDF on the real Ghostscript: what its images become, its size, its text;
// a PDF/A read back with a library made for PDF structure (pikepdf, by Debian's
// Python); and a PDF/A that cannot have its output intent is a failed conversion,
// before Ghostscript or after it.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "run/run_messages.h"

namespace {

using namespace e2e;

// A page with a line of text and a photograph-like colour image: 600 by 600 samples,
// smooth colour ramps with noise, drawn on one inch (600 ppi).
const char* const kPhotoPage = R"(%!PS
/Helvetica findfont 18 scalefont setfont
72 720 moveto (Orvane kinds of PDF: the sample page) show
gsave
72 400 translate 72 72 scale
/row 1800 string def /y 0 def 7 srand
600 600 8 [600 0 0 -600 0 600] {
  0 1 599 {
    /x exch def
    row x 3 mul x 200 mul 600 idiv rand 48 mod add put
    row x 3 mul 1 add y 200 mul 600 idiv rand 48 mod add put
    row x 3 mul 2 add x y add 100 mul 600 idiv rand 48 mod add put
  } for
  /y y 1 add def
  row
} false 3 colorimage
grestore
showpage
)";

const char* const kSampleText = "Orvane kinds of PDF: the sample page";

// The x resolution of each image pdfimages lists (its 13th column).
std::vector<int> imagePpi(const fs::path& pdf) {
    const Finished listed = runProcess({{"pdfimages", "-list", pdf.string()}, {"PATH=/usr/bin:/bin"}, fs::current_path()});
    std::vector<int> ppi;
    const std::vector<std::string> rows = lines(listed.out);
    for (std::size_t i = 2; i < rows.size(); ++i) {
        std::istringstream columns(rows[i]);
        std::vector<std::string> words;
        for (std::string word; columns >> word;) words.push_back(word);
        if (words.size() >= 13) ppi.push_back(std::stoi(words[12]));
    }
    return ppi;
}

// Whether pdffonts lists every font as embedded (its "emb" column, after a name 36
// wide, a type 17 wide and an encoding 16 wide), and how many fonts it lists.
std::pair<bool, int> fontsEmbedded(const fs::path& pdf) {
    const Finished listed = runProcess({{"pdffonts", pdf.string()}, {"PATH=/usr/bin:/bin"}, fs::current_path()});
    bool all = listed.status == 0;
    int fonts = 0;
    const std::vector<std::string> rows = lines(listed.out);
    for (std::size_t i = 2; i < rows.size(); ++i) {
        if (rows[i].size() < 75) continue;
        ++fonts;
        all = all && rows[i].substr(72, 3) == "yes";
    }
    return {all, fonts};
}

struct KindCase {
    const char* label;
    const char* iniValue;
    int ppi;  // the image's resolution in the PDF
    friend std::ostream& operator<<(std::ostream& out, const KindCase& row) { return out << row.label; }
};

const KindCase kKinds[] = {
    {"default", "Default", 600}, {"screen", "Screen", 72},      {"ebook", "Ebook", 150},
    {"printer", "Printer", 300}, {"prepress", "Prepress", 300},
};

class PdfKindSample : public Orvane {
protected:
    // The sample converted with the kind; the PDF's path.
    fs::path converted(const std::string& iniValue) {
        settings("[PDFOUT]\nKind=" + iniValue + "\n");
        const fs::path ps = work() / (iniValue + ".ps");
        writeFile(ps, kPhotoPage);
        const Finished run = orvane({ps.string()});
        EXPECT_TRUE(run.exited) << run.err;
        EXPECT_EQ(run.status, 0) << run.err;
        return work() / (iniValue + ".pdf");
    }
};

TEST_F(PdfKindSample, EachKindDownsamplesTheImageAsItNamesAndKeepsTheText) {
    std::map<std::string, std::uintmax_t> sizes;
    for (const KindCase& kind : kKinds) {
        SCOPED_TRACE(kind.label);
        const fs::path pdf = converted(kind.iniValue);
        ASSERT_TRUE(fs::exists(pdf));
        EXPECT_EQ(imagePpi(pdf), std::vector<int>{kind.ppi});
        EXPECT_NE(pdfText(pdf).find(kSampleText), std::string::npos) << "the text is still text";
        sizes[kind.label] = fs::file_size(pdf);
        // For the record of what each kind makes of the sample.
        std::cout << "[ sample   ] " << kind.label << ": " << sizes[kind.label] << " bytes, " << kind.ppi << " ppi\n";
    }
    EXPECT_LE(sizes["screen"], sizes["ebook"]);
    EXPECT_LE(sizes["ebook"], sizes["printer"]);
}

// A PDF/A-2b read back by pikepdf: the metadata's part and conformance, the output
// intent with its ICC profile embedded (an RGB profile: "acsp" at byte 36, three
// components), no encryption. Prints "ok", or what is wrong.
const char* const kPdfAStructure = R"(
import sys, pikepdf
pdf = pikepdf.open(sys.argv[1])
faults = []
meta = pdf.open_metadata()
if meta.get('pdfaid:part') != '2': faults.append('pdfaid:part is %r' % meta.get('pdfaid:part'))
if meta.get('pdfaid:conformance') != 'B': faults.append('pdfaid:conformance is %r' % meta.get('pdfaid:conformance'))
if pdf.is_encrypted: faults.append('encrypted')
intents = pdf.Root.get('/OutputIntents')
if intents is None or len(intents) == 0:
    faults.append('no output intent')
else:
    intent = intents[0]
    if intent.get('/S') != pikepdf.Name('/GTS_PDFA1'): faults.append('output intent /S is %r' % intent.get('/S'))
    profile = intent.get('/DestOutputProfile')
    if profile is None or not isinstance(profile, pikepdf.Stream):
        faults.append('no embedded ICC profile')
    else:
        data = profile.read_bytes()
        if data[36:40] != b'acsp': faults.append('the embedded profile is not an ICC profile')
        if profile.get('/N') != 3: faults.append('the profile has %r components' % profile.get('/N'))
print('\n'.join(faults) if faults else 'ok')
)";

std::string pdfAFaults(const fs::path& pdf) {
    const Finished checked = runProcess(
        {{"/usr/bin/python3", "-c", kPdfAStructure, pdf.string()}, {"PATH=/usr/bin:/bin"}, fs::current_path()});
    return checked.out + checked.err;
}

TEST_F(PdfKindSample, PdfAIsAPdfA2bWithItsOutputIntentAndEmbeddedFonts) {
    const fs::path pdf = converted("PDFA");
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_EQ(pdfAFaults(pdf), "ok\n");
    const auto [embedded, fonts] = fontsEmbedded(pdf);
    EXPECT_GT(fonts, 0);
    EXPECT_TRUE(embedded) << "every font embedded";
    EXPECT_NE(pdfText(pdf).find(kSampleText), std::string::npos);
}

// The line the clipboard got, pasted into a shell as it is, makes the PDF/A again.
TEST_F(Orvane, TheCopiedPdfALineRunsAsPasted) {
    settings("[PDFOUT]\nKind=PDFA\n[Command]\nCopy=Yes\n");
    const fs::path ps = work() / "pasted.ps";
    writePostScript(ps, "pasted PDF/A");

    const Finished run = orvane({ps.string()}, true);
    keeperLeftOnX_ = true;
    ASSERT_TRUE(run.exited) << run.err;
    ASSERT_EQ(run.status, 0) << run.err;

    const std::vector<std::string> display = environment(true, standardPath());
    const std::string clipboard = runProcess({{"xclip", "-o", "-selection", "clipboard"}, display, work()}).out;
    EXPECT_NE(clipboard.find(" -dPDFA=2 "), std::string::npos) << clipboard;
    EXPECT_NE(clipboard.find(" '" + intentDefinition().string() + "' -c "), std::string::npos) << clipboard;
    const fs::path pdf = work() / "pasted.pdf";
    fs::remove(pdf);
    const Finished pasted = runProcess({{"sh", "-c", clipboard}, display, work()});
    EXPECT_EQ(pasted.status, 0) << pasted.err;
    EXPECT_EQ(pdfAFaults(pdf), "ok\n");
}

// A Ghostscript that goes first on PATH, records that it ran, and hands the run to the
// real one: as it is, or without the permission to read the profile.
std::string recordingGhostscript(const fs::path& mark, bool withoutPermission) {
    std::string script = "#!/bin/sh\n: > '" + mark.string() + "'\n";
    if (withoutPermission)
        script +=
            "for word; do shift; case \"$word\" in --permit-file-read=*) ;; *) set -- \"$@\" \"$word\" ;; esac; done\n";
    return script + "exec /usr/bin/gs \"$@\"\n";
}

TEST_F(Orvane, APdfAWithoutItsIntentDefinitionFailsBeforeGhostscript) {
    // The package's copy would be found after the one beside the program.
    if (fs::exists("/usr/share/orvane/" + std::string(kIntentDefinition)))
        GTEST_SKIP() << "an installed Orvane package provides the definition file";
    settings("[PDFOUT]\nKind=PDFA\n");
    tool("gs", recordingGhostscript(root_ / "gs-ran", false));
    fs::remove(intentDefinition());
    const fs::path ps = work() / "report.ps";
    writePostScript(ps, "no intent");
    writeFile(work() / "report.pdf", "previous");

    const Finished run = orvane({ps.string()});

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(kTitle + ": " + orvane::message::kConversionFailed +
                           "（PDF/A の出力インテントを定義するファイルを読めません）\n" + intentDefinition().string() +
                           "\n"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(root_ / "gs-ran")) << "Ghostscript did not start";
    EXPECT_EQ(readFile(work() / "report.pdf"), "previous");
}

// The definition file itself ends Ghostscript with an error status when the profile
// cannot be opened: the program sees the failure from the status alone.
TEST_F(Orvane, APdfAWhoseProfileGhostscriptMayNotReadFailsFromItsExitStatus) {
    settings("[PDFOUT]\nKind=PDFA\n");
    tool("gs", recordingGhostscript(root_ / "gs-ran", true));
    const fs::path ps = work() / "report.ps";
    writePostScript(ps, "no permission");
    writeFile(work() / "report.pdf", "previous");

    const Finished run = orvane({ps.string()});

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_TRUE(fs::exists(root_ / "gs-ran")) << "Ghostscript ran";
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(printedMessage(std::string(orvane::message::kConversionFailed) +
                                          "（Ghostscript の終了コード 1）")),
              std::string::npos)
        << run.err;
    EXPECT_EQ(readFile(work() / "report.pdf"), "previous") << "the previous PDF back";
}

}  // namespace
