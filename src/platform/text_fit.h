#pragma once
// A text made to fit a room of so many lines, each so wide: what a message box or a
// progress label needs before it is drawn. The toolkits size a message box to its
// text (Qt, and Windows' MessageBox alike), so a list of 300 files or a path of 250
// characters would make it taller or wider than the screen, its OK button out of
// reach. A line too wide loses its middle ("…" in its place): the start and the end of
// a path say the most about it. A text of more lines than fit keeps its first lines and
// ends with one saying how many were left out.
//
// Widths are measured by a function of one character (its UTF-8 bytes): in columns,
// an East Asian wide character counting two (columnsOf), where no font is known; in
// pixels of the font, where the toolkit gives one.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/utf8.h"

namespace orvane::text_fit {

inline constexpr std::string_view kEllipsis = "…";

// "ほか n 行": the last line of a text cut short.
inline std::string linesLeftOut(std::size_t count) { return "ほか " + std::to_string(count) + " 行"; }

// The code point of the character at the start of `character`; a byte that is not a
// well-formed character stands for itself.
inline char32_t codePoint(std::string_view character) {
    const std::size_t length = utf8::characterLength(character, 0);
    const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(character[i])); };
    switch (length) {
    case 2: return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3: return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    case 4: return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
    default: return byte(0);
    }
}

// Whether a character takes two columns: the wide and fullwidth blocks of East Asian
// scripts (kana, kanji, hangul, fullwidth forms, CJK punctuation) and emoji.
inline bool isWide(char32_t c) {
    struct Range {
        char32_t first, last;
    };
    static constexpr Range kWide[] = {
        {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
        {0xA000, 0xA4CF},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE30, 0xFE4F}, {0xFF00, 0xFF60},
        {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
    };
    for (const Range& range : kWide)
        if (c >= range.first && c <= range.last) return true;
    return false;
}

// One column, two for a wide character.
inline double columnsOf(std::string_view character) { return isWide(codePoint(character)) ? 2 : 1; }

// The text's characters, each as its bytes; a byte that is not part of a well-formed
// character is one of its own, so nothing is ever cut in half or lost.
inline std::vector<std::string_view> characters(std::string_view text) {
    std::vector<std::string_view> split;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = std::max<std::size_t>(1, utf8::characterLength(text, at));
        split.push_back(text.substr(at, length));
        at += length;
    }
    return split;
}

template <class Width>
double widthOf(std::string_view text, const Width& width) {
    double total = 0;
    for (std::string_view character : characters(text)) total += width(character);
    return total;
}

inline double columns(std::string_view text) { return widthOf(text, columnsOf); }

// The line as it is when it fits `room`; otherwise its start, "…" and its end, as
// much of each as fits, the two about equal.
template <class Width>
std::string elideMiddle(std::string_view line, double room, const Width& width) {
    if (widthOf(line, width) <= room) return std::string(line);
    const std::vector<std::string_view> split = characters(line);
    const double budget = room - widthOf(kEllipsis, width);
    std::size_t head = 0;
    double used = 0;
    while (head < split.size() && used + width(split[head]) <= budget / 2) used += width(split[head++]);
    std::size_t tail = split.size();
    while (tail > head && used + width(split[tail - 1]) <= budget) used += width(split[--tail]);
    std::string elided;
    for (std::size_t i = 0; i < head; ++i) elided += split[i];
    elided += kEllipsis;
    for (std::size_t i = tail; i < split.size(); ++i) elided += split[i];
    return elided;
}

inline std::string elideMiddle(std::string_view line, std::size_t columns) {
    return elideMiddle(line, static_cast<double>(columns), columnsOf);
}

// The room a text is fitted into: at most `lines` lines (two at least: one of the
// text and the one that says what was left out), each at most `width` wide.
struct Room {
    double width;
    std::size_t lines;
};

// The text, each line elided in its middle to the room's width; with more lines than
// the room has, the first ones and "ほか n 行" for the rest.
template <class Width>
std::string fit(std::string_view text, Room room, const Width& width) {
    std::vector<std::string_view> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    const std::size_t roomLines = std::max<std::size_t>(2, room.lines);
    const std::size_t kept = lines.size() > roomLines ? roomLines - 1 : lines.size();
    std::string fitted;
    for (std::size_t i = 0; i < kept; ++i) {
        if (i > 0) fitted += '\n';
        fitted += elideMiddle(lines[i], room.width, width);
    }
    if (kept < lines.size()) fitted += '\n' + linesLeftOut(lines.size() - kept);
    return fitted;
}

inline std::string fit(std::string_view text, std::size_t columns, std::size_t lines) {
    return fit(text, Room{static_cast<double>(columns), lines}, columnsOf);
}

}  // namespace orvane::text_fit
