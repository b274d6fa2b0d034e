// Ghostscript's output as it arrives through a pipe, in pieces that end anywhere: the
// lines where it put a Latin font in place of a Japanese one (a name with a CMap) are
// found, each font once; no other line is, and a line without end costs no more than
// its start.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/font_substitutions.h"

namespace orvane {
namespace {

struct OutputCase {
    const char* name;
    // Stream 0 or 1. In TwoStreamsInterleaved, the two stream-0 pieces must join into one line
    // across the stream-1 line between them.
    std::vector<std::pair<int, std::string>> pieces;  // stream, bytes
    // Wanted font, then the font used in its place; empty when no line should count.
    std::vector<std::pair<std::string, std::string>> found;  // wanted, used
};

// Lets gtest print a case by its name rather than by its bytes.
std::ostream& operator<<(std::ostream& out, const OutputCase& row) { return out << row.name; }

// Kept in a constant so that EachFontOnce can repeat it and ALongLineIsNot can show that a good
// line still counts after an overlong one.
const std::string kRyumin = "Substituting font Courier for Ryumin-Light-RKSJ-H.\n";

// Expected pairs are in the order their lines end. In ALongLineIsNot, a line of 1 << 20 = 1048576
// x's followed by "-H." yields nothing, yet the kRyumin line after it is still found. In
// AnUnfinishedLineIsNotYet, nothing is found before the "\n".
const OutputCase kOutputs[] = {
    {"AShiftJisFont", {{0, kRyumin}}, {{"Ryumin-Light-RKSJ-H", "Courier"}}},
    {"AUnicodeFont", {{0, "Substituting font Courier for HeiseiMin-W3-UniJIS-UCS2-H.\n"}},
     {{"HeiseiMin-W3-UniJIS-UCS2-H", "Courier"}}},
    {"AVerticalFont", {{0, "Substituting font Helvetica for GothicBBB-Medium-V.\n"}},
     {{"GothicBBB-Medium-V", "Helvetica"}}},
    {"OnStandardErrorToo", {{1, kRyumin}}, {{"Ryumin-Light-RKSJ-H", "Courier"}}},
    {"WithACarriageReturn", {{0, "Substituting font Courier for Ryumin-Light-RKSJ-H.\r\n"}},
     {{"Ryumin-Light-RKSJ-H", "Courier"}}},
    {"InPiecesThatEndAnywhere",
     {{0, "Loading NimbusMonoPS-Regular font\nSubstit"}, {0, "uting font Cour"}, {0, "ier for Ryumin-Light-R"},
      {0, "KSJ-H.\nDone.\n"}},
     {{"Ryumin-Light-RKSJ-H", "Courier"}}},
    {"TwoStreamsInterleaved",
     {{0, "Substituting font Courier for Ryu"}, {1, "GPL Ghostscript warning\n"}, {0, "min-Light-RKSJ-H.\n"}},
     {{"Ryumin-Light-RKSJ-H", "Courier"}}},
    {"EachFontOnce", {{0, kRyumin + "Substituting font Courier for GothicBBB-Medium-RKSJ-H.\n" + kRyumin}},
     {{"Ryumin-Light-RKSJ-H", "Courier"}, {"GothicBBB-Medium-RKSJ-H", "Courier"}}},
    {"ALatinFontIsNot", {{0, "Substituting font Courier for NoSuchFont.\n"}}, {}},
    {"ANameEndingInHWithoutADashIsNot", {{0, "Substituting font Courier for Foo-BoldH.\n"}}, {}},
    {"ALineThatOnlyMentionsOneIsNot", {{0, "Page 1: Substituting font Courier for Ryumin-Light-RKSJ-H.\n"}}, {}},
    {"AnUnfinishedLineIsNotYet", {{0, "Substituting font Courier for Ryumin-Light-RKSJ-H."}}, {}},
    {"ALongLineIsNot",
     {{0, "Substituting font Courier for " + std::string(1 << 20, 'x') + "-H.\n"}, {0, kRyumin}},
     {{"Ryumin-Light-RKSJ-H", "Courier"}}},
};

class GhostscriptOutput : public testing::TestWithParam<OutputCase> {};

TEST_P(GhostscriptOutput, FindsTheJapaneseFontsALatinOneStoodFor) {
    SubstitutedJapaneseFonts fonts;
    // Every piece is fed in order before found() is read, so each row tests the whole output at
    // once.
    for (const auto& [stream, bytes] : GetParam().pieces) fonts.add(stream, bytes);
    std::vector<std::pair<std::string, std::string>> found;
    for (const FontSubstitution& substitution : fonts.found()) found.emplace_back(substitution.wanted, substitution.used);
    // Vectors compare element by element, so both the order and the absence of repeats are
    // checked.
    EXPECT_EQ(found, GetParam().found);
}

// Each instance is named after its row; these names are made of letters only, as gtest names must
// be.
INSTANTIATE_TEST_SUITE_P(Lines, GhostscriptOutput, testing::ValuesIn(kOutputs),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(GhostscriptOutputNotice, NamesTheFileTheFontAndWhatToInstall) {
    EXPECT_EQ(substitutionNotice("/home/user/帳票.ps", {"Ryumin-Light-RKSJ-H", "Courier"}),
              "orvane: /home/user/帳票.ps: 日本語のフォント Ryumin-Light-RKSJ-H の代わりに Courier が使われました。"
              "PDFの日本語は文字化けしています（日本語のフォントを入れてください: fonts-ipafont-mincho, "
              "fonts-ipafont-gothic）");
}

}  // namespace
}  // namespace orvane
