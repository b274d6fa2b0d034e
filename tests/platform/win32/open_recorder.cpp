// Stands in for the programs a user's Windows opens PDF files, folders, "mailto:" and
// web addresses with. The test prefix registers it as their "open" command with the
// target as its one argument ("%1"); it appends that argument, as UTF-8 on one line,
// to the file named by ORVANE_OPEN_LOG, so a test sees exactly what the shell was
// asked to open.
#include <windows.h>

#include <string>

#include "test_support.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    std::wstring log = testsupport::environment(L"ORVANE_OPEN_LOG");
    if (log.empty()) return 2;
    std::string line = testsupport::utf8(testsupport::argumentText()) + "\n";
    // Several requests may arrive at nearly the same time: append under a retry loop
    // instead of failing when another recorder has the file open.
    for (int attempt = 0; attempt < 200; ++attempt) {
        HANDLE file = CreateFileW(log.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            BOOL ok = WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
            CloseHandle(file);
            return ok ? 0 : 1;
        }
        Sleep(25);
    }
    return 1;
}
