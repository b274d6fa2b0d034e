#pragma once
// Ghostscript's output passed on to this program's standard output and error from a
// thread of its own, so that a reader who does not read (a pager before anyone
// scrolls, a terminal held with Ctrl+S, a terminal with tostop whose foreground is
// another job) never holds up the run: the programs go on, a stop comes at once, a
// file that finished stays converted.
//
// What waits for the reader is kept up to 1 MB. A reader that keeps taking gets all of
// it (the run waits for room while it takes); once it has taken nothing for a moment,
// what comes beyond is dropped, and once passing on is over one line on standard error
// says how much ("orvane: N bytes of Ghostscript's output dropped: nobody was
// reading"). The descriptors stay as the
// shell shares them (blocking): the thread writes only once a descriptor takes a
// write, a pipe's atomic piece at a time, and a terminal of ours while we are its
// foreground job or it lets background jobs write.

#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string_view>
#include <thread>

namespace orvane::posix {

class OutputWriter {
public:
    // What may wait for the reader before the excess is dropped.
    static constexpr std::size_t kKeptAtMost = std::size_t{1} << 20;
    // A reader that took nothing for this long while the queue is full is not reading:
    // what comes beyond is dropped instead of waited for. Long enough for a reader that
    // only paused (a loaded machine, a reader copying its own grown buffer) and short
    // enough that the run it holds up answers a stop soon.
    static constexpr std::chrono::milliseconds kReaderPause{2000};
    // At the end, how long a reader may take nothing before what is left is dropped.
    static constexpr std::chrono::milliseconds kReaderPatience{2000};

    explicit OutputWriter(int output = STDOUT_FILENO, int error = STDERR_FILENO);
    ~OutputWriter();  // finish()
    OutputWriter(const OutputWriter&) = delete;
    OutputWriter& operator=(const OutputWriter&) = delete;

    // Queues bytes for standard output (stream 0) or error (1), in the order given;
    // waits for room at most kReaderPause after the reader last took something. A
    // stream whose reader went away takes nothing more.
    void write(int stream, std::string_view bytes);

    // Passes on what is queued while the reader keeps taking it, and drops the rest
    // once it took nothing for kReaderPatience; then says what was dropped. The wait
    // is bounded: this program's own later messages come after, and it ends.
    void finish();

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace orvane::posix
