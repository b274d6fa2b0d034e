#include "platform/linux/clipboard_keeper.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/linux/posix_io.h"
#include "platform/linux/posix_process.h"

namespace orvane {

namespace {

struct Keeper {
    std::vector<std::string> argv;
    const char* package;
};

Keeper keeperOf(DisplayServer server) {
    if (server == DisplayServer::Wayland)
        // The type is named so that wl-copy does not ask xdg-mime to guess it.
        return {{"wl-copy", "--type", "text/plain;charset=utf-8"}, "wl-clipboard"};
    return {{"xclip", "-selection", "clipboard", "-in"}, "xclip"};
}

// Both keepers take the text from their standard input, read to its end, and then
// leave a background copy of themselves serving it while the foreground one ends.
constexpr auto kKeeperPatience = std::chrono::seconds(5);

// The text in a file of its own in memory: the keeper reads it at its own pace, and no
// pipe can fill up, break or keep us waiting.
class TextFile {
public:
    explicit TextFile(const std::string& text) : fd_(::memfd_create("orvane-clipboard", MFD_CLOEXEC)) {
        if (fd_ >= 0 && (!posix::writeAll(fd_, text) || ::lseek(fd_, 0, SEEK_SET) != 0)) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~TextFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

}  // namespace

Status handToClipboardKeeper(DisplayServer server, const std::string& text) {
    if (text.find('\0') != std::string::npos) return Failure{"the clipboard text holds a NUL byte"};
    const Keeper keeper = keeperOf(server);
    const std::string& name = keeper.argv.front();

    const TextFile input(text);
    if (input.fd() < 0) return Failure{std::string("cannot hold the clipboard text: ") + std::strerror(errno)};

    // The keeper outlives this process: it must not hold on to our stdout and stderr,
    // or whoever reads them would wait for it.
    int startError = 0;
    const Outcome<pid_t> started =
        posix::startProgram(keeper.argv, {input.fd(), posix::kDevNull, posix::kDevNull}, &startError);
    if (!started) {
        if (startError == ENOENT)
            return Failure{"the clipboard needs " + name + ", which is not on the search path (package " +
                               keeper.package + ")",
                           FailureKind::ClipboardKeeperMissing, name};
        return started.failure();
    }

    const std::optional<ProgramExit> ended = posix::waitForExit(*started, kKeeperPatience);
    if (!ended) {
        posix::killAndCollect(*started);
        return Failure{name + " did not take the clipboard text in time"};
    }
    if (!ended->succeeded()) return Failure{name + " could not take the clipboard text"};
    return succeeded();
}

}  // namespace orvane
