/*
 * Implements the helpers declared in test_support.h with direct Win32 calls. Each code-page
 * conversion calls the API twice: once with no buffer to learn the size, then to fill a buffer of
 * exactly that size. The functions share no state; only TempFolder keeps one, its path, set once
 * when it is built.
 */
#include "test_support.h"

namespace testsupport {

namespace fs = std::filesystem;

std::string narrow(std::wstring_view text, UINT codePage) {
    if (text.empty()) return {};
    int size =
        WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring wide(std::string_view text, UINT codePage) {
    if (text.empty()) return {};
    int size = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

bool fitsAnsi(std::wstring_view text) {
    BOOL lossy = FALSE;
    // WC_NO_BEST_FIT_CHARS makes a character with only a near match count as lossy instead of
    // being mapped silently. Empty text makes the call fail and leaves lossy FALSE, so it counts
    // as fitting.
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                        &lossy);
    return !lossy;
}

std::wstring environment(const wchar_t* name) {
    DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return {};
    // The first call's size includes the terminating null and the second call's result does not,
    // so the resize drops it: "abc" gives 4, then 3.
    std::wstring value(size, L'\0');
    size = GetEnvironmentVariableW(name, value.data(), size);
    value.resize(size);
    return value;
}

std::wstring argumentText() {
    std::wstring_view line = GetCommandLineW();
    size_t at = 0;
    // A quoted name ends at the next quote; with no closing quote nothing is left. For "C:\a
    // b\x.exe"  -v the result is "-v".
    if (!line.empty() && line[0] == L'"') {
        size_t close = line.find(L'"', 1);
        at = close == std::wstring_view::npos ? line.size() : close + 1;
    } else {
        while (at < line.size() && line[at] != L' ' && line[at] != L'\t') ++at;
    }
    while (at < line.size() && (line[at] == L' ' || line[at] == L'\t')) ++at;
    return std::wstring(line.substr(at));
}

std::string readFile(const fs::path& file) {
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {};
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(handle, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(handle);
    return bytes;
}

bool writeFile(const fs::path& file, std::string_view bytes) {
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(handle);
    return ok && written == bytes.size();
}

TempFolder::TempFolder(const std::wstring& name) {
    wchar_t temp[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temp);
    path_ = fs::path(temp) / name;
    std::error_code ignored;
    fs::remove_all(path_, ignored);  // what a broken run left
    fs::create_directories(path_);
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // A read-only file would make remove_all fail, so each entry's attributes are reset first;
    // errors while walking are ignored.
    for (auto entry = fs::recursive_directory_iterator(path_, ignored); entry != fs::recursive_directory_iterator();
         entry.increment(ignored))
        SetFileAttributesW(entry->path().c_str(), FILE_ATTRIBUTE_NORMAL);
    fs::remove_all(path_, ignored);
}

}  // namespace testsupport
