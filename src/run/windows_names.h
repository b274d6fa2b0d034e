#pragma once
// Names Windows does not take as they are written. Its path functions drop the closing
// dots and blanks of a name, so "report.ps." opens "report.ps", another file; and a
// name such as NUL or COM1, with any extension, is a device in every folder. Such
// names come from Linux, WSL or a Samba share. Each check looks at the text as given,
// before any path function changed it.

#include <string_view>

namespace orvane {

// "report.ps." or "report.ps ": a name that Windows would shorten. "." and ".." are
// the folder itself and its parent, not names.
bool endsInDotOrBlank(std::string_view name);
// CON, PRN, AUX, NUL, COM1–COM9, LPT1–LPT9 (also with ¹ ² ³), CONIN$, CONOUT$, in
// any case, read on the part before the first dot with the blanks before it ignored.
bool namesAWindowsDevice(std::string_view name);

// The message refusing a path with such a name among its folders or as its file
// (nullptr when every name is usable). Either separator counts: Windows takes both.
const char* windowsNameFault(std::string_view path);

}  // namespace orvane
