/*
 * Finds and changes single keys of INI text held in a string. locate walks the lines once,
 * skipping a leading UTF-8 byte-order mark, blank lines and lines starting with ';'. It enters the
 * first section head whose name matches without regard to ASCII case, and stops at the wanted key
 * or at the next head, reporting either the value's span or the end of the section's last key
 * line. readValue copies that span out; withValue replaces it, inserts a key line after the
 * anchor, or appends a new section.
 */
#include "platform/linux/profile_text.h"

namespace orvane::profile {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Only space, tab and CR count; lines are split at LF, so the CR of a CRLF line is trimmed away
// here.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// Narrows [begin, end) from both sides; an all-blank range comes back with begin == end.
Span trimmed(std::string_view text, std::size_t begin, std::size_t end) {
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    return {begin, end};
}

std::string_view trimmed(std::string_view text) {
    const Span s = trimmed(text, 0, text.size());
    return text.substr(s.begin, s.end - s.begin);
}

char foldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// ASCII-only case folding: "Path" matches "PATH", and names of different lengths never match.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (foldCase(a[i]) != foldCase(b[i])) return false;
    }
    return true;
}

std::size_t bodyStart(std::string_view content) {
    return content.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
}

// The line ending the file already uses: that of its first line, LF when it has none.
std::string_view lineEnding(std::string_view content) {
    const std::size_t lf = content.find('\n');
    // For "a\r\nb" the first LF is at index 2, after a CR, giving "\r\n"; an LF at index 0 gives
    // "\n".
    return (lf != std::string_view::npos && lf > 0 && content[lf - 1] == '\r') ? "\r\n" : "\n";
}

// Where the wanted key is, or where it would go.
struct Location {
    bool sectionFound = false;
    bool keyFound = false;
    Span value;                 // the value without its blanks, when keyFound
    std::size_t anchorEnd = 0;  // end of the section's last key line (or its head), before "\n"
};

Location locate(std::string_view content, std::string_view section, std::string_view key) {
    section = trimmed(section);
    key = trimmed(key);
    Location found;
    bool inSection = false;
    std::size_t pos = bodyStart(content);
    while (pos < content.size()) {
        std::size_t end = content.find('\n', pos);
        if (end == std::string_view::npos) end = content.size();
        // A last line without LF makes next equal content.size(), which ends the loop.
        const std::size_t next = end < content.size() ? end + 1 : end;
        const Span line = trimmed(content, pos, end);
        const std::string_view text = content.substr(line.begin, line.end - line.begin);
        pos = next;
        if (text.empty() || text.front() == ';') continue;

        if (text.front() == '[') {
            // The name runs to the last ']': "[a]b]" has close 4 and names the section "a]b".
            const std::size_t close = text.rfind(']');
            if (close == std::string_view::npos) continue;  // neither a head nor a key
            // Only the first section of a name counts; the section ends at the next head.
            if (inSection) break;
            if (sameName(trimmed(text.substr(1, close - 1)), section)) {
                inSection = true;
                found.sectionFound = true;
                // Starting the anchor at the head puts a new key right below it when the section
                // has no keys yet.
                found.anchorEnd = end;
            }
            continue;
        }
        if (!inSection) continue;

        const std::size_t equals = text.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view name = trimmed(text.substr(0, equals));
        if (name.empty()) continue;
        if (sameName(name, key)) {
            found.keyFound = true;
            // The span is in the whole content's indices, from just after '=' to the line's end,
            // both trimmed.
            found.value = trimmed(content, line.begin + equals + 1, line.end);
            return found;
        }
        // Only lines with '=' and a non-empty name move the anchor, so a new key lands after them
        // and not after later lines without '='.
        found.anchorEnd = end;
    }
    return found;
}

}  // namespace

std::string readValue(std::string_view content, std::string_view section, std::string_view key) {
    const Location found = locate(content, section, key);
    if (!found.keyFound) return {};
    return std::string(content.substr(found.value.begin, found.value.end - found.value.begin));
}

bool canStore(std::string_view section, std::string_view key, std::string_view value) {
    // A line break in any of the three would start another line in the file.
    const auto hasLineBreak = [](std::string_view text) {
        return text.find_first_of("\r\n") != std::string_view::npos;
    };
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value)) return false;
    // After trimming, " ;x", "[x" and "a=b" are refused as keys.
    key = trimmed(key);
    return !key.empty() && key.front() != '[' && key.front() != ';' && key.find('=') == std::string_view::npos;
}

std::string withValue(std::string_view content, std::string_view section, std::string_view key,
                      std::string_view value) {
    if (!canStore(section, key, value)) return std::string(content);
    const Location found = locate(content, section, key);
    const std::string_view eol = lineEnding(content);
    std::string result;

    // Only the value's span is swapped, so the key's spelling and the blanks around the value
    // stay.
    if (found.keyFound) {
        result.reserve(content.size() + value.size());
        result.append(content.substr(0, found.value.begin));
        result.append(value);
        result.append(content.substr(found.value.end));
        return result;
    }

    const std::string keyLine = std::string(trimmed(key)) + "=" + std::string(value);
    if (found.sectionFound) {
        result.reserve(content.size() + keyLine.size() + 2 * eol.size());
        // Here content[anchorEnd] is '\n', so anchorEnd + 1 is where the next line begins.
        if (found.anchorEnd < content.size()) {
            // The anchor line ends in "\n": the new key goes right behind it.
            result.append(content.substr(0, found.anchorEnd + 1));
            result.append(keyLine).append(eol);
            result.append(content.substr(found.anchorEnd + 1));
        } else {
            // The anchor is the file's last line and has no line ending yet.
            result.append(content).append(eol).append(keyLine).append(eol);
        }
        return result;
    }

    result.reserve(content.size() + section.size() + keyLine.size() + 3 * eol.size() + 2);
    result.append(content);
    // A separator is added only when there is text past the byte-order mark without a final LF:
    // "a=1" becomes "a=1\n[S]\nk=v\n".
    if (content.size() > bodyStart(content) && content.back() != '\n') result.append(eol);
    result.append("[").append(trimmed(section)).append("]").append(eol);
    result.append(keyLine).append(eol);
    return result;
}

}  // namespace orvane::profile
