/*
 * Checks how EPS figures are found and how they change the Ghostscript command. Whole runs through
 * runMain, one per fixture, pin the option and placement words that reach the command line on
 * Windows and on Linux, and show that a failed read leaves the plain command. epsFigure takes
 * FileEnds, a head and a tail of the file, and decides from their BoundingBox and HiResBoundingBox
 * comments whether a box came from the header or the trailer, was not found, or is unusable.
 * epsFigureOf gets those ends through the platform. For a DOS EPS it takes them from the
 * PostScript section that the binary header points to, and never from the preview.
 */
#include "run/eps_figure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "eps_fixtures.h"
#include "platform/fake/fake_platform.h"
#include "run/run_test_support.h"

namespace eps_fixtures {
// Lets gtest name a failing fixture by its file name instead of dumping its bytes.
void PrintTo(const Fixture& fixture, std::ostream* out) { *out << fixture.fileName; }
}  // namespace eps_fixtures

namespace orvane {

// Prints the four corners in the order left, bottom, right, top, so a failed box comparison shows
// its numbers.
void PrintTo(const EpsBox& box, std::ostream* out) {
    *out << box.left << ' ' << box.bottom << ' ' << box.right << ' ' << box.top;
}

namespace {

// --- the command each kind of file gets, in a whole run, on both platforms

std::string stemOf(const std::string& fileName) { return fileName.substr(0, fileName.find('.')); }

// Adds a trailing blank only to words that are not empty, so a fixture with no options or no
// placement adds nothing to the command: "" stays "", while "a b" becomes "a b ".
std::string withBlank(const std::string& words) { return words.empty() ? words : words + " "; }

// Each fixture is run through a whole conversion. Its options must come just before -sDEVICE, and
// its placement must come between "save pop" and -f.
class EpsCommand : public testing::TestWithParam<eps_fixtures::Fixture> {};

TEST_P(EpsCommand, OnWindows) {
    const eps_fixtures::Fixture& f = GetParam();
    const std::string input = std::string(R"(C:\Work\)") + f.fileName;
    // The input is quoted as a Windows argument would be, and copying is set to Yes. The clipboard
    // check at the end compares against the command that ran.
    FakePlatform platform = dropped('"' + input + '"', "Default", {.copy = "Yes"});
    platform.addFile(input, f.content);
    runMain(platform);
    ASSERT_EQ(platform.programCalls.size(), 1u);
    // The PDF is named after the file name up to its first dot, the same cut stemOf makes. Windows
    // paths are double-quoted.
    const std::string command = "gswin32c.exe -dSAFER -dNOPAUSE -dBATCH " + withBlank(f.options) +
                                R"(-sDEVICE=pdfwrite -sOutputFile="C:\Work\)" + stemOf(f.fileName) +
                                R"(.pdf" -c 300000 setvmthreshold save pop )" + withBlank(f.placement) + "-f \"" +
                                input + "\"";
    EXPECT_EQ(platform.programCalls[0].commandLine, command);
    EXPECT_EQ(platform.clipboard, pastedFromSearchPath(command))
        << "the clipboard gets the command that ran, Ghostscript named by its full path";
}

// The same command as on Windows, but with gs as the program, and with the output and input paths
// in single quotes.
TEST_P(EpsCommand, OnLinux) {
    const eps_fixtures::Fixture& f = GetParam();
    const std::string input = std::string("/home/u/") + f.fileName;
    FakePlatform platform(PathStyle::Posix);
    platform.ghostscript = {"", "gs"};
    platform.arguments = input;
    platform.addFile(input, f.content);
    runMain(platform);
    ASSERT_EQ(platform.programCalls.size(), 1u);
    EXPECT_EQ(platform.programCalls[0].commandLine,
              "gs -dSAFER -dNOPAUSE -dBATCH " + withBlank(f.options) + "-sDEVICE=pdfwrite -sOutputFile='/home/u/" +
                  stemOf(f.fileName) + ".pdf' -c 300000 setvmthreshold save pop " + withBlank(f.placement) +
                  "-f '" + input + "'");
}

// Each test is named after the fixture's label, so a failure names the kind of file.
INSTANTIATE_TEST_SUITE_P(Fixtures, EpsCommand, testing::ValuesIn(eps_fixtures::all()),
                         [](const auto& row) { return std::string(row.param.label); });

