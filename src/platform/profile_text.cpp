#include "platform/profile_text.h"

#include <algorithm>
#include <optional>

#include "platform/utf8.h"

namespace orvane::profile {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t npos = std::string_view::npos;

// What the Windows routines take for blanks around names and values: ASCII white space
// and Ctrl-Z, the end mark of old DOS files. Other spaces (U+00A0, U+3000) are text.
bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == '\x1a'; }

bool isLineBreak(char c) { return c == '\n' || c == '\r'; }

struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
};

Span trimmed(std::string_view text, std::size_t begin, std::size_t end) {
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    return {begin, end};
}

std::string_view trimmed(std::string_view text) {
    const Span s = trimmed(text, 0, text.size());
    return text.substr(s.begin, s.end - s.begin);
}

std::string_view view(std::string_view content, Span span) {
    return content.substr(span.begin, span.end - span.begin);
}

// Text ends at its first NUL byte, as a C string handed to the Windows routines does.
std::string_view upToNul(std::string_view text) { return text.substr(0, text.find('\0')); }

// A name in the file: its blanks dropped first, then cut at a NUL (so "k \0" is "k ").
std::string_view storedName(std::string_view text) { return upToNul(trimmed(text)); }

// A name asked for: a C string to the Windows routines, which drop its blanks.
std::string_view askedName(std::string_view text) { return trimmed(upToNul(text)); }

char foldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// ASCII letters only: the Windows routines tell "Ä" from "ä".
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (foldCase(a[i]) != foldCase(b[i])) return false;
    }
    return true;
}

// A value as the Windows routines hand it out: without its blanks, up to a NUL, and
// then without one pair of matching double or single quotes around it.
std::string_view valueOf(std::string_view field) {
    std::string_view value = upToNul(trimmed(field));
    const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                        value.back() == value.front();
    return quoted ? value.substr(1, value.size() - 2) : value;
}

std::size_t bodyStart(std::string_view content) {
    return content.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
}

// A line and where the next one starts. Every CR and every LF ends a line, as for the
// Windows routines; a CRLF pair is one line break.
struct Line {
    Span text;  // without the line break
    std::size_t next = 0;
    bool hasLineBreak() const { return next > text.end; }
};

Line lineAt(std::string_view content, std::size_t pos) {
    const std::size_t end = content.find_first_of("\r\n", pos);
    if (end == npos) return {{pos, content.size()}, content.size()};
    const bool crlf = content[end] == '\r' && end + 1 < content.size() && content[end + 1] == '\n';
    return {{pos, end}, end + (crlf ? 2 : 1)};
}

// The line break the file already uses: its first one; LF when it has none.
std::string_view lineBreakOf(std::string_view content) {
    const std::size_t at = content.find_first_of("\r\n");
    if (at == npos || content[at] == '\n') return "\n";
    return at + 1 < content.size() && content[at + 1] == '\n' ? "\r\n" : "\r";
}

// The name of a section head ("[name]", up to the last "]"), or nothing for other lines.
std::optional<std::string_view> sectionName(std::string_view line) {
    if (line.empty() || line.front() != '[') return std::nullopt;
    const std::size_t close = line.rfind(']');
    if (close == npos) return std::nullopt;
    return storedName(line.substr(1, close - 1));
}

// Where the wanted key is, or where it would go.
struct Location {
    bool sectionFound = false;
    bool keyFound = false;
    // keyFound: whether the key's line holds "=" (a line without one is a key without
    // a value, which reads as ""); and everything after the "=" up to the line break,
    // or, without "=", the blanks after the name.
    bool hasEquals = false;
    Span field;
    // sectionFound: where a new key goes (after the section's last key, or its head)
    // and whether a line break must come first (that line is the file's last and has none).
    std::size_t insertAt = 0;
    bool breakFirst = false;

    void placeNewKeysAfter(const Line& line) {
        insertAt = line.next;
        breakFirst = !line.hasLineBreak();
    }
};

