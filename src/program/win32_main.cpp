// The Windows program: the conversion run (or the settings window) over Win32.
// Beside the Linux entry point in the composition root: the one place where the run
// and a backend meet (see linux_main.cpp).

#include <windows.h>

#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_running_mark.h"
#include "run/modOrvane.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // First, so that an installer started from now on sees the program running.
    orvane::win32::HoldRunningMark();
    orvane::win32::Win32Platform platform;
    orvane::RunProgram(platform);
}
