// A program of a batch for the tests of running several at once:
//   batch_member.exe <marker> <exit status> [<marker of another member>...]
// Writes its marker file, holding how it was asked to show its window ("show=<n>",
// the wShowWindow of its start-up information, or "show=none"), then waits for the
// markers of the others and ends with the given status. Two members that wait for each
// other both succeed only when they run at the same time: one that waits in vain (ten
// seconds at most, so that a broken test cannot hang) ends with kRanAlone instead.
#include <windows.h>

#include <chrono>
#include <cwchar>
#include <string>

#include "test_support.h"

namespace {

constexpr int kRanAlone = 100;
constexpr std::chrono::seconds kWaitLimit{10};

std::string showOfStart() {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    if (!(startup.dwFlags & STARTF_USESHOWWINDOW)) return "show=none";
    return "show=" + std::to_string(startup.wShowWindow);
}

bool appeared(const wchar_t* marker) {
    return testsupport::eventually([&] { return GetFileAttributesW(marker) != INVALID_FILE_ATTRIBUTES; },
                                   kWaitLimit);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 2;
    if (!testsupport::writeFile(argv[1], showOfStart())) return 3;
    for (int i = 3; i < argc; ++i)
        if (!appeared(argv[i])) return kRanAlone;
    // Read as unsigned: an NTSTATUS such as 0xC0000005 is a status too.
    return static_cast<int>(std::wcstoul(argv[2], nullptr, 0));
}
