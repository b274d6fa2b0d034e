#pragma once
// Setting.ini's text: single keys of a Windows profile (INI) file, found and changed in
// the file's bytes the way the Windows profile routines do it, by code of our own.
// Pure functions on a string, no file access: the Windows build compiles this file too,
// to hold it against the system's own routines.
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
