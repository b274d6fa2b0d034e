#include "platform/win32/win32_running_mark.h"

#include <windows.h>

#include <vector>

namespace orvane::win32 {

namespace {

// A short (8.3) form and a long form name the same folder: the installer sees the
// long one, so both sides take that.
std::wstring longForm(const std::wstring& path) {
    DWORD size = GetLongPathNameW(path.c_str(), nullptr, 0);
    if (size == 0) return path;
    std::vector<wchar_t> buffer(size + 1);
    DWORD written = GetLongPathNameW(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    return written == 0 || written >= buffer.size() ? path : std::wstring(buffer.data(), written);
}

std::wstring programFolder() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD written = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (written == 0) return {};
        if (written < buffer.size()) {
            std::wstring path(buffer.data(), written);
            return path.substr(0, path.find_last_of(L'\\'));
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

std::wstring RunningMarkName(const std::wstring& programFolder) {
    std::wstring folder = longForm(programFolder);
    while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    // CharLowerW, as the installer calls it, on the whole string at once.
    if (!folder.empty()) CharLowerW(folder.data());
    for (wchar_t& c : folder)
        if (c == L'\\') c = L'/';
    return L"Local\\Orvane-" + folder;
}

void HoldRunningMark() {
    const std::wstring folder = programFolder();
    if (folder.empty()) return;
    // Never closed: the system releases it when the process ends, however it ends.
    CreateMutexW(nullptr, FALSE, RunningMarkName(folder).c_str());
}

}  // namespace orvane::win32
