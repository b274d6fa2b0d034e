#pragma once
// What every Windows test program shares (the test doubles, the platform's own tests
// and the driver of orvane.exe): text in UTF-8 and UTF-16, the environment, files
// read and written whole, and a temporary folder of the test's own.
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace testsupport {

// Text in the code page (UTF-8 unless another is named) and back.
std::string narrow(std::wstring_view text, UINT codePage = CP_UTF8);
std::wstring wide(std::string_view text, UINT codePage = CP_UTF8);
inline std::string utf8(std::wstring_view text) { return narrow(text); }
// True when the text survives a round trip through the system's ANSI code page.
bool fitsAnsi(std::wstring_view text);

std::wstring environment(const wchar_t* name);  // "" when unset
// The command line after the program's own name (quoted or not) and the blanks after it.
std::wstring argumentText();

// A file's bytes as they are on disk, read while others may hold it open; "" when it
// cannot be read.
std::string readFile(const std::filesystem::path& file);
bool writeFile(const std::filesystem::path& file, std::string_view bytes);

// Polls until the condition holds (true) or the limit passes (false).
template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        Sleep(30);
    }
    return condition();
}

// A fresh folder under the process's temporary folder, removed afterwards with
// everything in it, also what the test made read-only.
class TempFolder {
public:
    explicit TempFolder(const std::wstring& name);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::wstring& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace testsupport
