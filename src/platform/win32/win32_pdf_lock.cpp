// Win32Platform::lockPdf: the lock that keeps two conversions of one user from making
// the same PDF at once is a file in the user's temporary folder, named by the PDF's
// full path as the file system compares names (without regard to case), held open
// without sharing. The system closes the handle when its holder dies, and the file
// goes with its last handle; unlike a mutex, it is not tied to the thread that took it.
#include <windows.h>


#include "platform/fingerprint.h"
#include "platform/win32/win32_handle.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_text.h"

namespace orvane::win32 {

namespace {

class LockFile final : public FileSystem::PdfLock {
public:
    explicit LockFile(UniqueFile file) : file_(std::move(file)) {}

private:
    UniqueFile file_;
};

}  // namespace

Outcome<std::unique_ptr<FileSystem::PdfLock>> Win32Platform::lockPdf(const std::string& pdf) {
    const Outcome<std::string> folder = temporaryFolder();
    if (!folder) return folder.failure();
    std::string path = *folder;
    if (!path.ends_with('\\')) path += '\\';
    path += "orvane-pdf-";
    path += fingerprint64(pathKey(pdf));
    path += ".lock";
    const Outcome<std::wstring> wide = toWide(path);
    if (!wide) return wide.failure();
    UniqueFile file(CreateFileW(wide->c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (file) return std::unique_ptr<FileSystem::PdfLock>(std::make_unique<LockFile>(std::move(file)));
    const DWORD error = GetLastError();
    // Held open by another conversion; or just let go by it, and going away with its
    // handle, for a moment refused to any new open.
    if (error == ERROR_SHARING_VIOLATION ||
        (error == ERROR_ACCESS_DENIED && GetFileAttributesW(wide->c_str()) != INVALID_FILE_ATTRIBUTES))
        return std::unique_ptr<FileSystem::PdfLock>{};
    std::string reason = "win32: CreateFileW ";
    reason += path;
    reason += " failed (error ";
    reason += std::to_string(error);
    reason += ")";
    return Failure{reason};
}

}  // namespace orvane::win32