Location locate(std::string_view content, std::string_view section, std::string_view key) {
    section = askedName(section);
    key = askedName(key);
    Location found;
    const std::size_t body = bodyStart(content);
    // Keys above the first section head belong to a section without a name.
    bool inSection = section.empty();
    if (inSection) {
        found.sectionFound = true;
        found.insertAt = body;
    }
    for (std::size_t pos = body; pos < content.size();) {
        const Line line = lineAt(content, pos);
        pos = line.next;
        const Span text = trimmed(content, line.text.begin, line.text.end);
        const std::string_view words = view(content, text);
        if (words.empty()) continue;

        if (const auto name = sectionName(words)) {
            // Only the first section of a name counts; the section ends at the next head.
            if (inSection) break;
            if (sameName(*name, section)) {
                inSection = true;
                found.sectionFound = true;
                found.placeNewKeysAfter(line);
            }
            continue;
        }
        if (!inSection) continue;

        // Every other line is a key, a comment and a stray word too: the Windows
        // routines know no comments, so ";Path=x" is a key named ";Path".
        const std::size_t equals = words.find('=');
        if (sameName(storedName(words.substr(0, equals)), key)) {
            found.keyFound = true;
            found.hasEquals = equals != npos;
            found.field = {found.hasEquals ? text.begin + equals + 1 : text.end, line.text.end};
            return found;
        }
        // New keys go after the last real key, not after comments and stray words.
        if (equals != npos && words.front() != ';') found.placeNewKeysAfter(line);
    }
    return found;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

Encoding encodingOf(std::string_view bytes) {
    if (bytes.starts_with(kByteOrderMark)) return Encoding::Utf8Bom;
    if (bytes.starts_with("\xFF\xFE")) return Encoding::Utf16Le;
    if (bytes.starts_with("\xFE\xFF")) return Encoding::Utf16Be;
    const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return !ascii && utf8::isValid(bytes) ? Encoding::Utf8 : Encoding::Ansi;
}

std::string utf8FromUtf16(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size() * 3 / 2);
    const auto unit = [&](std::size_t at) -> char32_t {
        const auto b0 = static_cast<unsigned char>(bytes[at]);
        const auto b1 = static_cast<unsigned char>(bytes[at + 1]);
        return bigEndian ? (char32_t{b0} << 8 | b1) : (char32_t{b1} << 8 | b0);
    };
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
        const char32_t c = unit(at);
        if (c >= 0xD800 && c <= 0xDBFF && at + 3 < bytes.size()) {
            const char32_t low = unit(at + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                appendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
                at += 2;
                continue;
            }
        }
        appendUtf8(out, (c >= 0xD800 && c <= 0xDFFF) ? 0xFFFD : c);
    }
    return out;
}

std::string readValue(std::string_view content, std::string_view section, std::string_view key) {
    const Location found = locate(content, section, key);
    if (!found.keyFound || !found.hasEquals) return {};
    return std::string(valueOf(view(content, found.field)));
}

bool canStore(std::string_view section, std::string_view key, std::string_view value) {
    // A NUL would end the text for the Windows routines, and for this reader, early.
    const auto breaksOrEnds = [](std::string_view text) {
        return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
    };
    if (breaksOrEnds(section) || breaksOrEnds(key) || breaksOrEnds(value)) return false;
    // The section without a name is what comes before the first head; nothing is stored there.
    if (trimmed(section).empty()) return false;
    key = trimmed(key);
    return !key.empty() && key.front() != '[' && key.front() != ';' && key.find('=') == std::string_view::npos;
}

std::string withValue(std::string_view content, std::string_view section, std::string_view key,
                      std::string_view value) {
    if (!canStore(section, key, value)) return std::string(content);
    const Location found = locate(content, section, key);
    const std::string_view eol = lineBreakOf(content);
    std::string result;

    if (found.keyFound) {
        result.reserve(content.size() + value.size() + 1);
        // The whole of the old value goes, up to the line break, blanks and all: the new
        // one is then written once, with nothing of the old one around it, and storing
        // it again changes nothing.
        result.append(content.substr(0, found.field.begin));
        if (!found.hasEquals) result.append("=");
        result.append(value);
        result.append(content.substr(found.field.end));
        return result;
    }

    const std::string keyLine = std::string(trimmed(key)) + "=" + std::string(value);
    if (found.sectionFound) {
        result.reserve(content.size() + keyLine.size() + 2 * eol.size());
        result.append(content.substr(0, found.insertAt));
        if (found.breakFirst) result.append(eol);
        result.append(keyLine).append(eol);
        result.append(content.substr(found.insertAt));
        return result;
    }

    result.reserve(content.size() + section.size() + keyLine.size() + 3 * eol.size() + 2);
    result.append(content);
    if (content.size() > bodyStart(content) && !isLineBreak(content.back())) result.append(eol);
    result.append("[").append(trimmed(section)).append("]").append(eol);
    result.append(keyLine).append(eol);
    return result;
}

}  // namespace orvane::profile
