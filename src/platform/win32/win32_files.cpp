// The Windows platform's file operations around a conversion: what stands at a path,
// whether the PDF can be written, and the renames that keep the previous PDF.
#include <windows.h>

#include "filename/command_line_words.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_text.h"

namespace orvane::win32 {

namespace {

// A path as the W functions take it; nothing for a text that is no valid UTF-8 or
// that holds a NUL byte (toWide refuses both).
std::optional<std::wstring> widePath(const std::string& path) {
    Outcome<std::wstring> wide = toWide(path);
    if (!wide) return std::nullopt;
    return std::move(wide).value();
}

Failure lastError(const char* what, const std::string& path) {
    return Failure{std::string("win32: ") + what + " " + path + " failed (error " + std::to_string(GetLastError()) + ")"};
}

// Opens nothing that stays open: the handle is closed at once.
bool opens(const std::wstring& path, DWORD access, DWORD disposition, DWORD flags) {
    HANDLE file = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              disposition, flags, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

}  // namespace

std::vector<std::string> Win32Platform::argumentList() const { return splitCommandLineArguments(argumentText()); }

PathKind Win32Platform::pathKind(const std::string& path) {
    const std::optional<std::wstring> wide = widePath(path);
    if (!wide) return PathKind::Missing;
    const DWORD attributes = GetFileAttributesW(wide->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::Missing;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return PathKind::Folder;
    if (attributes & FILE_ATTRIBUTE_DEVICE) return PathKind::Other;
    return PathKind::File;
}

bool Win32Platform::canWriteFile(const std::string& path) {
    const std::optional<std::wstring> wide = widePath(path);
    if (!wide) return false;
    const DWORD attributes = GetFileAttributesW(wide->c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_READONLY)) return false;
        // Opening for writing and deleting while sharing everything fails exactly
        // when another program holds the file open without sharing (a viewer
        // typically opens a PDF so): it could be neither replaced nor moved.
        return opens(*wide, GENERIC_WRITE | DELETE, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    }
    if (GetLastError() != ERROR_FILE_NOT_FOUND) return false;  // no folder, no access
    // Whether the folder takes a new file only shows by making one: made under the
    // PDF's own name, which is free, and gone again when its handle closes.
    return opens(*wide, GENERIC_WRITE | DELETE, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE);
}

Status Win32Platform::moveFile(const std::string& from, const std::string& to) {
    const std::optional<std::wstring> wideFrom = widePath(from);
    const std::optional<std::wstring> wideTo = widePath(to);
    if (!wideFrom || !wideTo) return Failure{"win32: a file name that cannot reach the system"};
    // Within one folder a replacing move is a rename of the directory entry.
    if (!MoveFileExW(wideFrom->c_str(), wideTo->c_str(), MOVEFILE_REPLACE_EXISTING))
        return lastError("MoveFileExW", from);
    return succeeded();
}

Status Win32Platform::deleteFile(const std::string& path) {
    const std::optional<std::wstring> wide = widePath(path);
    if (!wide) return Failure{"win32: a file name that cannot reach the system"};
    if (!DeleteFileW(wide->c_str())) return lastError("DeleteFileW", path);
    return succeeded();
}

}  // namespace orvane::win32
