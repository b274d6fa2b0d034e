#pragma once
// The programs of a batch on Windows (see processes.h): each in a job object of its
// own, so that stopping it ends whatever it started, and ending with this program
// too. Private to the Win32 backend.

#include <windows.h>

#include <memory>
#include <optional>
#include <vector>

#include "platform/processes.h"
#include "platform/win32/win32_handle.h"

namespace orvane::win32 {

class ProgramOutput;

class Win32Processes final : public Processes {
public:
    Win32Processes();
    ~Win32Processes() override;
    Win32Processes(const Win32Processes&) = delete;
    Win32Processes& operator=(const Win32Processes&) = delete;

    Outcome<ProcessId> start(const ProgramCall& call, ProgramWindow window) override;
    void setReading(ProcessId process, bool reading) override;
    std::vector<ProcessEvent> wait(std::optional<Clock::time_point> until) override;
    // Windows has no polite request to end: the job is ended at once.
    void stop(ProcessId process) override;
    Clock::time_point now() const override { return Clock::now(); }
    void passOn(int stream, std::string_view bytes) override;
    // None: a program waiting for its turn is read no further than its share, then
    // waits at its next write.
    std::unique_ptr<OutputSpill> spillFile() override { return nullptr; }

private:
    struct Program;

    void dispatchMessages();
    // The events of every program since the last look, ended ones last of theirs.
    std::vector<ProcessEvent> look();

    // Signalled when a program ends or one of its readers has something: one handle
    // for them all, however many run.
    UniqueHandle wake_;
    std::vector<std::unique_ptr<Program>> programs_;
    ProcessId lastId_ = 0;
    // The first console shows as it would alone and takes the focus; the later ones
    // open behind the window in front, so that the person can go on working in it.
    WORD show_ = SW_SHOWNORMAL;
    bool passOnFailed_[2] = {false, false};
    std::optional<int> quit_;  // the exit code of a WM_QUIT taken from this thread's queue
};

}  // namespace orvane::win32
