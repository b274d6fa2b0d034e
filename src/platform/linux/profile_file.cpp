#include "platform/linux/profile_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/linux/posix_io.h"

namespace orvane::profile {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
};

Span trimmed(std::string_view text, std::size_t begin, std::size_t end) {
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    return {begin, end};
}

std::string_view trimmed(std::string_view text) {
    const Span s = trimmed(text, 0, text.size());
    return text.substr(s.begin, s.end - s.begin);
}

char foldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (foldCase(a[i]) != foldCase(b[i])) return false;
    }
    return true;
}

std::size_t bodyStart(std::string_view content) {
    return content.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
}

// The line ending the file already uses: that of its first line, LF when it has none.
std::string_view lineEnding(std::string_view content) {
    const std::size_t lf = content.find('\n');
    return (lf != std::string_view::npos && lf > 0 && content[lf - 1] == '\r') ? "\r\n" : "\n";
}

// Where the wanted key is, or where it would go.
struct Location {
    bool sectionFound = false;
    bool keyFound = false;
    Span value;                 // the value without its blanks, when keyFound
    std::size_t anchorEnd = 0;  // end of the section's last key line (or its head), before "\n"
};

Location locate(std::string_view content, std::string_view section, std::string_view key) {
    section = trimmed(section);
    key = trimmed(key);
    Location found;
    bool inSection = false;
    std::size_t pos = bodyStart(content);
    while (pos < content.size()) {
        std::size_t end = content.find('\n', pos);
        if (end == std::string_view::npos) end = content.size();
        const std::size_t next = end < content.size() ? end + 1 : end;
        const Span line = trimmed(content, pos, end);
        const std::string_view text = content.substr(line.begin, line.end - line.begin);
        pos = next;
        if (text.empty() || text.front() == ';') continue;

        if (text.front() == '[') {
            const std::size_t close = text.rfind(']');
            if (close == std::string_view::npos) continue;  // neither a head nor a key
            // Only the first section of a name counts; the section ends at the next head.
            if (inSection) break;
            if (sameName(trimmed(text.substr(1, close - 1)), section)) {
                inSection = true;
                found.sectionFound = true;
                found.anchorEnd = end;
            }
            continue;
        }
        if (!inSection) continue;

        const std::size_t equals = text.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view name = trimmed(text.substr(0, equals));
        if (name.empty()) continue;
        if (sameName(name, key)) {
            found.keyFound = true;
            found.value = trimmed(content, line.begin + equals + 1, line.end);
            return found;
        }
        found.anchorEnd = end;
    }
    return found;
}

// --- files

enum class ReadResult { Read, Missing, Failed };

struct FileFacts {
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
};

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Closes now, reporting the error the kernel may only give at close time.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

ReadResult readWhole(const std::string& path, std::string& content, FileFacts& facts) {
    // O_NONBLOCK: a FIFO or device under the settings file's name must not hang the program.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFileSize) {
        return ReadResult::Failed;
    }
    facts = {st.st_mode, st.st_uid, st.st_gid};
    try {
        content.clear();
        content.reserve(static_cast<std::size_t>(st.st_size));
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return ReadResult::Failed;
            if (n == 0) break;
            content.append(buffer, static_cast<std::size_t>(n));
            if (static_cast<long long>(content.size()) > kMaxFileSize) return ReadResult::Failed;
        }
    } catch (const std::bad_alloc&) {
        return ReadResult::Failed;
    }
    return ReadResult::Read;
}

// The process's umask, read without changing it (umask() can only be read by setting it).
mode_t currentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("Umask:")) {
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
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
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) ::fsync(fd.get());
}

}  // namespace

std::string readValue(std::string_view content, std::string_view section, std::string_view key) {
    const Location found = locate(content, section, key);
    if (!found.keyFound) return {};
    return std::string(content.substr(found.value.begin, found.value.end - found.value.begin));
}

bool canStore(std::string_view section, std::string_view key, std::string_view value) {
    const auto hasLineBreak = [](std::string_view text) {
        return text.find_first_of("\r\n") != std::string_view::npos;
    };
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value)) return false;
    key = trimmed(key);
    return !key.empty() && key.front() != '[' && key.front() != ';' && key.find('=') == std::string_view::npos;
}

std::string withValue(std::string_view content, std::string_view section, std::string_view key,
                      std::string_view value) {
    if (!canStore(section, key, value)) return std::string(content);
    const Location found = locate(content, section, key);
    const std::string_view eol = lineEnding(content);
    std::string result;

    if (found.keyFound) {
        result.reserve(content.size() + value.size());
        result.append(content.substr(0, found.value.begin));
        result.append(value);
        result.append(content.substr(found.value.end));
        return result;
    }

    const std::string keyLine = std::string(trimmed(key)) + "=" + std::string(value);
    if (found.sectionFound) {
        result.reserve(content.size() + keyLine.size() + 2 * eol.size());
        if (found.anchorEnd < content.size()) {
            // The anchor line ends in "\n": the new key goes right behind it.
            result.append(content.substr(0, found.anchorEnd + 1));
            result.append(keyLine).append(eol);
            result.append(content.substr(found.anchorEnd + 1));
        } else {
            // The anchor is the file's last line and has no line ending yet.
            result.append(content).append(eol).append(keyLine).append(eol);
        }
        return result;
    }

    result.reserve(content.size() + section.size() + keyLine.size() + 3 * eol.size() + 2);
    result.append(content);
    if (content.size() > bodyStart(content) && content.back() != '\n') result.append(eol);
    result.append("[").append(trimmed(section)).append("]").append(eol);
    result.append(keyLine).append(eol);
    return result;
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

    FileDescriptor fd(::mkstemp(temporary.data()));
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