// A read that fails, of the file's ends or of a DOS file's PostScript.
struct UnreadCase {
    const char* fixture;
    // The name of the fake platform call that is made to fail.
    const char* operation;
};

class UnreadFigure : public testing::TestWithParam<UnreadCase> {};

// Looks the fixture up by label and makes one read fail. The command must then be exactly the
// plain one, with no options and no placement words, and the PDF still named logo.pdf.
TEST_P(UnreadFigure, KeepsThePlainCommand) {
    const std::string label = GetParam().fixture;
    const auto& fixtures = eps_fixtures::all();
    const auto fixture = std::find_if(fixtures.begin(), fixtures.end(), [&](const auto& f) { return f.label == label; });
    ASSERT_NE(fixture, fixtures.end());
    FakePlatform platform = dropped(R"(C:\Work\logo.eps)");
    platform.addFile(R"(C:\Work\logo.eps)", fixture->content);
    platform.fail(GetParam().operation);
    runMain(platform);
    ASSERT_EQ(platform.programCalls.size(), 1u);
    EXPECT_EQ(platform.programCalls[0].commandLine,
              R"(gswin32c.exe -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile="C:\Work\logo.pdf" )"
              R"(-c 300000 setvmthreshold save pop -f "C:\Work\logo.eps")");
}

// A header-box file whose ends cannot be read, and a DOS file that fails on either of its two
// reads. Each must still convert, with the plain command.
INSTANTIATE_TEST_SUITE_P(Reads, UnreadFigure,
                         testing::Values(UnreadCase{"boxAtStart", "readFileEnds"},
                                         UnreadCase{"dosWithTiff", "readFileEnds"},
                                         UnreadCase{"dosWithTiff", "readFilePart"}),
                         [](const auto& row) { return std::string(row.param.fixture) + "_" + row.param.operation; });

// --- what counts as an EPS with a usable box

struct FigureCase {
    const char* label;
    std::string content;
    EpsBoxPlace place;
    // Compared only when the place is Header or Trailer; for None or Unusable it is left empty.
    EpsBox box;
};

void PrintTo(const FigureCase& c, std::ostream* out) { *out << c.label; }

// An EPS must say EPSF on its first line, after a blank. The epsfLaterInTheFile and
// epsfNotAfterABlank cases show that without this, a box is not looked for at all.
const std::string kHeader = "%!PS-Adobe-3.0 EPSF-3.0\n";

class Figure : public testing::TestWithParam<FigureCase> {};

// The whole content is given as both the head and the tail, so any line can be found from either
// end. No sizes are passed, so nothing is treated as cut.
TEST_P(Figure, IsReadFromTheEnds) {
    const FigureCase& c = GetParam();
    const EpsFigure figure = epsFigure(FileEnds{c.content, c.content});
    EXPECT_EQ(figure.place, c.place);
    if (c.place == EpsBoxPlace::Header || c.place == EpsBoxPlace::Trailer) {
        EXPECT_EQ(figure.box, c.box);
    }
}

