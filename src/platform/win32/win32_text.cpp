#include "platform/win32/win32_text.h"

#include <windows.h>

#include "platform/system_text.h"

namespace orvane::win32 {

namespace {

std::wstring convert(std::string_view text, DWORD flags, int& size) {
    size = MultiByteToWideChar(CP_UTF8, flags, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (size <= 0) return {};
    std::wstring out(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, flags, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

}  // namespace

Outcome<std::wstring> toWide(std::string_view text) {
    // Every text an operation hands to the system passes here: one that would arrive
    // cut short at a NUL is refused for all of them at once.
    if (auto checked = refuseNul("win32", {text}); !checked) return checked.failure();
    if (text.empty()) return std::wstring();
    int size = 0;
    std::wstring out = convert(text, MB_ERR_INVALID_CHARS, size);
    if (size <= 0) return Failure{"win32: text is not valid UTF-8"};
    return out;
}

std::wstring toWideLossy(std::string_view text) {
    if (text.empty()) return {};
    int size = 0;
    return convert(text, 0, size);
}

std::string toUtf8(std::wstring_view text) {
    if (text.empty()) return {};
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                   nullptr);
    if (size <= 0) return {};
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

bool fitsAnsiCodePage(std::wstring_view text) {
    if (text.empty()) return true;
    const auto length = static_cast<int>(text.size());
    // A system whose ANSI code page is UTF-8 holds every valid text; the used-default
    // flag is not allowed with that code page.
    if (GetACP() == CP_UTF8)
        return WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, nullptr, 0, nullptr,
                                   nullptr) > 0;
    BOOL usedDefault = FALSE;
    int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), length, nullptr, 0, nullptr,
                                   &usedDefault);
    return size > 0 && !usedDefault;
}

}  // namespace orvane::win32
