#pragma once
// Setting.ini on Linux: single keys of a Windows profile (INI) file, read and written
// the way the Windows profile routines do it, by code of our own.
//
// The format, and what a change keeps: see profile_text.h.
//
// No Qt here: only the standard library and POSIX, so the fuzz build needs nothing else.

#include <string>
#include <string_view>

#include "platform/profile_text.h"

namespace orvane::profile {

// A settings file read whole: missing (a folder in its place too), read, or there but
// unreadable (no read permission, a device or pipe, larger than kMaxFileSize), with the
// system's reason.
struct FileText {
    enum class State { Missing, Read, Unreadable };
    State state = State::Missing;
    std::string content;
    std::string reason;
};
FileText readProfileFile(const std::string& path);

// The value of the key in the file at path; "" when the file is missing, unreadable,
// not a regular file or larger than kMaxFileSize, or the section or key is missing.
std::string readProfileValue(const std::string& path, std::string_view section, std::string_view key);

// Stores the value in the file at path, creating file, section and key as needed.
// The new content goes to a temporary file in the same folder, which is flushed to disk
// and then renamed over the old file, so the file is always either old or new, never
// half written. Returns false, leaving the old file untouched, when the value cannot
// be stored: canStore refuses, the folder is missing or not writable, the file exists
// but cannot be read or written (a read-only file stays read-only), or is larger than
// kMaxFileSize. A symbolic link is followed and stays a link; the file keeps its
// permission bits.
bool writeProfileValue(const std::string& path, std::string_view section, std::string_view key,
                       std::string_view value);

// A settings file is a few lines long; anything beyond this is not taken for one,
// rather than read whole into memory.
inline constexpr long long kMaxFileSize = 64LL * 1024 * 1024;

}  // namespace orvane::profile
