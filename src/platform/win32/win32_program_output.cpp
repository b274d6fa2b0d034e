#include "platform/win32/win32_program_output.h"

#include <algorithm>

namespace orvane::win32 {

namespace {

// What each pipe holds before its writer waits (a suggestion the system may round).
constexpr DWORD kPipeBytes = 64 * 1024;
// What one ReadFile takes at most.
constexpr DWORD kReadBytes = 16 * 1024;
// What finish() reads of a pipe at most: what it holds and a little more, so that
// something the program left behind writing on and on cannot hold the end up.
constexpr std::size_t kLeftAtMost = 2 * kPipeBytes;
// How long finish() lets a reader end of itself before it cancels its read.
constexpr DWORD kReaderGrace = 10;
constexpr SIZE_T kReaderStack = 256 * 1024;

Failure failureOf(const char* call) {
    return Failure{"win32: " + std::string(call) + " failed (error " + std::to_string(GetLastError()) + ")"};
}

}  // namespace

Outcome<std::unique_ptr<ProgramOutput>> ProgramOutput::open(HANDLE wake) {
    std::unique_ptr<ProgramOutput> output(new ProgramOutput(wake));
    // Both ends are made inheritable; ours is made private again at once, the program's
    // is closed here as soon as the program has it (closeProgramEnds). The start names
    // the handles its program inherits, so that no other program started meanwhile
    // gets these (see Win32Processes::start).
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    for (int number = 0; number < 2; ++number) {
        Stream& stream = output->streams_[number];
        stream.number = number;
        stream.owner = output.get();
        HANDLE ours = nullptr;
        HANDLE theirs = nullptr;
        if (!CreatePipe(&ours, &theirs, &inheritable, kPipeBytes)) return failureOf("CreatePipe");
        stream.ours.reset(ours);
        stream.programEnd.reset(theirs);
        if (!SetHandleInformation(ours, HANDLE_FLAG_INHERIT, 0)) return failureOf("SetHandleInformation");
    }
    return output;
}

ProgramOutput::~ProgramOutput() { finish(); }

void ProgramOutput::closeProgramEnds() {
    for (Stream& stream : streams_) stream.programEnd.reset();
}

Status ProgramOutput::startReading() {
    for (Stream& stream : streams_) {
        // A reader needs little of a stack: its buffer is on the heap.
        stream.thread.reset(CreateThread(nullptr, kReaderStack, &ProgramOutput::readerMain, &stream,
                                         STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
        if (!stream.thread) return failureOf("CreateThread");
    }
    return succeeded();
}

void ProgramOutput::setReading(bool reading) {
    {
        const std::lock_guard lock(mutex_);
        reading_ = reading;
    }
    changed_.notify_all();
}

std::vector<std::pair<int, std::string>> ProgramOutput::take() {
    std::vector<std::pair<int, std::string>> taken;
    {
        const std::lock_guard lock(mutex_);
        taken.swap(pieces_);
        for (Stream& stream : streams_) stream.held = 0;
    }
    changed_.notify_all();
    return taken;
}

void ProgramOutput::finish() {
    if (finished_) return;
    finished_ = true;
    {
        const std::lock_guard lock(mutex_);
        finishing_ = true;
    }
    changed_.notify_all();
    for (Stream& stream : streams_) {
        if (!stream.thread) continue;
        // A reader waiting in ReadFile for a pipe that something the program started
        // still holds open would wait for as long as that lives: its read is cancelled
        // (again and again, in case it was not yet in the read when first cancelled).
        while (WaitForSingleObject(stream.thread.get(), kReaderGrace) == WAIT_TIMEOUT)
            CancelSynchronousIo(stream.thread.get());
        stream.thread.reset();
    }
}

DWORD WINAPI ProgramOutput::readerMain(void* stream) {
    Stream& reading = *static_cast<Stream*>(stream);
    reading.owner->read(reading);
    return 0;
}

void ProgramOutput::read(Stream& stream) {
    std::string buffer(kReadBytes, '\0');
    bool finishing = false;
    while (!finishing) {
        DWORD room = 0;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return finishing_ || (reading_ && stream.held < kHeldPerStream); });
            finishing = finishing_;
            if (finishing) break;
            room = static_cast<DWORD>(std::min<std::size_t>(kHeldPerStream - stream.held, buffer.size()));
        }
        DWORD got = 0;
        if (!ReadFile(stream.ours.get(), buffer.data(), room, &got, nullptr)) {
            if (GetLastError() == ERROR_OPERATION_ABORTED) continue;  // finish() cancelled it
            break;  // broken: every writer has closed it, nothing more can come
        }
        keep(stream, buffer.data(), got);
    }
    if (finishing) drain(stream);
    SetEvent(wake_);
}

// What the pipe holds now, without waiting for more.
void ProgramOutput::drain(Stream& stream) {
    std::string buffer(kReadBytes, '\0');
    for (std::size_t drained = 0; drained < kLeftAtMost;) {
        DWORD available = 0;
        if (!PeekNamedPipe(stream.ours.get(), nullptr, 0, nullptr, &available, nullptr) || available == 0) return;
        const DWORD wanted = std::min<DWORD>({available, kReadBytes, static_cast<DWORD>(kLeftAtMost - drained)});
        DWORD got = 0;
        if (!ReadFile(stream.ours.get(), buffer.data(), wanted, &got, nullptr)) return;
        keep(stream, buffer.data(), got);
        drained += got;
    }
}

void ProgramOutput::keep(Stream& stream, const char* bytes, DWORD size) {
    if (size == 0) return;
    {
        const std::lock_guard lock(mutex_);
        if (pieces_.empty() || pieces_.back().first != stream.number) pieces_.emplace_back(stream.number, std::string());
        pieces_.back().second.append(bytes, size);
        stream.held += size;
    }
    SetEvent(wake_);
}

}  // namespace orvane::win32
