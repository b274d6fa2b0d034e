// Setting.ini on Windows: read whole, once, in the encoding its bytes show
// (profile::encodingOf), and written back in that encoding. The system's profile
// routines read and write only the ANSI code page and UTF-16: a UTF-8 file (what
// Notepad writes by default) is read and written by the program's own code
// (platform/profile_text.h), which the Linux program uses for every file; an ANSI or
// UTF-16 file, and a new one, are still written by WritePrivateProfileStringW. Every
// write makes the new file beside the old one and then puts it in its place, so that
// a program ended half way leaves the old file or the new one, never half of one.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/profile_text.h"
#include "platform/system_text.h"
#include "platform/utf8.h"
#include "platform/win32/win32_handle.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_text.h"

namespace orvane::win32 {

namespace {

// A settings file is a few lines long; anything beyond this is not taken for one.
constexpr LONGLONG kMaxSettingsSize = 64LL * 1024 * 1024;

// The system's words for an error, without the line break it ends them with.
std::string systemReason(DWORD error) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
        0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length > 0 && buffer ? std::wstring(buffer, length) : std::wstring();
    if (buffer) LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
    if (text.empty()) return "error " + std::to_string(error);
    return toUtf8(text) + " (" + std::to_string(error) + ")";
}

struct RawProfile {
    Platform::ProfileFile::State state = Platform::ProfileFile::State::Missing;
    std::string bytes;
    std::string reason;
};

// The file's bytes, opened so that nobody else is kept from it meanwhile.
RawProfile readRaw(const std::wstring& path) {
    using State = Platform::ProfileFile::State;
    const auto unreadable = [](DWORD error) { return RawProfile{State::Unreadable, {}, systemReason(error)}; };
    const UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return {};
        // A folder in the file's place holds no settings: as missing, for reading (a
        // write then fails, and the settings window says so).
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return {};
        return unreadable(error);
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) return unreadable(GetLastError());
    if (size.QuadPart > kMaxSettingsSize) return unreadable(ERROR_FILE_TOO_LARGE);
    RawProfile raw{State::Read, {}, {}};
    raw.bytes.resize(static_cast<std::size_t>(size.QuadPart));
    std::size_t got = 0;
    while (got < raw.bytes.size()) {
        DWORD n = 0;
        if (!ReadFile(file.get(), raw.bytes.data() + got, static_cast<DWORD>(raw.bytes.size() - got), &n, nullptr))
            return unreadable(GetLastError());
        if (n == 0) break;
        got += n;
    }
    raw.bytes.resize(got);
    return raw;
}

std::string fromAnsiCodePage(const std::string& bytes) {
    if (bytes.empty()) return {};
    const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), length);
    return toUtf8(wide);
}

// The file's text in UTF-8, as the profile routines would read it for the two
// encodings they know, and as Notepad wrote it for UTF-8.
std::string textOf(const std::string& bytes) {
    switch (profile::encodingOf(bytes)) {
    case profile::Encoding::Utf8: return bytes;
    case profile::Encoding::Utf8Bom: return utf8::withReplacementCharacters(bytes);
    case profile::Encoding::Utf16Le: return profile::utf8FromUtf16(std::string_view(bytes).substr(2), false);
    case profile::Encoding::Utf16Be: return profile::utf8FromUtf16(std::string_view(bytes).substr(2), true);
    case profile::Encoding::Ansi: break;
    }
    return fromAnsiCodePage(bytes);
}

Failure failed(const char* what, DWORD error) {
    return Failure{std::string("win32: ") + what + " failed: " + systemReason(error)};
}

// A name beside the file for its next content, not used before.
std::wstring newFileBeside(const std::wstring& path) {
    static unsigned counter = 0;
    return path + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter) + L".orvane-new";
}

Status writeBytes(const std::wstring& path, const std::string& bytes) {
    const UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return failed("CreateFileW", GetLastError());
    std::size_t put = 0;
    while (put < bytes.size()) {
        DWORD n = 0;
        if (!WriteFile(file.get(), bytes.data() + put, static_cast<DWORD>(bytes.size() - put), &n, nullptr) || n == 0)
            return failed("WriteFile", GetLastError());
        put += n;
    }
    if (!FlushFileBuffers(file.get())) return failed("FlushFileBuffers", GetLastError());
    return succeeded();
}

// Whether a rename over the file failed only because someone has it open just now:
// an editor, a search indexer, a preview or a sync tool reading it, or a conversion
// that starts at that moment. A file open for reading cannot be replaced until it is
// closed again, which such readers do within moments.
bool heldForAMoment(DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED; }

