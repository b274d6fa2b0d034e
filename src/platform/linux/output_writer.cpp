#include "platform/linux/output_writer.h"

#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <utility>

namespace orvane::posix {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// One write at a time of at most a pipe's atomic size: once poll says a pipe has
// room, a write that small goes in whole without waiting.
constexpr std::size_t kPiece = PIPE_BUF;
// How long one look for room lasts: the thread sees a finish that began meanwhile.
constexpr milliseconds kLook{100};
// However slowly a reader takes it, passing on ends this long after the run.
constexpr milliseconds kFinishAtMost{30000};

// A terminal with tostop whose foreground is another job would stop this whole
// program at our write (SIGTTOU): its output waits until we are in the foreground.
// A terminal that is not ours to control (tcgetpgrp fails) lets anyone write.
bool heldByTheTerminal(int fd) {
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0 || (settings.c_lflag & TOSTOP) == 0) return false;
    const pid_t foreground = ::tcgetpgrp(fd);
    return foreground >= 0 && foreground != ::getpgrp();
}

enum class Written { Some, NotYet, Broken };

// Writes the start of `bytes` once the descriptor takes it, looking for up to kLook.
// `taken` is how much went.
Written writeWhenTaken(int fd, std::string_view bytes, std::size_t& taken) {
    taken = 0;
    if (heldByTheTerminal(fd)) {
        ::poll(nullptr, 0, static_cast<int>(kLook.count()));
        return Written::NotYet;
    }
    pollfd room{fd, POLLOUT, 0};
    const int ready = ::poll(&room, 1, static_cast<int>(kLook.count()));
    if (ready <= 0) return Written::NotYet;
    if ((room.revents & POLLOUT) == 0) return Written::Broken;  // the reader went away
    const ssize_t n = ::write(fd, bytes.data(), std::min(bytes.size(), kPiece));
    if (n < 0) return errno == EINTR || errno == EAGAIN ? Written::NotYet : Written::Broken;
    taken = static_cast<std::size_t>(n);
    return Written::Some;
}

// The bytes of one stream as they were given, and how much of them went.
struct Piece {
    int stream;
    std::string bytes;
    std::size_t written = 0;
};

}  // namespace

struct OutputWriter::Shared {
    Shared(int output, int error) : fds{output, error} {}

    const int fds[2];
    std::mutex mutex;
    std::condition_variable changed;  // something queued, a finish began, or the thread is done
    std::deque<Piece> queue;
    std::size_t kept = 0;  // bytes in the queue not yet written
    std::size_t dropped = 0;
    bool broken[2] = {false, false};
    bool finishing = false;
    bool done = false;
    Clock::time_point finishBegan{};
    Clock::time_point lastTaken{};  // the reader last took something (or the finish began)

    // The reader has had its time: what is left goes.
    bool readerGaveUp(Clock::time_point now) const {
        return finishing && (now - lastTaken >= kReaderPatience || now - finishBegan >= kFinishAtMost);
    }

    void forget(int stream) {
        broken[stream] = true;
        std::erase_if(queue, [&](const Piece& piece) {
            if (piece.stream == stream) kept -= piece.bytes.size() - piece.written;
            return piece.stream == stream;
        });
    }

    void passOn();
    void tellDropped();
};

// The thread's work: the queue in order, until the finish finds it empty or the reader
// gave up.
void OutputWriter::Shared::passOn() {
    std::unique_lock lock(mutex);
    for (;;) {
        changed.wait(lock, [&] { return !queue.empty() || finishing; });
        if (queue.empty() || readerGaveUp(Clock::now())) break;
        Piece& front = queue.front();
        const int stream = front.stream;
        const std::string_view rest = std::string_view(front.bytes).substr(front.written);
        lock.unlock();
        std::size_t taken = 0;
        const Written written = writeWhenTaken(fds[stream], rest, taken);
        lock.lock();
        if (written == Written::Broken) {
            forget(stream);
            continue;
        }
        if (written == Written::NotYet) continue;
        lastTaken = Clock::now();
        kept -= taken;
        // Only this thread takes from the queue: its front is still the piece written.
        if ((queue.front().written += taken) == queue.front().bytes.size()) queue.pop_front();
        changed.notify_all();  // room for a writer that waits for it
    }
    dropped += kept;
    queue.clear();
    kept = 0;
}

// Once, at the end: a line of this program's own, given the same patience.
void OutputWriter::Shared::tellDropped() {
    std::unique_lock lock(mutex);
    if (dropped == 0 || broken[1]) return;
    const std::string line =
        "orvane: " + std::to_string(dropped) + " bytes of Ghostscript's output dropped: nobody was reading\n";
    lock.unlock();
    std::size_t written = 0;
    for (auto lastTakenAt = Clock::now(); written < line.size() && Clock::now() - lastTakenAt < kReaderPatience;) {
        std::size_t taken = 0;
        const Written result = writeWhenTaken(fds[1], std::string_view(line).substr(written), taken);
        if (result == Written::Broken) return;
        if (result == Written::Some) lastTakenAt = Clock::now();
        written += taken;
    }
}

OutputWriter::OutputWriter(int output, int error) : shared_(std::make_shared<Shared>(output, error)) {
    // The thread takes no signal: the stop signals reach the thread that runs the
    // programs; a reader gone makes a write fail (EPIPE) rather than end us; and a
    // write that races a terminal's change of foreground goes through instead of
    // stopping the whole program (SIGTTOU).
    sigset_t all;
    sigset_t previous;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    thread_ = std::thread([shared = shared_] {
        shared->passOn();
        shared->tellDropped();
        const std::lock_guard lock(shared->mutex);
        shared->done = true;
        shared->changed.notify_all();
    });
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

OutputWriter::~OutputWriter() { finish(); }

void OutputWriter::write(int stream, std::string_view bytes) {
    const int index = stream == 0 ? 0 : 1;
    std::unique_lock lock(shared_->mutex);
    if (shared_->broken[index] || shared_->finishing || bytes.empty()) return;
    // A reader with nothing to take was not slow: its pause counts from now.
    if (shared_->kept == 0) shared_->lastTaken = Clock::now();
    const auto room = [&] { return kKeptAtMost - std::min(shared_->kept, kKeptAtMost); };
    // A reader that keeps taking gets everything, as fast as it takes: the run waits
    // for room while the reader took something within kReaderPause.
    while (!bytes.empty() && !shared_->broken[index]) {
        while (room() == 0 && Clock::now() - shared_->lastTaken < kReaderPause)
            shared_->changed.wait_until(lock, shared_->lastTaken + kReaderPause);
        const std::size_t kept = std::min(room(), bytes.size());
        if (kept == 0) break;
        shared_->queue.push_back({index, std::string(bytes.substr(0, kept))});
        shared_->kept += kept;
        shared_->changed.notify_all();
        bytes.remove_prefix(kept);
    }
    if (!shared_->broken[index]) shared_->dropped += bytes.size();
}

void OutputWriter::finish() {
    if (!thread_.joinable()) return;
    std::unique_lock lock(shared_->mutex);
    shared_->finishing = true;
    shared_->finishBegan = shared_->lastTaken = Clock::now();
    shared_->changed.notify_all();
    // The thread looks for room a short while at a time; a terminal that takes a write
    // only in part could still hold it in the kernel: then it is left behind, and the
    // state it shares lives on with it.
    const auto bound = kFinishAtMost + 2 * kReaderPatience + kLook;
    const bool done = shared_->changed.wait_for(lock, bound, [&] { return shared_->done; });
    lock.unlock();
    if (done) thread_.join();
    else thread_.detach();
}

}  // namespace orvane::posix
