// The Windows program: the conversion run (or the settings window) over Win32.

#include <windows.h>

#include "platform/win32/win32_platform.h"
#include "run/modOrvane.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    orvane::win32::Win32Platform platform;
    orvane::RunProgram(platform);
}