// Corners may be negative or fractional, and may follow the colon with no blank, or be separated
// by tabs. The first comment of a kind counts, and a HiRes box given before the plain box is the
// one taken. An (atend) is answered from the last %%Trailer, not from one inside
// BeginDocument/EndDocument; an unanswered HiRes (atend) falls back to the header box. A trailer
// BoundingBox does not replace a header box already given. Zero width, bottom above top, a count
// other than four, words and exponents all make the box Unusable.
INSTANTIATE_TEST_SUITE_P(
    Table, Figure,
    testing::Values(
        FigureCase{"negativeCorners", kHeader + "%%BoundingBox: -10 -20.5 30 40\n", EpsBoxPlace::Header,
                   {-10, -20.5, 30, 40}},
        FigureCase{"noBlankAfterColonAndTabs", kHeader + "%%BoundingBox:1\t2  3 4 \n", EpsBoxPlace::Header,
                   {1, 2, 3, 4}},
        FigureCase{"hiResFirstWins", kHeader + "%%HiResBoundingBox: 0 0 9.5 9.5\n%%BoundingBox: 0 0 10 10\n",
                   EpsBoxPlace::Header, {0, 0, 9.5, 9.5}},
        FigureCase{"firstOfAKindCounts", kHeader + "%%BoundingBox: 0 0 10 10\n%%BoundingBox: 0 0 0 0\n",
                   EpsBoxPlace::Header, {0, 0, 10, 10}},
        FigureCase{"hiResAtEndBoxInHeader",
                   kHeader + "%%BoundingBox: 0 0 10 10\n%%HiResBoundingBox: (atend)\n%%EndComments\n"
                             "%%Trailer\n%%HiResBoundingBox: 0.5 0.5 9.5 9.75\n",
                   EpsBoxPlace::Trailer, {0.5, 0.5, 9.5, 9.75}},
        FigureCase{"hiResAtEndNeverAnswered",
                   kHeader + "%%BoundingBox: 10 20 110 70\n%%HiResBoundingBox: (atend)\n%%EndComments\n"
                             "%%Trailer\n%%EOF\n",
                   EpsBoxPlace::Trailer, {10, 20, 110, 70}},
        FigureCase{"hiResAtEndAnsweredByABoxOnly",
                   kHeader + "%%BoundingBox: 0 0 10 10\n%%HiResBoundingBox: (atend)\n%%EndComments\n"
                             "%%Trailer\n%%BoundingBox: 0 0 50 50\n",
                   EpsBoxPlace::Trailer, {0, 0, 10, 10}},
        FigureCase{"bothAtEndOnlyTheBoxAnswered",
                   kHeader + "%%BoundingBox: (atend)\n%%HiResBoundingBox: (atend)\n%%EndComments\n"
                             "%%Trailer\n%%BoundingBox: 1 2 30 40\n",
                   EpsBoxPlace::Trailer, {1, 2, 30, 40}},
        FigureCase{"bothAtEndOnlyTheHiResAnswered",
                   kHeader + "%%BoundingBox: (atend)\n%%HiResBoundingBox: (atend)\n%%EndComments\n"
                             "%%Trailer\n%%HiResBoundingBox: 1.5 2 30 40.25\n",
                   EpsBoxPlace::Trailer, {1.5, 2, 30, 40.25}},
        FigureCase{"boxAtEndNeverAnsweredHiResInHeader",
                   kHeader + "%%BoundingBox: (atend)\n%%HiResBoundingBox: 0.5 0.5 9.5 9.5\n%%EndComments\n"
                             "%%Trailer\n%%EOF\n",
                   EpsBoxPlace::Trailer, {0.5, 0.5, 9.5, 9.5}},
        FigureCase{"bothAtEndNeitherAnswered",
                   kHeader + "%%BoundingBox: (atend)\n%%HiResBoundingBox: (atend)\n%%EndComments\n%%Trailer\n",
                   EpsBoxPlace::None, {}},
        FigureCase{"hiResAtEndAnsweredWithNoSize",
                   kHeader + "%%BoundingBox: 0 0 10 10\n%%HiResBoundingBox: (atend)\n%%EndComments\n"
                             "%%Trailer\n%%HiResBoundingBox: 0 0 0 0\n",
                   EpsBoxPlace::Unusable, {}},
        FigureCase{"hiResAtEndAnsweredWithNonsense",
                   kHeader + "%%BoundingBox: 0 0 10 10\n%%HiResBoundingBox: (atend)\n%%EndComments\n"
                             "%%Trailer\n%%HiResBoundingBox: a b c d\n",
                   EpsBoxPlace::Unusable, {}},
        FigureCase{"atEndAnsweredWithAtEnd",
                   kHeader + "%%BoundingBox: (atend)\n%%EndComments\n%%Trailer\n%%BoundingBox: (atend)\n",
                   EpsBoxPlace::Unusable, {}},
        FigureCase{"lastTrailerIsTheFiles",
                   kHeader + "%%BoundingBox: (atend)\n%%EndComments\n%%BeginDocument: inner.eps\n%%Trailer\n"
                             "%%BoundingBox: 1 1 2 2\n%%EndDocument\n%%Trailer\n%%BoundingBox: 0 0 50 40\n",
                   EpsBoxPlace::Trailer, {0, 0, 50, 40}},
        FigureCase{"zeroWidth", kHeader + "%%BoundingBox: 10 10 10 50\n", EpsBoxPlace::Unusable, {}},
        FigureCase{"upsideDown", kHeader + "%%BoundingBox: 0 50 10 10\n", EpsBoxPlace::Unusable, {}},
        FigureCase{"hiResOfNoSize", kHeader + "%%BoundingBox: 0 0 10 10\n%%HiResBoundingBox: 0 0 0 0\n",
                   EpsBoxPlace::Unusable, {}},
        FigureCase{"threeNumbers", kHeader + "%%BoundingBox: 0 0 96\n", EpsBoxPlace::Unusable, {}},
        FigureCase{"fiveNumbers", kHeader + "%%BoundingBox: 0 0 96 96 1\n", EpsBoxPlace::Unusable, {}},
        FigureCase{"notNumbers", kHeader + "%%BoundingBox: a b c d\n", EpsBoxPlace::Unusable, {}},
        FigureCase{"exponents", kHeader + "%%BoundingBox: 0 0 1e2 1e2\n", EpsBoxPlace::Unusable, {}},
        FigureCase{"boxAfterTheHeader", kHeader + "%%EndComments\n%%BoundingBox: 0 0 10 10\n", EpsBoxPlace::None, {}},
        FigureCase{"atEndWithoutTrailer", kHeader + "%%BoundingBox: (atend)\n%%EndComments\nshowpage\n",
                   EpsBoxPlace::None, {}},
        FigureCase{"atEndWithZeroTrailer", kHeader + "%%BoundingBox: (atend)\n%%Trailer\n%%BoundingBox: 0 0 0 0\n",
                   EpsBoxPlace::Unusable, {}},
        FigureCase{"epsfLaterInTheFile", "%!PS-Adobe-3.0\n%%Creator: EPSF-3.0\n%%BoundingBox: 0 0 10 10\n",
                   EpsBoxPlace::None, {}},
        FigureCase{"epsfNotAfterABlank", "%!PS-Adobe-3.0EPSF-3.0\n%%BoundingBox: 0 0 10 10\n", EpsBoxPlace::None,
                   {}},
        FigureCase{"plainPostScript", "%!PS\n0 0 moveto\n", EpsBoxPlace::None, {}},
        FigureCase{"empty", "", EpsBoxPlace::None, {}}),
    [](const auto& row) { return std::string(row.param.label); });

