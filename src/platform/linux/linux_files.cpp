// The Linux platform's file operations around a conversion: what stands at a path,
// whether the PDF can be written, and the renames and copies that keep the previous
// PDF. A few system calls each, so that the checks cost the run nothing it could
// measure.
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/linux/linux_platform.h"
#include "platform/linux/pdf_lock.h"
#include "platform/linux/posix_io.h"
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

// Opens the file as Ghostscript's "wb" will, with O_CREAT, for that is when the
// system applies fs.protected_regular (from 1 on: no one but its owner opens another
// user's file in a shared sticky folder that way), but without truncating it. A file
// this open had to make goes again: first tried with O_EXCL, so that it is known.
bool opensAsGhostscriptWill(const std::string& path) {
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    posix::Descriptor made(::open(path.c_str(), flags | O_EXCL, 0600));
    if (made.get() >= 0) return ::unlink(path.c_str()) == 0;
    if (errno != EEXIST) return false;
    const posix::Descriptor existing(::open(path.c_str(), flags, 0600));
    return existing.get() >= 0;
}

// Whether the process may rename and delete files it does not own in a sticky folder
// (CAP_FOWNER, which root has unless it was taken away).
bool overridesFileOwnership() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    return (data[CAP_FOWNER / 32].effective & (1u << (CAP_FOWNER % 32))) != 0;
}

// Reads up to `count` bytes from `offset` on into `bytes`; false on an error. The
// buffer starts at what the file's size leaves from there, and one byte more to see a
// file that grew meanwhile (then it grows to `count`): a page of PostScript does not
// cost the zeroing of a whole head's worth of memory.
bool readAt(int file, off_t offset, std::size_t count, off_t fileSize, std::string& bytes) {
    const std::size_t expected = fileSize > offset ? static_cast<std::size_t>(fileSize - offset) : 0;
    bytes.resize(std::min(count, expected + 1));
    std::size_t got = 0;
    while (got < count) {
        if (got == bytes.size()) bytes.resize(count);
        const ssize_t n = ::pread(file, bytes.data() + got, bytes.size() - got, offset + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return true;
}

// Opens a regular file to read, never a device or a pipe that would block; `status`
// gets its size.
Outcome<posix::Descriptor> openToRead(const std::string& path, struct stat& status) {
    if (auto checked = refuseNul("read a file", {path}); !checked) return checked.failure();
    posix::Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0) return systemFailure("cannot open", path);
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return systemFailure("cannot read", path);
    return file;
}

// Copies what is left to read of one open file into another; false on an error.
bool copyBytes(int from, int to) {
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (!posix::writeAll(to, std::string_view(buffer, static_cast<std::size_t>(n)))) return false;
    }
}

// Opens `to` for writing its bytes anew: an existing file through its path, links
// followed, so that it stays the file it is; a missing one made with O_EXCL, which
// never follows a link, so that no dangling link leads the bytes elsewhere.
int openForCopy(const std::string& to, bool& made) {
    const int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    made = false;
    const int existing = ::open(to.c_str(), flags | O_TRUNC);
    if (existing >= 0 || errno != ENOENT) return existing;
    made = true;
    return ::open(to.c_str(), flags | O_CREAT | O_EXCL, 0600);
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
    // An existing file is written into, as Ghostscript does: its folder has no say,
    // beyond what fs.protected_regular lets a shared sticky folder say.
    if (::stat(path.c_str(), &status) == 0) return S_ISREG(status.st_mode) && opensAsGhostscriptWill(path);
    if (errno != ENOENT) return false;
    // A link that leads nowhere: Ghostscript would make its target, which the open
    // here could not remove knowing it made it.
    if (::lstat(path.c_str(), &status) == 0) return mayAccess(folderOf(path), W_OK | X_OK);
    return opensAsGhostscriptWill(path);
}

