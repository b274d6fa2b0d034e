#pragma once
// The standard output and error of a program started without a window, read through
// two anonymous pipes. Anonymous pipes cannot be waited on, so each is read by a thread
// of its own, which hands the pieces over in the order they came and signals an event
// (the one all programs of a batch share) for each. Private to the Win32 backend.

#include <windows.h>

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/outcome.h"
#include "platform/win32/win32_handle.h"

namespace orvane::win32 {

class ProgramOutput {
public:
    // What one stream may have read and not yet handed over; a reader that holds this
    // much reads no more until it is taken, nor while the output is not read, so that
    // the program pauses at its next write once its pipe is full.
    static constexpr std::size_t kHeldPerStream = 64 * 1024;

    // The two pipes, their program's ends inheritable. `wake` is signalled whenever
    // something was read or a reader stopped; it must outlive this.
    static Outcome<std::unique_ptr<ProgramOutput>> open(HANDLE wake);
    ~ProgramOutput();
    ProgramOutput(const ProgramOutput&) = delete;
    ProgramOutput& operator=(const ProgramOutput&) = delete;

    // The program's ends of the pipes (standard output, standard error), until
    // closeProgramEnds(): called once the program has them, so that the pipes break
    // when the program (and whatever it gave them on to) has ended.
    HANDLE programEnd(int stream) const { return streams_[stream].programEnd.get(); }
    void closeProgramEnds();

    // Starts the two readers.
    Status startReading();
    void setReading(bool reading);

    // What was read since the last call: each piece with its stream, in the order read.
    std::vector<std::pair<int, std::string>> take();

    // Once the program has ended: reads what its pipes still hold (however the output
    // is set, at most about a pipe's worth) and stops the readers, also when something
    // the program started still holds the pipes open. take() then gives the rest.
    void finish();

private:
    struct Stream {
        int number = 0;
        UniqueHandle ours;        // the end read here
        UniqueHandle programEnd;  // the end the program writes to
        UniqueHandle thread;
        std::size_t held = 0;  // read and not yet taken
        ProgramOutput* owner = nullptr;
    };

    explicit ProgramOutput(HANDLE wake) : wake_(wake) {}
    static DWORD WINAPI readerMain(void* stream);
    void read(Stream& stream);
    void drain(Stream& stream);
    // Keeps a piece read on `stream` for take().
    void keep(Stream& stream, const char* bytes, DWORD size);

    HANDLE wake_;
    Stream streams_[2];
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::pair<int, std::string>> pieces_;
    bool reading_ = true;
    bool finishing_ = false;
    bool finished_ = false;
};

}  // namespace orvane::win32