// --- only the ends are read, and a line cut at either end is not taken for whole

TEST(FigureEnds, ALineCutAtTheEndOfTheHeadIsNotRead) {
    // The head ends three bytes early, so its last line reads "0 0 96 9" with no newline.
    const std::string whole = kHeader + "%%BoundingBox: 0 0 96 96\n";
    const std::string head = whole.substr(0, whole.size() - 3);  // "...0 0 96 9"
    // The head is as long as the second argument, so its last line may be cut, and it is not read.
    EXPECT_EQ(epsFigure(FileEnds{head, whole}, head.size(), whole.size()).place, EpsBoxPlace::None);
    // The second argument is one byte more than the head, so the head is the whole file and its
    // last line counts.
    EXPECT_EQ(epsFigure(FileEnds{whole, whole}, whole.size() + 1, whole.size()).place, EpsBoxPlace::Header);
}

TEST(FigureEnds, ALineCutAtTheStartOfTheTailIsNotRead) {
    // The box is left to the trailer, so only the tail can answer it.
    const std::string head = kHeader + "%%BoundingBox: (atend)\n%%EndComments\n";
    const std::string tail = "%%Trailer\n%%BoundingBox: 0 0 96 96\n";
    // A tail shorter than the third argument is the whole file, so its first line, %%Trailer, is
    // read.
    EXPECT_EQ(epsFigure(FileEnds{head, tail}, 1024, tail.size() + 1).place, EpsBoxPlace::Trailer);
    EXPECT_EQ(epsFigure(FileEnds{head, tail}, 1024, tail.size()).place, EpsBoxPlace::None)
        << "the tail may have begun inside the line";
}

