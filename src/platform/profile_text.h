#pragma once
// Setting.ini's text: single keys of a Windows profile (INI) file, found and changed in
// the file's bytes the way the Windows profile routines do it, by code of our own; and
// which encoding a file's bytes are in. Pure functions on a string, no file access:
// both backends use them (Linux for every file, Windows for the UTF-8 files its own
// routines cannot read), and the Windows tests hold them against the system's routines.
//
// The file format as the Windows routines read it (Wine's GetPrivateProfileString is
// the reference: tests/platform/win32/profile_differential_test.cpp holds this code
// against it on the same files):
// - Every LF and every CR ends a line (CRLF is one line break). A UTF-8 byte-order mark
//   at the very start is skipped.
// - Blanks are ASCII white space (space, tab, VT, FF, CR, LF) and Ctrl-Z; they are
//   dropped around lines, names and values. Other spaces, such as U+00A0, are text.
// - A line whose first non-blank character is "[" and that holds a "]" is a section
//   head; the name lies between the "[" and the last "]" on the line.
// - Any other line is a key: the name before the first "=", the value after it. A line
//   without "=" is a key without a value, which reads as "". There are no comments: a
//   line ";Path=x" is a key named ";Path". Keys before the first head belong to a
//   section named "".
// - Names match without regard to ASCII case (only ASCII: "Ä" is not "ä").
// - A value ends at its first NUL byte. Then one pair of matching double or single
//   quotes around it is dropped: Path="/srv/out dir" reads as /srv/out dir, and
//   Path=" a " as " a "; "a' and a lone " stay as they are. So is a name cut at a NUL.
// - When a section or a key appears twice, only the first one counts, for reading and
//   for writing alike.
//
// A write changes one line at most, or adds lines; every other byte of the file stays
// as it was, and added lines take the line break the file already uses (LF for a new
// file). A value holding a line break cannot be stored as one key, so such a write is
// refused (see canStore) rather than let it smuggle in another key or section.

#include <string>
#include <string_view>

namespace orvane::profile {

// The encoding of a settings file, told from its bytes alone.
enum class Encoding {
    Ansi,     // none of the others: the system's ANSI code page (Windows); plain ASCII too
    Utf8,     // valid UTF-8, not plain ASCII, without a byte-order mark
    Utf8Bom,  // begins with the UTF-8 byte-order mark EF BB BF
    Utf16Le,  // begins with FF FE
    Utf16Be,  // begins with FE FF
};

// A byte-order mark decides; without one, bytes that are valid UTF-8 and not plain
// ASCII are UTF-8 (what Notepad writes by default), anything else the ANSI code page.
Encoding encodingOf(std::string_view bytes);

// Whether the file is kept in UTF-8 (with or without its mark).
inline bool isUtf8(Encoding encoding) { return encoding == Encoding::Utf8 || encoding == Encoding::Utf8Bom; }

// The text of a UTF-16 file (its mark already dropped) in UTF-8: an unpaired surrogate
// becomes U+FFFD, and a last odd byte is dropped.
std::string utf8FromUtf16(std::string_view bytes, bool bigEndian);

// The value of the key in the section as the Windows routines read it (see above),
// however long; "" when the section or the key is missing.
std::string readValue(std::string_view content, std::string_view section, std::string_view key);

// Whether withValue can store this key at all. Refused: a line break (CR or LF) or a
// NUL byte in any of the three; an empty section name; a key that is empty, holds "=",
// starts with "[" (it would read as a section head) or with ";" (people take such a
// line for a comment). Blanks around the section and key are ignored.
bool canStore(std::string_view section, std::string_view key, std::string_view value);

// The file content with the key set to the value: a present value replaced in place
// (the key keeps its spelling; a key without "=" gets one), a missing key added after
// the last key of its section (not after comments and lines without "="),
// a missing section added at the end. Unchanged when canStore refuses.
std::string withValue(std::string_view content, std::string_view section, std::string_view key,
                      std::string_view value);

}  // namespace orvane::profile
