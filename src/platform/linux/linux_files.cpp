// The Linux platform's file operations around a conversion: what stands at a path,
// whether the PDF can be written, and the renames that keep the previous PDF. A few
// system calls each, so that the checks cost the run nothing it could measure.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/linux/linux_platform.h"
#include "platform/system_text.h"

namespace orvane {

namespace {

Failure systemFailure(const char* what, const std::string& path) {
    return Failure{std::string(what) + " " + path + ": " + std::strerror(errno)};
}

// The folder a name is made in: a rename or a new file needs write and search
// permission there, not on the file.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Asked with the effective ids, as the open would be; a read-only mount answers no.
bool mayAccess(const std::string& path, int mode) { return ::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0; }

// Reads up to `count` bytes from `offset` on into `bytes`; false on an error.
bool readAt(int file, off_t offset, std::size_t count, std::string& bytes) {
    bytes.resize(count);
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::pread(file, bytes.data() + got, count - got, offset + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return true;
}

}  // namespace

std::vector<std::string> LinuxPlatform::argumentList() const { return arguments_; }

PathKind LinuxPlatform::pathKind(const std::string& path) {
    struct stat status {};
    if (holdsNul(path) || ::stat(path.c_str(), &status) != 0) return PathKind::Missing;
    if (S_ISREG(status.st_mode)) return PathKind::File;
    if (S_ISDIR(status.st_mode)) return PathKind::Folder;
    return PathKind::Other;
}

bool LinuxPlatform::canWriteFile(const std::string& path) {
    if (holdsNul(path)) return false;
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
        if (!S_ISREG(status.st_mode) || !mayAccess(path, W_OK)) return false;
    } else if (errno != ENOENT) {
        return false;
    }
    return mayAccess(folderOf(path), W_OK | X_OK);
}

Status LinuxPlatform::moveFile(const std::string& from, const std::string& to) {
    if (holdsNul(from) || holdsNul(to)) return Failure{"a file name holds a NUL byte"};
    // rename(2) replaces the target in one step: no moment without a file there.
    if (::rename(from.c_str(), to.c_str()) != 0) return systemFailure("cannot rename", from);
    return succeeded();
}

Status LinuxPlatform::deleteFile(const std::string& path) {
    if (holdsNul(path)) return Failure{"a file name holds a NUL byte"};
    if (::unlink(path.c_str()) != 0) return systemFailure("cannot delete", path);
    return succeeded();
}

std::optional<FileFacts> LinuxPlatform::fileFacts(const std::string& path) {
    struct stat target {};
    struct stat name {};
    if (holdsNul(path) || ::stat(path.c_str(), &target) != 0 || ::lstat(path.c_str(), &name) != 0) return std::nullopt;
    return FileFacts{
        .identity = {static_cast<std::uint64_t>(target.st_dev), static_cast<std::uint64_t>(target.st_ino)},
        .isLink = S_ISLNK(name.st_mode),
        .linkCount = static_cast<unsigned>(target.st_nlink),
        .permissions = static_cast<unsigned>(target.st_mode & 07777),
    };
}

Outcome<FileEnds> LinuxPlatform::readFileEnds(const std::string& path, std::size_t headBytes, std::size_t tailBytes) {
    if (auto checked = refuseNul("read a file", {path}); !checked) return checked.failure();
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (file < 0) return systemFailure("cannot open", path);
    FileEnds ends;
    struct stat status {};
    const bool read = ::fstat(file, &status) == 0 && S_ISREG(status.st_mode) &&
                      readAt(file, 0, headBytes, ends.head) &&
                      readAt(file, std::max<off_t>(0, status.st_size - static_cast<off_t>(tailBytes)), tailBytes, ends.tail);
    const int error = errno;
    ::close(file);
    errno = error;
    if (!read) return systemFailure("cannot read", path);
    return ends;
}

}  // namespace orvane
