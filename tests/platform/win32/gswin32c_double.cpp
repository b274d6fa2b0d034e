// gswin32c.exe for the tests: a Windows console program that hands its job to the
// real Ghostscript on the Unix side and returns Ghostscript's exit status.
//
// Wine does not wait for a Unix program that a Windows program starts (its process
// handle is signalled at once), so this double starts the Unix helper
// gswin32c_helper.sh, which lives beside it, and waits for the file the helper writes
// when Ghostscript has finished:
//   <temp>\orvane-gs-<id>.args  the arguments, UTF-8, each ended by a NUL
//   <temp>\orvane-gs-<id>.done  Ghostscript's exit status (written last, by rename)
// Windows paths in the arguments (the -sOutputFile= value, a PDF/A's definition file and
// its profile's options, and the input file) are
// turned into Unix paths here, through Wine's own mapping, so names with blanks,
// Japanese characters or characters outside the code page reach Ghostscript intact.
//
// The helper is found through ORVANE_GS_HELPER (its Windows path), else beside the
// double; so a copy of the double installed elsewhere (as gswin64c.exe, under Program
// Files) still reaches it.
//
// When ORVANE_GS_LOG names a file, the command line as received is appended to it
// (UTF-8, one line), so a test sees exactly what the program under test passed.
//
// When ORVANE_GS_FAIL_AFTER_OUTPUT holds a number, the double fails as the real
// Ghostscript does on a broken file: it makes its output file first, writes the
// beginning of a PDF into it, and ends with that number as its exit status.
//
// When ORVANE_GS_WAIT_FOR names a file (its Windows path), the double does nothing
// after the log line until that file exists: a test looks at what the run did around
// a Ghostscript that is running, then lets it go on by making the file.
#include <windows.h>
#include <shellapi.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using testsupport::utf8;

// kernel32 of Wine exports this; on a real Windows it is missing and the double refuses.
using UnixFileName = char*(__cdecl*)(const wchar_t*);

UnixFileName unixFileNameFunction() {
    return reinterpret_cast<UnixFileName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
}

bool isWindowsPath(const std::wstring& text) {
    return (text.size() >= 3 && text[1] == L':' && (text[2] == L'\\' || text[2] == L'/')) ||
           text.rfind(L"\\\\", 0) == 0;
}

// A path Wine cannot map (its folder does not exist) goes to Ghostscript as a Unix
// path that does not exist either, so that Ghostscript fails on it as on Windows.
std::string unmappable(const std::wstring& path) {
    return "/nonexistent-windows-folder/" + utf8(path.substr(path.find_last_of(L"\\/") + 1));
}

std::string toUnix(UnixFileName convert, const std::wstring& path) {
    if (!isWindowsPath(path)) return utf8(path);
    char* unix = convert(path.c_str());
    if (!unix) return unmappable(path);
    std::string result = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

std::wstring replaceAll(std::wstring text, const std::wstring& from, const std::wstring& to) {
    for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The output file's value is a Ghostscript pattern, where "%%" stands for "%": the
// folder is mapped as the real folder it names, and its percent signs doubled again.
std::string outputToUnix(UnixFileName convert, const std::wstring& value) {
    size_t cut = value.find_last_of(L"\\/");
    if (!isWindowsPath(value) || cut == std::wstring::npos) return utf8(value);
    std::wstring folder = replaceAll(value.substr(0, cut), L"%%", L"%");
    std::string unixFolder = toUnix(convert, folder);
    std::string escaped;
    for (char c : unixFolder) escaped += c == '%' ? std::string("%%") : std::string(1, c);
    return escaped + "/" + utf8(value.substr(cut + 1));
}

std::string translate(UnixFileName convert, const std::wstring& argument) {
    const std::wstring output = L"-sOutputFile=";
    if (argument.rfind(output, 0) == 0) return utf8(output) + outputToUnix(convert, argument.substr(output.size()));
    // Any other option whose value is a file (a PDF/A's -sOrvaneSRGBProfile= and
    // --permit-file-read=): the value mapped, the same file for both.
    const std::size_t equals = argument.find(L'=');
    if (argument.rfind(L"-", 0) == 0 && equals != std::wstring::npos && isWindowsPath(argument.substr(equals + 1)))
        return utf8(argument.substr(0, equals + 1)) + toUnix(convert, argument.substr(equals + 1));
    return toUnix(convert, argument);
}

// Several doubles run at once when several files are dropped together: each holds
// the log alone while it appends its line, and the others wait their turn (a few
// seconds at most).
HANDLE openForAppending(const std::wstring& file) {
    for (int tries = 0;; ++tries) {
        HANDLE handle = CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION || tries == 500)
            return handle;
        Sleep(10);
    }
}

bool appendLine(const std::wstring& file, const std::string& line) {
    HANDLE handle = openForAppending(file);
    if (handle == INVALID_HANDLE_VALUE) return false;
    std::string text = line + "\n";
    DWORD written = 0;
    BOOL ok = WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(handle);
    return ok;
}

std::wstring ownFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD size = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (size < path.size()) {
            path.resize(size);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L'\\') + 1);
}

