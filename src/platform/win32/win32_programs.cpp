// Win32Platform::runPrograms: Ghostscript's consoles, several at once, each waited for
// through the handle its start gave.

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/win32_handle.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_text.h"

namespace orvane::win32 {

namespace {

// A program of the batch that runs, with the handle CreateProcessW gave for it.
struct Running {
    ProgramCall call;
    UniqueHandle process;
};

Failure startFailure() {
    return Failure{"win32: CreateProcessW failed (error " + std::to_string(GetLastError()) + ")"};
}

Outcome<UniqueHandle> start(const ProgramCall& call, WORD show) {
    auto wide = toWide(call.commandLine);
    if (!wide) return wide.failure();
    auto program = toWide(call.program);
    if (!program) return program.failure();
    // CreateProcessW may write into the command line, so it gets a mutable copy. Given
    // the program's path, it starts that file and searches nowhere (not even the current
    // folder); without one, the first token is looked up through the search path.
    std::wstring commandLine = std::move(wide).value();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = show;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program->empty() ? nullptr : program->c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, nullptr, &startup, &process))
        return startFailure();
    // CreateProcessW opens two handles, the process's and its first thread's; nothing
    // here waits on the thread, but its handle is ours to close all the same.
    const UniqueHandle thread(process.hThread);
    // The handle from CreateProcessW, not one opened later by process id: a quick
    // program may have ended, and its id been reused, before OpenProcess ran.
    return UniqueHandle(process.hProcess);
}

ProgramExit exitOf(HANDLE process) {
    ProgramExit exit;
    DWORD code = 0;
    if (!GetExitCodeProcess(process, &code)) {
        exit.kind = ProgramExit::Kind::Unknown;
        return exit;
    }
    exit.exitCode = static_cast<int>(code);
    // An unhandled exception ends a process with its NTSTATUS error code.
    exit.kind = (code & 0xC0000000u) == 0xC0000000u ? ProgramExit::Kind::Crashed : ProgramExit::Kind::Exited;
    return exit;
}

class BatchRun {
public:
    BatchRun(ProgramBatch& batch, unsigned atOnce)
        // One wait watches at most MAXIMUM_WAIT_OBJECTS handles.
        : batch_(batch), atOnce_(std::clamp<unsigned>(atOnce, 1, MAXIMUM_WAIT_OBJECTS)) {}

    void run() {
        for (fill(); !running_.empty(); fill()) awaitAnEnd();
    }

private:
    ProgramBatch& batch_;
    const unsigned atOnce_;
    std::vector<Running> running_;
    bool more_ = true;
    // The first console shows as it would alone and takes the focus; the later ones
    // open behind the window in front, so that the person can go on working in it.
    WORD show_ = SW_SHOWNORMAL;

    void fill() {
        while (more_ && running_.size() < atOnce_) {
            std::optional<ProgramCall> call = batch_.next();
            if (!call) {
                more_ = false;
                return;
            }
            startOne(std::move(*call));
        }
    }

    void startOne(ProgramCall call) {
        Outcome<UniqueHandle> process = start(call, show_);
        if (!process) {
            batch_.ended(call, process.failure());
            return;
        }
        show_ = SW_SHOWNOACTIVATE;
        running_.push_back(Running{std::move(call), std::move(process).value()});
    }

    void awaitAnEnd() {
        std::vector<HANDLE> handles;
        for (const Running& program : running_) handles.push_back(program.process.get());
        const DWORD woken = WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, INFINITE);
        if (woken >= WAIT_OBJECT_0 && woken < WAIT_OBJECT_0 + handles.size()) {
            const auto at = running_.begin() + (woken - WAIT_OBJECT_0);
            finish(*at, exitOf(at->process.get()));
            running_.erase(at);
            return;
        }
        // Not one of them can be waited for: none is left running for this batch.
        ProgramExit unknown;
        unknown.kind = ProgramExit::Kind::Unknown;
        for (Running& program : running_) finish(program, unknown);
        running_.clear();
    }

    void finish(Running& program, const ProgramExit& exit) {
        program.process.reset();  // closed before the batch hears of the end
        batch_.ended(program.call, exit);
    }
};

}  // namespace

unsigned Win32Platform::processorCount() const {
    return std::clamp<unsigned>(GetActiveProcessorCount(ALL_PROCESSOR_GROUPS), 1, MAXIMUM_WAIT_OBJECTS);
}

void Win32Platform::runPrograms(ProgramBatch& batch, unsigned atOnce, ProgressSink& /*progress*/) {
    BatchRun(batch, atOnce).run();
}

}  // namespace orvane::win32
