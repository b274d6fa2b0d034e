// Texts fitted into a room of lines and columns, as the message boxes and the progress
// window take them: a line too wide loses its middle, a text too long its last lines.

#include "platform/text_fit.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace orvane {
namespace {

struct FitCase {
    const char* label;
    std::string text;
    std::size_t columns;
    std::size_t lines;
    std::string fitted;
    friend std::ostream& operator<<(std::ostream& out, const FitCase& row) { return out << row.label; }
};

std::string numberedLines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        if (i > 1) text += '\n';
        text += std::to_string(i);
    }
    return text;
}

class TextFit : public testing::TestWithParam<FitCase> {};

TEST_P(TextFit, KeepsTheStartAndTheEnd) {
    const std::string fitted = text_fit::fit(GetParam().text, GetParam().columns, GetParam().lines);
    EXPECT_EQ(fitted, GetParam().fitted);
    for (std::size_t start = 0; start <= fitted.size();) {
        const std::size_t end = std::min(fitted.find('\n', start), fitted.size());
        EXPECT_LE(text_fit::columns(std::string_view(fitted).substr(start, end - start)), GetParam().columns);
        start = end + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TextFit,
    testing::Values(
        FitCase{"shortTextAsItIs", "PDFファイルが見つかりません。", 40, 5, "PDFファイルが見つかりません。"},
        FitCase{"exactWidthAsItIs", "abcdefghij", 10, 5, "abcdefghij"},
        FitCase{"longLineLosesItsMiddle", "abcdefghijklmnopqrstuvwxyz", 11, 5, "abcde…vwxyz"},
        FitCase{"wideCharactersCountDouble", "あいうえおかきくけこ", 11, 5, "あい…くけこ"},
        FitCase{"mixedPath", "/home/山田/報告書/2024年度/第3四半期/売上報告書 最終版.ps", 30, 5,
                "/home/山田/報…報告書 最終版.ps"},
        FitCase{"eachLineOnItsOwn", "ファイル:\n/aaaaaaaaaaaaaaaaaaaaaaaaaa/b.ps", 12, 5, "ファイル:\n/aaaa…a/b.ps"},
        FitCase{"asManyLinesAsTheRoomAsItIs", numberedLines(3), 10, 3, numberedLines(3)},
        FitCase{"moreLinesThanTheRoomSayHowMany", numberedLines(300), 20, 4, "1\n2\n3\nほか 297 行"},
        FitCase{"aRoomOfOneLineStillSaysWhatIsLeftOut", numberedLines(3), 10, 1, "1\nほか 2 行"},
        FitCase{"aBrokenByteIsKeptWhole", "ab\xff" "cdefghijkl", 7, 5, "ab\xff…jkl"}),
    [](const auto& row) { return std::string(row.param.label); });

// A toolkit measures by its font: the same rule, in its own unit.
TEST(TextFitByWidth, ElidesToTheRoomOfAnyMeasure) {
    const auto pixels = [](std::string_view character) { return character == "W" ? 12.0 : 6.0; };
    const std::string elided = text_fit::elideMiddle("WWWWWaaaaaaaaaaaaaaaa", 60.0, pixels);
    EXPECT_EQ(elided, "WW…aaaaa");
    EXPECT_LE(text_fit::widthOf(elided, pixels), 60.0);
}

}  // namespace
}  // namespace orvane