// How long a file held open is waited for before the write is given up, and how often
// the rename is tried meanwhile.
constexpr DWORD kHeldPatienceMs = 2000;
constexpr DWORD kHeldRetryMs = 50;

// The new file takes the old one's place in one step.
Status putInPlace(const std::wstring& made, const std::wstring& path) {
    const ULONGLONG start = GetTickCount64();
    while (!MoveFileExW(made.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        if (heldForAMoment(error) && GetTickCount64() - start < kHeldPatienceMs) {
            Sleep(kHeldRetryMs);
            continue;
        }
        DeleteFileW(made.c_str());
        return failed("MoveFileExW", error);
    }
    return succeeded();
}

}  // namespace

Platform::ProfileFile Win32Platform::readProfileFile(const std::string& file) {
    const Outcome<std::wstring> wide = toWide(file);
    if (!wide) return {};
    RawProfile raw = readRaw(*wide);
    if (raw.state != ProfileFile::State::Read) return {raw.state, {}, std::move(raw.reason)};
    return {ProfileFile::State::Read, textOf(raw.bytes), {}};
}

std::string Win32Platform::readProfileString(const std::string& file, const std::string& section,
                                             const std::string& key) {
    // A name cut at a NUL would name another section or key.
    if (holdsNul(section) || holdsNul(key)) return {};
    return profile::readValue(readProfileFile(file).text, section, key);
}

Status Win32Platform::writeProfileString(const std::string& file, const std::string& section, const std::string& key,
                                         const std::string& value) {
    auto wideFile = toWide(file);
    if (!wideFile) return wideFile.failure();
    auto wideSection = toWide(section);
    if (!wideSection) return wideSection.failure();
    auto wideKey = toWide(key);
    if (!wideKey) return wideKey.failure();
    auto wideValue = toWide(value);
    if (!wideValue) return wideValue.failure();

    const RawProfile raw = readRaw(*wideFile);
    if (raw.state == ProfileFile::State::Unreadable) return Failure{"win32: cannot read " + file + ": " + raw.reason};
    const bool exists = raw.state == ProfileFile::State::Read;
    if (exists) {
        // The new file would get past a read-only one; its owner meant it.
        const DWORD attributes = GetFileAttributesW(wideFile->c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
            return Failure{"win32: " + file + " is read-only"};
    }
    const profile::Encoding encoding = exists ? profile::encodingOf(raw.bytes) : profile::Encoding::Ansi;

    if (profile::isUtf8(encoding)) {
        // The system's routines know no UTF-8: the program's own code changes the one
        // line, every other byte (the byte-order mark too, when there is one) stays.
        if (!profile::canStore(section, key, value)) return Failure{"win32: the key cannot be stored: " + key};
        const std::string updated = profile::withValue(raw.bytes, section, key, value);
        if (updated == raw.bytes) return succeeded();
        const std::wstring made = newFileBeside(*wideFile);
        if (Status written = writeBytes(made, updated); !written) {
            DeleteFileW(made.c_str());
            return written;
        }
        return putInPlace(made, *wideFile);
    }

    // The profile routines would store a look-alike or "?" for what the code page lacks,
    // and the value would read back as another text. A UTF-16 file holds it all.
    if (encoding == profile::Encoding::Ansi && !fitsAnsiCodePage(*wideValue))
        return Failure{"win32: the ANSI code page cannot hold the value"};
    // The per-user Setting.ini comes with its folder, made by its first write.
    if (!settingsFolderToMake_.empty() && *wideFile == settingsFile_)
        CreateDirectoryW(settingsFolderToMake_.c_str(), nullptr);
    const std::wstring made = newFileBeside(*wideFile);
    if (exists) {
        if (Status copied = writeBytes(made, raw.bytes); !copied) {
            DeleteFileW(made.c_str());
            return copied;
        }
    }
    if (!WritePrivateProfileStringW(wideSection->c_str(), wideKey->c_str(), wideValue->c_str(), made.c_str())) {
        const Failure failure = failed("WritePrivateProfileStringW", GetLastError());
        DeleteFileW(made.c_str());
        return failure;
    }
    return putInPlace(made, *wideFile);
}

bool Win32Platform::profileCanHold(const std::string& file, const std::string& value) {
    auto wide = toWide(value);
    if (!wide) return false;
    if (auto wideFile = toWide(file)) {
        const RawProfile raw = readRaw(*wideFile);
        if (raw.state == ProfileFile::State::Read && profile::encodingOf(raw.bytes) != profile::Encoding::Ansi)
            return true;
    }
    return fitsAnsiCodePage(*wide);
}

void Win32Platform::pauseBeforeRereading(std::chrono::milliseconds pause) {
    Sleep(static_cast<DWORD>(pause.count()));
}

}  // namespace orvane::win32
