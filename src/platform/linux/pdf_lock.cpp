#include "platform/linux/pdf_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/fingerprint.h"
#include "platform/linux/posix_io.h"

namespace orvane::posix {

namespace {

// A holder that lets go removes the file between another's open and its flock at
// most this many times in a row; beyond, something else plays with the folder.
constexpr int kAttempts = 16;

class FlockedFile final : public FileSystem::PdfLock {
public:
    FlockedFile(Descriptor file, std::string path) : file_(std::move(file)), path_(std::move(path)) {}
    // Removed while still locked: whoever opens the name next makes a new file, and
    // whoever opened this one before finds, once it has the lock, that the name no
    // longer leads to it.
    ~FlockedFile() override { ::unlink(path_.c_str()); }
    FlockedFile(const FlockedFile&) = delete;
    FlockedFile& operator=(const FlockedFile&) = delete;

private:
    Descriptor file_;
    std::string path_;
};

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The lock file's name: the folder as the system knows it, and the PDF's name.
Outcome<std::string> lockFileFor(const std::string& lockFolder, const std::string& pdf) {
    const std::size_t slash = pdf.rfind('/');
    const std::string folder = slash == 0 ? "/" : pdf.substr(0, slash);
    struct stat status {};
    if (slash == std::string::npos || ::stat(folder.c_str(), &status) != 0)
        return Failure{"cannot look at " + folder + ": " + std::strerror(errno)};
    const std::string identity =
        std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino) + "/" + pdf.substr(slash + 1);
    return lockFolder + "/pdf-" + fingerprint64(identity) + ".lock";
}

}  // namespace

Outcome<std::unique_ptr<FileSystem::PdfLock>> lockPdf(const std::string& lockFolder, const std::string& pdf) {
    if (pdf.find('\0') != std::string::npos || lockFolder.find('\0') != std::string::npos)
        return Failure{"a path holds a NUL byte"};
    const Outcome<std::string> path = lockFileFor(lockFolder, pdf);
    if (!path) return path.failure();
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        Descriptor file(::open(path->c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (file.get() < 0) return Failure{"cannot open " + *path + ": " + std::strerror(errno)};
        int locked;
        while ((locked = ::flock(file.get(), LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
        }
        if (locked != 0) {
            if (errno == EWOULDBLOCK) return std::unique_ptr<FileSystem::PdfLock>{};
            return Failure{"cannot lock " + *path + ": " + std::strerror(errno)};
        }
        struct stat held {};
        struct stat named {};
        if (::fstat(file.get(), &held) == 0 && ::stat(path->c_str(), &named) == 0 && sameFile(held, named))
            return std::unique_ptr<FileSystem::PdfLock>(std::make_unique<FlockedFile>(std::move(file), *path));
    }
    return Failure{"cannot lock " + *path + ": it keeps being replaced"};
}

}  // namespace orvane::posix