// The output file as Ghostscript would open it: "%%" in the option is one "%".
std::wstring outputFileOf(wchar_t** arguments, int count) {
    const std::wstring option = L"-sOutputFile=";
    for (int i = 1; i < count; ++i) {
        std::wstring argument = arguments[i];
        if (argument.rfind(option, 0) == 0) return replaceAll(argument.substr(option.size()), L"%%", L"%");
    }
    return {};
}

int failAfterOutput(wchar_t** arguments, int count, int status) {
    std::wstring output = outputFileOf(arguments, count);
    if (!output.empty()) testsupport::writeFile(output, "%PDF-1.7\n% the beginning of a page that never ended\n");
    return status;
}

int fail(const char* why) {
    std::fprintf(stderr, "gswin32c double: %s\n", why);
    return 254;
}

}  // namespace

int wmain() {
    UnixFileName convert = unixFileNameFunction();
    if (!convert) return fail("this double runs only under Wine");

    std::wstring log = testsupport::environment(L"ORVANE_GS_LOG");
    if (!log.empty()) appendLine(log, utf8(GetCommandLineW()));
    const std::wstring waitFor = testsupport::environment(L"ORVANE_GS_WAIT_FOR");
    // A safety limit only, so that a test that never lets go ends instead of hanging.
    if (!waitFor.empty() &&
        !testsupport::eventually([&] { return GetFileAttributesW(waitFor.c_str()) != INVALID_FILE_ATTRIBUTES; },
                                 std::chrono::minutes(5)))
        return fail("nobody let the run go on");

    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments) return fail("cannot split the command line");
    std::wstring failWith = testsupport::environment(L"ORVANE_GS_FAIL_AFTER_OUTPUT");
    if (!failWith.empty()) {
        int status = failAfterOutput(arguments, count, _wtoi(failWith.c_str()));
        LocalFree(arguments);
        return status;
    }
    std::string request;
    for (int i = 1; i < count; ++i) request += translate(convert, arguments[i]) + '\0';
    LocalFree(arguments);

    wchar_t temp[MAX_PATH + 1];
    if (!GetTempPathW(MAX_PATH + 1, temp)) return fail("no temporary folder");
    std::wstring stem = std::wstring(temp) + L"orvane-gs-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                        std::to_wstring(GetTickCount64());
    std::wstring argsFile = stem + L".args";
    std::wstring doneFile = stem + L".done";
    if (!testsupport::writeFile(argsFile, request)) return fail("cannot write the request");

    // The helper is a Unix script; Wine starts it as a Unix program with the arguments
    // split by Windows rules. It gets the request as a Unix path.
    std::wstring helper = testsupport::environment(L"ORVANE_GS_HELPER");
    if (helper.empty()) helper = ownFolder() + L"gswin32c_helper.sh";
    std::wstring commandLine = L"\"" + helper + L"\" \"" + testsupport::wide(toUnix(convert, argsFile)) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        DeleteFileW(argsFile.c_str());
        return fail("cannot start gswin32c_helper.sh");
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    // A safety limit only, so that a broken helper ends the test instead of hanging it.
    if (!testsupport::eventually([&] { return GetFileAttributesW(doneFile.c_str()) != INVALID_FILE_ATTRIBUTES; },
                                 std::chrono::minutes(5)))
        return fail("the helper never finished");
    int status = 253;
    if (FILE* done = _wfopen(doneFile.c_str(), L"rb")) {
        if (std::fscanf(done, "%d", &status) != 1) status = 253;
        std::fclose(done);
    }
    DeleteFileW(doneFile.c_str());
    return status;
}
