#pragma once
// Where Ghostscript's console program is on a Windows machine. Its installers do not
// add their folder to the search path, and the 64-bit one installs gswin64c.exe, so
// the search path alone misses most installations:
//   1. gswin32c.exe, 2. gswin64c.exe through the search path (never the current folder),
//      named by its bare name only where a prompt would find the same file;
//   3. the installations recorded in the registry, highest version first;
//   4. gs\gs<version>\bin under the program files folders, highest version first.
// The registry and the folders are looked at only when the search path has missed;
// a folder there that is not absolute (or still holds "%" or a quote) is passed over.

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace orvane::win32 {

Outcome<GhostscriptProgram> locateGhostscript();

// The folders a bare program name is looked up in, in order: the program's own
// folder, the system folders, then the absolute folders of PATH. Not the current
// folder, nor a relative PATH entry (which would mean it again).
std::vector<std::wstring> searchFolders();
// The same without the program's own folder: where a prompt (cmd.exe) also finds a
// program by its bare name, so that a pasted command line runs the same program.
std::vector<std::wstring> foldersReachedByName();

// The numbers of a version as Ghostscript names its installations ("10.04.0" is
// 10, 4, 0), so that versions compare by number: 10.x is above 9.x.
std::vector<unsigned> versionNumbers(std::wstring_view text);
// Whether version a is above version b; missing trailing numbers count as 0.
bool isNewer(const std::vector<unsigned>& a, const std::vector<unsigned>& b);

}  // namespace orvane::win32