// 200000 newlines put a box beyond reach from either end. A box in the trailer at the file's end
// is found, but one deep in the body after the header is not, and neither is a trailer followed by
// the body. A missing file gives None rather than failing.
TEST(FigureEnds, AreReadAFewKilobytesEach) {
    const std::string body(200000, '\n');
    FakePlatform platform;
    platform.addFile(R"(C:\f\trailer.eps)", kHeader + "%%BoundingBox: (atend)\n" + body +
                                                 "%%Trailer\n%%BoundingBox: 0 0 96 96\n");
    platform.addFile(R"(C:\f\header.eps)", kHeader + body + "%%BoundingBox: 0 0 96 96\n");
    platform.addFile(R"(C:\f\distant trailer.eps)", kHeader + "%%BoundingBox: (atend)\n%%Trailer\n" +
                                                        "%%BoundingBox: 0 0 96 96\n" + body);
    EXPECT_EQ(epsFigureOf(platform, R"(C:\f\trailer.eps)").place, EpsBoxPlace::Trailer);
    EXPECT_EQ(epsFigureOf(platform, R"(C:\f\header.eps)").place, EpsBoxPlace::None);
    EXPECT_EQ(epsFigureOf(platform, R"(C:\f\distant trailer.eps)").place, EpsBoxPlace::None);
    EXPECT_EQ(epsFigureOf(platform, R"(C:\f\missing.eps)").place, EpsBoxPlace::None);
}

// Each comment line is 9 bytes of "%%+ font ", 90 F's and a newline: 100 bytes. With 60000 bytes
// of them, the box still lies inside the first 65536 bytes. With 70000 bytes of them, it lies
// beyond, and gives None.
TEST(FigureEnds, AHeaderIsReadUpTo64Kilobytes) {
    // Comment lines of 100 bytes, as many as reach the size before the box.
    const auto comments = [](std::size_t bytes) {
        std::string lines;
        while (lines.size() < bytes) lines += "%%+ font " + std::string(90, 'F') + "\n";
        return lines;
    };
    FakePlatform platform;
    platform.addFile(R"(C:\f\10k.eps)", kHeader + comments(10000) + "%%BoundingBox: 0 0 96 96\n%%EndComments\n");
    platform.addFile(R"(C:\f\60k.eps)", kHeader + comments(60000) + "%%BoundingBox: 0 0 96 96\n%%EndComments\n");
    platform.addFile(R"(C:\f\70k.eps)", kHeader + comments(70000) + "%%BoundingBox: 0 0 96 96\n%%EndComments\n");
    EXPECT_EQ(epsFigureOf(platform, R"(C:\f\10k.eps)").place, EpsBoxPlace::Header);
    EXPECT_EQ(epsFigureOf(platform, R"(C:\f\60k.eps)").place, EpsBoxPlace::Header);
    EXPECT_EQ(epsFigureOf(platform, R"(C:\f\70k.eps)").place, EpsBoxPlace::None);
}

// --- DOS EPS files: the PostScript the binary header points to, never the preview

using eps_fixtures::dosEps;
using eps_fixtures::dosHeader;
using eps_fixtures::previewBlock;

// A header box that is answered at once; the DOS cases wrap it in a binary header.
const std::string kBoxed = kHeader + "%%BoundingBox: 5 5 60 45\n%%EndComments\nshowpage\n";
// The same box, but given as (atend) and answered in the trailer.
const std::string kAtEnd = kHeader + "%%BoundingBox: (atend)\n%%EndComments\nshowpage\n%%Trailer\n"
                                     "%%BoundingBox: 5 5 60 45\n%%EOF\n";
const std::string kPreview = previewBlock("II*");

// dosHeader takes its offsets and lengths as 32-bit unsigned numbers; this narrows a part's size
// to fit.
std::uint32_t sizeOf(const std::string& part) { return static_cast<std::uint32_t>(part.size()); }

// Unlike Figure, this reads through epsFigureOf and the fake platform, so the binary header
// decides which bytes are examined.
class DosFigure : public testing::TestWithParam<FigureCase> {};

TEST_P(DosFigure, IsReadFromItsPostScript) {
    const FigureCase& c = GetParam();
    FakePlatform platform;
    platform.addFile(R"(C:\f\figure.eps)", c.content);
    const EpsFigure figure = epsFigureOf(platform, R"(C:\f\figure.eps)");
    EXPECT_EQ(figure.place, c.place);
    if (c.place == EpsBoxPlace::Header || c.place == EpsBoxPlace::Trailer) {
        EXPECT_EQ(figure.box, c.box);
    }
}

