#pragma once
// UTF-8 <-> UTF-16 at the Win32 edge. Inside the program every text is UTF-8; every
// text and file name that crosses into Windows goes through the wide (W) functions.

#include <optional>
#include <string>
#include <string_view>

#include "platform/outcome.h"

namespace orvane::win32 {

// Fails (with the backend's name in the reason) when the text is not valid UTF-8 or
// holds a NUL byte (the system would take it as cut short there).
Outcome<std::wstring> toWide(std::string_view text);
// For texts that are not allowed to fail (a caption, a label): invalid bytes become U+FFFD.
std::wstring toWideLossy(std::string_view text);
// Unpaired surrogates become U+FFFD; never fails.
std::string toUtf8(std::wstring_view text);
// Whether the system's ANSI code page holds every character of the text exactly:
// no character replaced by the default one, none by a look-alike ("é" as "e").
bool fitsAnsiCodePage(std::wstring_view text);

}  // namespace orvane::win32