bool LinuxPlatform::canMoveFile(const std::string& path) {
    if (holdsNul(path)) return false;
    const std::string folder = folderOf(path);
    struct stat name {};
    struct stat folderStatus {};
    if (::lstat(path.c_str(), &name) != 0 || ::stat(folder.c_str(), &folderStatus) != 0) return false;
    if (!mayAccess(folder, W_OK | X_OK)) return false;
    if ((folderStatus.st_mode & S_ISVTX) == 0) return true;
    // rename(2) in a sticky folder: the file's owner, the folder's owner, or a process
    // that may override file ownership; anyone else gets EPERM.
    const uid_t user = ::geteuid();
    return user == name.st_uid || user == folderStatus.st_uid || overridesFileOwnership();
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

Status LinuxPlatform::copyFile(const std::string& from, const std::string& to) {
    if (auto checked = refuseNul("copy a file", {from, to}); !checked) return checked;
    posix::Descriptor source(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat status {};
    if (source.get() < 0 || ::fstat(source.get(), &status) != 0) return systemFailure("cannot open", from);
    if (!S_ISREG(status.st_mode)) return Failure{"cannot copy " + from + ": not a regular file"};
    bool made = false;
    posix::Descriptor target(openForCopy(to, made));
    if (target.get() < 0) return systemFailure("cannot open", to);
    // umask has no say here: the copy is as private as the file it copies.
    if (made && ::fchmod(target.get(), status.st_mode & 07777) != 0) return systemFailure("cannot set the bits of", to);
    if (!copyBytes(source.get(), target.get()) || !target.close()) return systemFailure("cannot copy to", to);
    return succeeded();
}

Status LinuxPlatform::writeNewFile(const std::string& path, const std::string& bytes) {
    if (auto checked = refuseNul("write a file", {path}); !checked) return checked;
    posix::Descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.get() < 0) return systemFailure("cannot make", path);
    if (posix::writeAll(file.get(), bytes) && file.close()) return succeeded();
    const Failure failed = systemFailure("cannot write", path);
    ::unlink(path.c_str());
    return failed;
}

Status LinuxPlatform::setPermissions(const std::string& path, unsigned permissions) {
    if (auto checked = refuseNul("set permissions", {path}); !checked) return checked;
    if (::chmod(path.c_str(), static_cast<mode_t>(permissions & 07777)) != 0)
        return systemFailure("cannot set the bits of", path);
    return succeeded();
}

std::optional<std::string> LinuxPlatform::finalPath(const std::string& path) {
    if (holdsNul(path)) return std::nullopt;
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved) return std::nullopt;
    return std::string(resolved.get());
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
    struct stat status {};
    const Outcome<posix::Descriptor> file = openToRead(path, status);
    if (!file) return file.failure();
    FileEnds ends;
    const bool read =
        readAt(file->get(), 0, headBytes, status.st_size, ends.head) &&
        readAt(file->get(), std::max<off_t>(0, status.st_size - static_cast<off_t>(tailBytes)), tailBytes,
               status.st_size, ends.tail);
    if (!read) return systemFailure("cannot read", path);
    return ends;
}

Outcome<std::string> LinuxPlatform::readFilePart(const std::string& path, std::uint64_t offset, std::size_t bytes) {
    struct stat status {};
    const Outcome<posix::Descriptor> file = openToRead(path, status);
    if (!file) return file.failure();
    // pread refuses an offset beyond what off_t holds; no file reaches that far.
    if (offset >= static_cast<std::uint64_t>(status.st_size)) return std::string();
    std::string part;
    if (!readAt(file->get(), static_cast<off_t>(offset), bytes, status.st_size, part)) return systemFailure("cannot read", path);
    return part;
}

Outcome<std::unique_ptr<FileSystem::PdfLock>> LinuxPlatform::lockPdf(const std::string& pdf) {
    const Outcome<std::string> folder = temporaryFolder();
    if (!folder) return folder.failure();
    return posix::lockPdf(*folder, pdf);
}

}  // namespace orvane
