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

void Win32Platform::runPrograms(ProgramBatch& batch, unsigned atOnce, ProgressSink& /*progress*/) {
    Win32Processes processes;
    runScheduled(batch, processes,
                 {.atOnce = std::clamp<unsigned>(atOnce, 1, MAXIMUM_WAIT_OBJECTS), .window = ProgramWindow::Shown});
}

}  // namespace orvane::win32
