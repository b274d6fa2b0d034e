// The Windows platform's file operations around a conversion: what stands at a path,
// whether the PDF can be written, and the renames and copies that keep the previous
// PDF.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/command_line_words.h"
#include "platform/win32/win32_handle.h"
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
    const UniqueFile file(CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, disposition, flags, nullptr));
    return static_cast<bool>(file);
}

// Reads up to `count` bytes from `offset` on into `bytes`; false on an error.
bool readAt(HANDLE file, std::uint64_t offset, std::size_t count, std::string& bytes) {
    bytes.resize(count);
    std::size_t got = 0;
    while (got < count) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset + got);
        at.OffsetHigh = static_cast<DWORD>((offset + got) >> 32);
        DWORD n = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(count - got, 1u << 20));
        if (!ReadFile(file, bytes.data() + got, want, &n, &at)) {
            if (GetLastError() == ERROR_HANDLE_EOF) break;
            return false;
        }
        if (n == 0) break;
        got += n;
    }
    bytes.resize(got);
    return true;
}

// Opens a file to read, shared with whoever writes or deletes it meanwhile; `size`
// gets its length. A folder does not open: CreateFileW opens one only when asked to.
Outcome<UniqueFile> openToRead(const std::string& path, std::uint64_t& size) {
    const std::optional<std::wstring> wide = widePath(path);
    if (!wide) return Failure{"win32: a file name that cannot reach the system"};
    UniqueFile file(CreateFileW(wide->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER length{};
    if (!file || !GetFileSizeEx(file.get(), &length)) return lastError("CreateFileW", path);
    size = static_cast<std::uint64_t>(length.QuadPart);
    return file;
}

// Copies what is left to read of one open file into another; false on an error.
bool copyBytes(HANDLE from, HANDLE to) {
    std::string buffer(1u << 16, '\0');
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(from, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) return false;
        if (got == 0) return true;
        for (DWORD done = 0; done < got;) {
            DWORD written = 0;
            if (!WriteFile(to, buffer.data() + done, got - done, &written, nullptr) || written == 0) return false;
            done += written;
        }
    }
}

// Opens `to` for writing its bytes anew. An existing file is truncated through its
// path, links followed: the same file with its other names and attributes. A missing
// one is made with CREATE_NEW, which fails on any name already there, a link that
// leads nowhere included.
UniqueFile openForCopy(const std::wstring& to, DWORD attributesOfNew) {
    UniqueFile file(CreateFileW(to.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file || GetLastError() != ERROR_FILE_NOT_FOUND) return file;
    return UniqueFile(
        CreateFileW(to.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, attributesOfNew, nullptr));
}

// The plain form of a path the system gave in its long form (\\?\C:\..., \\?\UNC\...),
// where the plain form stays short enough for every program.
std::wstring plainForm(std::wstring path) {
    const std::wstring unc = L"\\\\?\\UNC\\";
    const std::wstring local = L"\\\\?\\";
    std::wstring plain = path;
    if (path.rfind(unc, 0) == 0)
        plain = L"\\\\" + path.substr(unc.size());
    else if (path.rfind(local, 0) == 0)
        plain = path.substr(local.size());
    return plain.size() < MAX_PATH ? plain : path;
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
        // Opening for writing while sharing everything fails exactly when another
        // program holds the file open without sharing (a viewer typically opens a PDF
        // so): it could not be written. The folder has no say in writing a file.
        return opens(*wide, GENERIC_WRITE, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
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

Status Win32Platform::copyFile(const std::string& from, const std::string& to) {
    const std::optional<std::wstring> wideFrom = widePath(from);
    const std::optional<std::wstring> wideTo = widePath(to);
    if (!wideFrom || !wideTo) return Failure{"win32: a file name that cannot reach the system"};
    const UniqueFile source(CreateFileW(wideFrom->c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!source) return lastError("CreateFileW", from);
    const DWORD attributes = GetFileAttributesW(wideFrom->c_str());
    const bool readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
    const UniqueFile target(openForCopy(*wideTo, readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL));
    if (!target) return lastError("CreateFileW", to);
    if (!copyBytes(source.get(), target.get())) return lastError("WriteFile", to);
    return succeeded();
}

Status Win32Platform::writeNewFile(const std::string& path, const std::string& bytes) {
    const std::optional<std::wstring> wide = widePath(path);
    if (!wide) return Failure{"win32: a file name that cannot reach the system"};
    // CREATE_NEW fails on any name already there, a link that leads nowhere included.
    UniqueFile file(CreateFileW(wide->c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return lastError("CreateFileW", path);
    for (std::size_t done = 0; done < bytes.size();) {
        DWORD written = 0;
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        if (!WriteFile(file.get(), bytes.data() + done, piece, &written, nullptr) || written == 0) {
            const Failure failed = lastError("WriteFile", path);
            file.reset();  // closed, so that it can go
            DeleteFileW(wide->c_str());
            return failed;
        }
        done += written;
    }
    return succeeded();
}

Status Win32Platform::setPermissions(const std::string& path, unsigned permissions) {
    const std::optional<std::wstring> wide = widePath(path);
    if (!wide) return Failure{"win32: a file name that cannot reach the system"};
    const DWORD attributes = GetFileAttributesW(wide->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return lastError("GetFileAttributesW", path);
    // The read-only attribute is all Windows keeps of the bits; its ACLs follow the folder.
    DWORD wanted = (permissions & 0200) ? attributes & ~FILE_ATTRIBUTE_READONLY : attributes | FILE_ATTRIBUTE_READONLY;
    if (wanted == attributes) return succeeded();
    if (wanted == 0) wanted = FILE_ATTRIBUTE_NORMAL;
    if (!SetFileAttributesW(wide->c_str(), wanted)) return lastError("SetFileAttributesW", path);
    return succeeded();
}

Status Win32Platform::setHidden(const std::string& path, bool hidden) {
    const std::optional<std::wstring> wide = widePath(path);
    if (!wide) return Failure{"win32: a file name that cannot reach the system"};
    const DWORD attributes = GetFileAttributesW(wide->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return lastError("GetFileAttributesW", path);
    const DWORD wanted = hidden ? attributes | FILE_ATTRIBUTE_HIDDEN : attributes & ~FILE_ATTRIBUTE_HIDDEN;
    return wanted == attributes ? succeeded() : setAttributes(path, wanted);
}

Status Win32Platform::setAttributes(const std::string& path, unsigned attributes) {
    const std::optional<std::wstring> wide = widePath(path);
    if (!wide) return Failure{"win32: a file name that cannot reach the system"};
    // What GetFileAttributesW reports beyond these (compressed, encrypted, sparse, a
    // reparse point...) is no attribute SetFileAttributesW sets.
    constexpr DWORD kSettable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                                FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    const DWORD wanted = attributes & kSettable;
    if (!SetFileAttributesW(wide->c_str(), wanted == 0 ? FILE_ATTRIBUTE_NORMAL : wanted))
        return lastError("SetFileAttributesW", path);
    return succeeded();
}

std::optional<std::string> Win32Platform::finalPath(const std::string& path) {
    const std::optional<std::wstring> wide = widePath(path);
    if (!wide) return std::nullopt;
    const UniqueFile file(CreateFileW(wide->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file) return std::nullopt;
    std::wstring resolved(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = GetFinalPathNameByHandleW(file.get(), resolved.data(), static_cast<DWORD>(resolved.size()),
                                                     FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (size == 0) return std::nullopt;
        if (size < resolved.size()) {
            resolved.resize(size);
            break;
        }
        resolved.resize(size);  // the size it needs, its NUL included
    }
    return toUtf8(plainForm(resolved));
}

namespace {

// The user's temporary folder without its closing separator (a drive's root keeps its
// own); "" when the system cannot say.
std::wstring temporaryFolderPath() {
    wchar_t buffer[MAX_PATH + 1];
    const DWORD size = GetTempPathW(MAX_PATH + 1, buffer);
    if (size == 0 || size > MAX_PATH) return {};
    std::wstring folder(buffer, size);
    while (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();
    return folder;
}

}  // namespace

Outcome<std::string> Win32Platform::temporaryFolder() {
    const std::wstring folder = temporaryFolderPath();
    if (folder.empty()) return lastError("GetTempPathW", "");
    // %TEMP% may name a folder nobody made yet.
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return lastError("CreateDirectoryW", toUtf8(folder));
    return toUtf8(folder);
}

std::optional<std::string> Win32Platform::existingTemporaryFolder() {
    const std::wstring folder = temporaryFolderPath();
    if (folder.empty()) return std::nullopt;
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
    return toUtf8(folder);
}

std::optional<FileFacts> Win32Platform::fileFacts(const std::string& path) {
    const std::optional<std::wstring> wide = widePath(path);
    if (!wide) return std::nullopt;
    const DWORD attributes = GetFileAttributesW(wide->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    // Opened for no access at all: a file another program holds without sharing can
    // still be looked at. Backup semantics let the same call open a folder.
    const UniqueFile file(CreateFileW(wide->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION information{};
    if (!file || !GetFileInformationByHandle(file.get(), &information)) return std::nullopt;
    return FileFacts{
        .identity = {information.dwVolumeSerialNumber,
                     (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow},
        .isLink = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0,
        .linkCount = information.nNumberOfLinks,
        .permissions = (attributes & FILE_ATTRIBUTE_READONLY) ? 0444u : 0666u,
        .attributes = attributes,
    };
}

std::string Win32Platform::pathKey(const std::string& path) const {
    Outcome<std::wstring> wide = toWide(path);
    if (!wide || wide->empty()) return path;
    // File systems compare names by upper case in the invariant culture.
    std::wstring upper(wide->size(), L'\0');
    const int size = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide->c_str(),
                                   static_cast<int>(wide->size()), upper.data(), static_cast<int>(upper.size()),
                                   nullptr, nullptr, 0);
    if (size <= 0) return path;
    upper.resize(static_cast<std::size_t>(size));
    return toUtf8(upper);
}

Outcome<FileEnds> Win32Platform::readFileEnds(const std::string& path, std::size_t headBytes, std::size_t tailBytes) {
    std::uint64_t size = 0;
    const Outcome<UniqueFile> file = openToRead(path, size);
    if (!file) return file.failure();
    FileEnds ends;
    const std::uint64_t tailStart = size > tailBytes ? size - tailBytes : 0;
    if (!readAt(file->get(), 0, headBytes, ends.head) || !readAt(file->get(), tailStart, tailBytes, ends.tail))
        return lastError("ReadFile", path);
    return ends;
}

Outcome<std::string> Win32Platform::readFilePart(const std::string& path, std::uint64_t offset, std::size_t bytes) {
    std::uint64_t size = 0;
    const Outcome<UniqueFile> file = openToRead(path, size);
    if (!file) return file.failure();
    std::string part;
    if (offset < size && !readAt(file->get(), offset, bytes, part)) return lastError("ReadFile", path);
    return part;
}

}  // namespace orvane::win32
