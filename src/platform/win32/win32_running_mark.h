#pragma once
// While orvane.exe runs it holds a named mutex that says so, for the installer and the
// uninstaller, which must not replace or remove a program in use. Both compute the
// same name from the program's folder:
//   "Local\Orvane-" + the folder's full long path, without a trailing "\",
//   lower-cased with CharLowerW, every "\" turned into "/"
// (a mutex name may hold no "\" after its namespace), e.g.
//   C:\Users\Ann\AppData\Local\Programs\Orvane -> Local\Orvane-c:/users/ann/appdata/local/programs/orvane
#include <string>

namespace orvane::win32 {

// The mutex name for a program folder given in any form (long or short, with or
// without a trailing separator).
std::wstring RunningMarkName(const std::wstring& programFolder);

// Creates the mark of this process's own folder and keeps it for the process's life.
// A mark that cannot be made only leaves the installer unwarned.
void HoldRunningMark();

}  // namespace orvane::win32
