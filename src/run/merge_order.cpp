#include "run/merge_order.h"

#include <algorithm>
#include <array>
#include <compare>
#include <cstddef>

#include "platform/utf8.h"

namespace orvane {

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// A run of code points that fold onto another run one for one.
struct FoldedRange {
    char32_t first;
    char32_t last;
    char32_t foldsTo;  // what `first` becomes; the rest follow in order
};

// The folding of merge_order.h, one row per run. The gaps are characters that stay:
// × (U+00D7) between the Latin-1 capitals, and U+03A2, where Greek has no letter.
constexpr FoldedRange kFoldedRanges[] = {
    {U'A', U'Z', U'a'},
    {0xFF21, 0xFF3A, U'a'},  // Ａ-Ｚ
    {0xFF41, 0xFF5A, U'a'},  // ａ-ｚ
    {0xFF10, 0xFF19, U'0'},  // ０-９
    {0x00C0, 0x00D6, 0x00E0},  // À-Ö
    {0x00D8, 0x00DE, 0x00F8},  // Ø-Þ
    {0x0391, 0x03A1, 0x03B1},  // Α-Ρ
    {0x03A3, 0x03A9, 0x03C3},  // Σ-Ω
    {0x0410, 0x042F, 0x0430},  // А-Я
    {0x0400, 0x040F, 0x0450},  // Ѐ-Џ
};

char32_t folded(char32_t c) {
    for (const FoldedRange& range : kFoldedRanges)
        if (c >= range.first && c <= range.last) return range.foldsTo + (c - range.first);
    return c;
}

bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// The code point of the well-formed character of `length` bytes at `at`.
char32_t decoded(std::string_view text, std::size_t at, std::size_t length) {
    const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(text[at + i])); };
    if (length == 1) return byte(0);
    // The bits of the code point that the lead byte of a character of 2, 3 or 4 bytes holds.
    static constexpr std::array<char32_t, 5> kLeadBits{0, 0, 0x1F, 0x0F, 0x07};
    char32_t code = byte(0) & kLeadBits[length];
    for (std::size_t i = 1; i < length; ++i) code = (code << 6) | (byte(i) & 0x3F);
    return code;
}

// Walks a text one folded character at a time; a byte that is not part of a
// well-formed UTF-8 character reads as U+FFFD.
class FoldedText {
public:
    explicit FoldedText(std::string_view text) : text_(text) { read(); }

    bool atEnd() const { return at_ >= text_.size(); }
    char32_t current() const { return current_; }
    void next() {
        at_ += length_;
        read();
    }

private:
    void read() {
        if (atEnd()) return;
        length_ = utf8::characterLength(text_, at_);
        if (length_ == 0) {
            length_ = 1;
            current_ = kReplacementCharacter;
        } else {
            current_ = folded(decoded(text_, at_, length_));
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
    std::size_t length_ = 0;
    char32_t current_ = 0;
};

void skipLeadingZeros(FoldedText& text) {
    while (!text.atEnd() && text.current() == U'0') text.next();
}

std::size_t digitsAhead(FoldedText text) {
    std::size_t count = 0;
    for (; !text.atEnd() && isDigit(text.current()); text.next()) ++count;
    return count;
}

// Compares the numbers the digit runs at `left` and `right` write, moving both past
// their runs. Any length of digits: a number is never read into an integer that could
// overflow; without its leading zeros, the one with more digits is the larger.
std::strong_ordering compareNumbers(FoldedText& left, FoldedText& right) {
    skipLeadingZeros(left);
    skipLeadingZeros(right);
    const std::size_t leftDigits = digitsAhead(left);
    const std::size_t rightDigits = digitsAhead(right);
    std::strong_ordering order = leftDigits <=> rightDigits;
    for (std::size_t i = 0; i < std::min(leftDigits, rightDigits); ++i) {
        if (order == 0) order = left.current() <=> right.current();
        left.next();
        right.next();
    }
    // The longer number's remaining digits, so that both stand after their runs.
    for (std::size_t i = rightDigits; i < leftDigits; ++i) left.next();
    for (std::size_t i = leftDigits; i < rightDigits; ++i) right.next();
    return order;
}

// Steps 1 and 2 of merge_order.h on two texts. A digit and any other character compare
// by code point, whichever digit it is: no folded character other than a digit lies
// between "0" and "9", so a number sits in one place among the other characters.
std::strong_ordering compareFolded(std::string_view a, std::string_view b) {
    FoldedText left(a);
    FoldedText right(b);
    while (!left.atEnd() && !right.atEnd()) {
        if (isDigit(left.current()) && isDigit(right.current())) {
            if (const std::strong_ordering order = compareNumbers(left, right); order != 0) return order;
            continue;
        }
        if (const std::strong_ordering order = left.current() <=> right.current(); order != 0) return order;
        left.next();
        right.next();
    }
    // A text that ended is the beginning of the other: it comes first.
    if (left.atEnd() && right.atEnd()) return std::strong_ordering::equal;
    return left.atEnd() ? std::strong_ordering::less : std::strong_ordering::greater;
}

std::string_view fileNameOf(PathStyle style, std::string_view path) {
    const std::string_view separators = style == PathStyle::Windows ? "\\/" : "/";
    const std::size_t lastSeparator = path.find_last_of(separators);
    return lastSeparator == std::string_view::npos ? path : path.substr(lastSeparator + 1);
}

std::strong_ordering mergeOrder(PathStyle style, std::string_view a, std::string_view b) {
    if (const std::strong_ordering byName = compareFolded(fileNameOf(style, a), fileNameOf(style, b)); byName != 0)
        return byName;
    if (const std::strong_ordering byPath = compareFolded(a, b); byPath != 0) return byPath;
    return a <=> b;  // std::char_traits<char> compares bytes as unsigned: code point order
}

}  // namespace

bool mergesBefore(PathStyle style, std::string_view a, std::string_view b) { return mergeOrder(style, a, b) < 0; }

void sortForMerge(PathStyle style, std::vector<std::string>& paths) {
    std::sort(paths.begin(), paths.end(),
              [style](const std::string& a, const std::string& b) { return mergesBefore(style, a, b); });
}

}  // namespace orvane
