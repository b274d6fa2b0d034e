// Win32Platform::runPrograms: Ghostscript's consoles, several at once, run by the one
// scheduler over the programs of win32_processes.h.

#include <windows.h>

#include <algorithm>

#include "platform/program_scheduler.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_processes.h"

namespace orvane::win32 {

// At most 64 (MAXIMUM_WAIT_OBJECTS), as many programs as a batch runs at once here.
unsigned Win32Platform::processorCount() const {
    return std::clamp<unsigned>(GetActiveProcessorCount(ALL_PROCESSOR_GROUPS), 1, MAXIMUM_WAIT_OBJECTS);
}

namespace {

// Ghostscript shows its progress in its console windows; only a wait for another
// conversion of the same PDF has a box of its own, whose events the wait dispatches.
class WaitBox final : public ProgressDisplay {
public:
    explicit WaitBox(ProgressSink& sink) : sink_(sink) {}
    Showing show() override { return Showing::Never; }
    bool refresh(std::chrono::milliseconds, const std::vector<RunningProgram>&) override { return false; }
    void close() override {}
    void waiting(const std::string& what) override { sink_.waitingInABox(what); }
    bool waitGivenUp() override { return sink_.waitGivenUp(); }

private:
    ProgressSink& sink_;
};

}  // namespace

void Win32Platform::runPrograms(ProgramBatch& batch, unsigned atOnce, ProgressSink& progress) {
    Win32Processes processes;
    WaitBox waitBox(progress);
    runScheduled(batch, processes,
                 {.atOnce = std::clamp<unsigned>(atOnce, 1, MAXIMUM_WAIT_OBJECTS), .window = ProgramWindow::Shown,
                  .display = &waitBox});
}

}  // namespace orvane::win32