// The layouts show the header taking 30 bytes. Its first two values are the PostScript's offset
// and length, and its last two are the preview's. The PostScript is refused when it runs one byte
// past the file, starts past the end, starts inside the header or is empty. A header cut to 20
// bytes is refused too. So is EPS text after four bytes that make no full header: it is not read
// as if the file began there.
INSTANTIATE_TEST_SUITE_P(
    Table, DosFigure,
    testing::Values(
        FigureCase{"tiffAfter", dosEps(kBoxed, true), EpsBoxPlace::Header, {5, 5, 60, 45}},
        FigureCase{"wmfAfterBoxAtEnd", dosEps(kAtEnd, false), EpsBoxPlace::Trailer, {5, 5, 60, 45}},
        FigureCase{"tiffAfterBoxAtEnd", dosEps(kAtEnd, true), EpsBoxPlace::Trailer, {5, 5, 60, 45}},
        FigureCase{"previewBefore",
                   dosHeader(30 + sizeOf(kPreview), sizeOf(kAtEnd), 0, 0, 30, sizeOf(kPreview)) + kPreview + kAtEnd,
                   EpsBoxPlace::Trailer, {5, 5, 60, 45}},
        FigureCase{"noPreview", dosHeader(30, sizeOf(kBoxed)) + kBoxed, EpsBoxPlace::Header, {5, 5, 60, 45}},
        FigureCase{"postScriptThatIsNoEps", dosEps("%!PS-Adobe-3.0\n%%BoundingBox: 5 5 60 45\n", true),
                   EpsBoxPlace::None, {}},
        FigureCase{"postScriptPastTheEnd", dosHeader(30, sizeOf(kBoxed) + 1) + kBoxed, EpsBoxPlace::None, {}},
        FigureCase{"postScriptBeyondTheEnd", dosHeader(4000, sizeOf(kBoxed)) + kBoxed, EpsBoxPlace::None, {}},
        FigureCase{"postScriptInTheHeader", dosHeader(12, sizeOf(kBoxed) + 18) + kBoxed, EpsBoxPlace::None, {}},
        FigureCase{"noPostScript", dosHeader(30, 0) + kBoxed, EpsBoxPlace::None, {}},
        FigureCase{"headerCutShort", dosHeader(30, sizeOf(kBoxed)).substr(0, 20), EpsBoxPlace::None, {}},
        FigureCase{"epsAfterABrokenHeader", "\xC5\xD0\xD3\xC6" + kBoxed, EpsBoxPlace::None, {}}),
    [](const auto& row) { return std::string(row.param.label); });

// PostScript of over 300000 bytes, followed by a 100000-byte preview. Only two reads are made:
// 65536 bytes from the PostScript's start, at offset 30, and its last 8192 bytes. Both are
// measured within the PostScript section, so the preview after it is never read.
TEST(DosFigure, ALargePostScriptIsReadAtItsEndsOnly) {
    const std::string postScript = kHeader + "%%BoundingBox: (atend)\n%%EndComments\n" +
                                   std::string(300000, '\n') + "%%Trailer\n%%BoundingBox: 0 0 96 48\n%%EOF\n";
    const std::string preview(100000, 'T');
    FakePlatform platform;
    platform.addFile(R"(C:\f\large.eps)",
                     dosHeader(30, sizeOf(postScript), 0, 0, 30 + sizeOf(postScript), sizeOf(preview)) + postScript +
                         preview);

    const EpsFigure figure = epsFigureOf(platform, R"(C:\f\large.eps)");

    EXPECT_EQ(figure.place, EpsBoxPlace::Trailer);
    EXPECT_EQ(figure.box, (EpsBox{0, 0, 96, 48}));
    const std::string path = R"(C:\f\large.eps)";
    const std::vector<FakeCall> parts = platform.callsOf("readFilePart");
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].arguments, (std::vector<std::string>{path, "30", "65536"}));
    // For example, the tail read starts at 30 plus the PostScript's size minus 8192, which is
    // where the section ends less 8192 bytes.
    EXPECT_EQ(parts[1].arguments,
              (std::vector<std::string>{path, std::to_string(30 + postScript.size() - 8192), "8192"}));
}

}  // namespace
}  // namespace orvane
