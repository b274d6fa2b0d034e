#include "platform/linux/profile_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/linux/posix_io.h"

namespace orvane::profile {

namespace {

enum class ReadResult { Read, Missing, Failed };

struct FileFacts {
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
};

ReadResult readWhole(const std::string& path, std::string& content, FileFacts& facts, std::string* reason = nullptr) {
    const auto failed = [&](std::string why) {
        if (reason) *reason = std::move(why);
        return ReadResult::Failed;
    };
    // O_NONBLOCK: a FIFO or device under the settings file's name must not hang the program.
    posix::Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    // ENOTDIR: a file stands where a folder of the path should be; nothing is there either.
    if (fd.get() < 0) return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing : failed(std::strerror(errno));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return failed(std::strerror(errno));
    // A folder in the file's place holds no settings: as missing, for reading (a write
    // then fails, and the settings window says so).
    if (S_ISDIR(st.st_mode)) return ReadResult::Missing;
    if (!S_ISREG(st.st_mode)) return failed("Not a regular file");
    if (st.st_size > kMaxFileSize) return failed(std::strerror(EFBIG));
    facts = {st.st_mode, st.st_uid, st.st_gid};
    try {
        content.clear();
        content.reserve(static_cast<std::size_t>(st.st_size));
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return failed(std::strerror(errno));
            if (n == 0) break;
            content.append(buffer, static_cast<std::size_t>(n));
            if (static_cast<long long>(content.size()) > kMaxFileSize) return failed(std::strerror(EFBIG));
        }
    } catch (const std::bad_alloc&) {
        return failed(std::strerror(ENOMEM));
    }
    return ReadResult::Read;
}

// The process's umask, read without changing it (umask() can only be read by setting it).
mode_t currentUmask() {
    std::string status;
    FileFacts facts;
    if (readWhole("/proc/self/status", status, facts) == ReadResult::Read) {
        const std::size_t line = status.find("\nUmask:");
        if (line != std::string::npos) {
            return static_cast<mode_t>(std::strtoul(status.c_str() + line + 7, nullptr, 8) & 0777);
        }
    }
    return 022;
}

// The file a write really replaces: a symbolic link is followed, so the link stays.
std::optional<std::string> writeTarget(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return std::nullopt;
    std::string target(resolved);
    std::free(resolved);
    return target;
}

void syncFolder(const std::string& folder) {
    // Makes the rename itself durable; a file system that cannot do this still renamed.
    posix::Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) ::fsync(fd.get());
}

}  // namespace

FileText readProfileFile(const std::string& path) {
    FileText read;
    FileFacts facts;
    switch (readWhole(path, read.content, facts, &read.reason)) {
    case ReadResult::Read: read.state = FileText::State::Read; break;
    case ReadResult::Missing: read.content.clear(); break;
    case ReadResult::Failed:
        read.state = FileText::State::Unreadable;
        read.content.clear();
        break;
    }
    return read;
}

std::string readProfileValue(const std::string& path, std::string_view section, std::string_view key) {
    std::string content;
    FileFacts facts;
    if (readWhole(path, content, facts) != ReadResult::Read) return {};
    return readValue(content, section, key);
}

bool writeProfileValue(const std::string& path, std::string_view section, std::string_view key,
                       std::string_view value) {
    if (!canStore(section, key, value)) return false;
    const std::optional<std::string> target = writeTarget(path);
    if (!target) return false;

    std::string content;
    FileFacts facts;
    const ReadResult read = readWhole(*target, content, facts);
    if (read == ReadResult::Failed) return false;
    const bool exists = read == ReadResult::Read;
    // The temporary file and rename would get past a read-only file; the owner meant it.
    if (exists && ::faccessat(AT_FDCWD, target->c_str(), W_OK, AT_EACCESS) != 0) return false;

    std::string updated;
    try {
        updated = withValue(content, section, key, value);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (exists && updated == content) return true;

    const std::size_t slash = target->rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target->substr(0, slash);
    const std::string base = slash == std::string::npos ? *target : target->substr(slash + 1);
    std::string temporary = folder + "/." + base.substr(0, 200) + "-XXXXXX";

    posix::Descriptor fd(::mkstemp(temporary.data()));
    if (fd.get() < 0) return false;
    const auto discard = [&] {
        ::unlink(temporary.c_str());
        return false;
    };
    if (exists) {
        // Keeping the owner needs privileges a user rarely has; without them the file
        // becomes ours, as any rewrite by us would make it.
        [[maybe_unused]] const int kept = ::fchown(fd.get(), facts.owner, facts.group);
    }
    const mode_t mode = exists ? (facts.mode & 07777) : (0666 & ~currentUmask());
    if (::fchmod(fd.get(), mode) != 0) return discard();
    if (!posix::writeAll(fd.get(), updated)) return discard();
    if (::fsync(fd.get()) != 0) return discard();
    if (!fd.close()) return discard();
    if (::rename(temporary.c_str(), target->c_str()) != 0) return discard();
    syncFolder(folder);
    return true;
}

}  // namespace orvane::profile
