#pragma once
// Setting.ini's text: single keys of a Windows profile (INI) file, found and changed in
// the file's bytes the way the Windows profile routines do it, by code of our own.
// Pure functions on a string, no file access: the Windows build compiles this file too,
// to hold it against the system's own routines.
//
// The file format as this code reads it:
// - Lines end in LF or CRLF. A UTF-8 byte-order mark at the very start is skipped.
// - A line whose first non-blank character is "[" and that holds a "]" is a section
//   head; the name lies between the "[" and the last "]" on the line.
// - A line whose first non-blank character is ";" is a comment.
// - Any other line with an "=" is a key: the name before the first "=", the value
//   after it. Lines without "=", and keys before the first section head, are ignored.
// - Blanks (space, tab, carriage return) around section names, keys and values are
//   not part of them. Names match without regard to ASCII case.
// - When a section or a key appears twice, only the first one counts, for reading and
//   for writing alike.
//
// A write changes one line at most, or adds lines; every other byte of the file stays
// as it was, and added lines take the line ending the file already uses (LF for a new
// file). A value holding a line break cannot be stored as one key, so such a write is
// refused (see canStore) rather than let it smuggle in another key or section.
//
#include <string>
#include <string_view>

namespace orvane::profile {

// The value of the key in the section, without its surrounding blanks, however long;
// "" when the section or the key is missing.
std::string readValue(std::string_view content, std::string_view section, std::string_view key);

// Whether withValue can store this key at all. Refused: a line break (CR or LF) in any
// of the three; a key that is empty, holds "=", or starts with "[" or ";" (it would not
// read back as a key). Blanks around the section and key are ignored.
bool canStore(std::string_view section, std::string_view key, std::string_view value);

// The file content with the key set to the value: a present value replaced in place
// (the key keeps its spelling), a missing key added after the last key of its section,
// a missing section added at the end. Unchanged when canStore refuses.
std::string withValue(std::string_view content, std::string_view section, std::string_view key,
                      std::string_view value);

}  // namespace orvane::profile
