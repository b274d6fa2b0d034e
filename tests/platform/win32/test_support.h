#pragma once
// Small helpers shared by the Windows test programs (the Ghostscript double, the open
// recorder, the clipboard holder and the driver). Header-only: each program is one
// translation unit plus this.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace testsupport {

// A file's bytes as they are on disk; empty when it cannot be read.
inline std::string readBytes(const std::filesystem::path& file) {
    std::string bytes;
    if (FILE* f = _wfopen(file.c_str(), L"rb")) {
        char buffer[4096];
        size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, got);
        fclose(f);
    }
    return bytes;
}

inline std::string utf8(std::wstring_view text) {
    if (text.empty()) return {};
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

inline std::wstring wide(std::string_view text) {
    if (text.empty()) return {};
    int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

inline std::wstring environment(const wchar_t* name) {
    DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return {};
    std::wstring value(size, L'\0');
    size = GetEnvironmentVariableW(name, value.data(), size);
    value.resize(size);
    return value;
}

// The command line after the program's own name (quoted or not) and the blanks after it.
inline std::wstring argumentText() {
    std::wstring_view line = GetCommandLineW();
    size_t at = 0;
    if (!line.empty() && line[0] == L'"') {
        size_t close = line.find(L'"', 1);
        at = close == std::wstring_view::npos ? line.size() : close + 1;
    } else {
        while (at < line.size() && line[at] != L' ' && line[at] != L'\t') ++at;
    }
    while (at < line.size() && (line[at] == L' ' || line[at] == L'\t')) ++at;
    return std::wstring(line.substr(at));
}

}  // namespace testsupport
