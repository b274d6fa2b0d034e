// A program that starts another, for the tests of what a stop and an end do to what a
// program started:
//   process_starter.exe <pid file> wait|leave <command line of the other program...>
// Starts the other program (by the rest of its own command line), writes its process
// id to the pid file, then with `wait` lives until it is ended (a minute at most, so
// that a broken test cannot hang), with `leave` writes "started" to its standard
// output and ends at once, leaving the other program holding its standard output and
// error.
#include <windows.h>

#include <string>

#include "test_support.h"

namespace {

// The command line after the first `words` words (no quotes in them).
std::wstring after(std::wstring line, int words) {
    std::size_t at = 0;
    for (int word = 0; word < words; ++word) {
        if (line[at] == L'"') at = line.find(L'"', at + 1) + 1;
        at = line.find(L' ', at);
        at = line.find_first_not_of(L' ', at);
    }
    return line.substr(at);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) return 2;
    const bool leave = std::wstring(argv[2]) == L"leave";
    std::wstring commandLine = after(GetCommandLineW(), 3);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (leave) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    }
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, leave, 0, nullptr, nullptr, &startup, &process))
        return 3;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (!testsupport::writeFile(argv[1], std::to_string(process.dwProcessId))) return 4;
    if (!leave) {
        Sleep(60000);
        return 5;
    }
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "started\n", 8, &written, nullptr);
    return 0;
}
