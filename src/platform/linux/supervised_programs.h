#pragma once
// Ghostscript's processes on Linux, supervised for the scheduler (program_scheduler.h):
// each started from its argument vector as the leader of a process group of its own,
// without our terminal's input, its standard output and error read through pipes; its
// end seen through a process descriptor; stopped with its whole group (a terminate
// signal, a kill two seconds later if anything of the group is still there). While it
// exists the stop signals are caught (stop_signals.h) and told as they come, and a
// reader of our output that went away makes our writes fail instead of ending us.
// Their output is passed on from a thread of its own (output_writer.h): a reader that
// does not read never holds up the run.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/output_writer.h"
#include "platform/linux/stop_signals.h"
#include "platform/processes.h"

namespace orvane {

class SupervisedPrograms final : public Processes {
public:
    // Where output held beyond the scheduler's memory may go, asked when first needed
    // (the program's cache folder); none: nowhere, a waiting program is read no further
    // than its share.
    using SpillFolder = std::function<Outcome<std::string>()>;
    explicit SupervisedPrograms(SpillFolder spillFolder = {});
    ~SupervisedPrograms() override;
    SupervisedPrograms(const SupervisedPrograms&) = delete;
    SupervisedPrograms& operator=(const SupervisedPrograms&) = delete;

    Outcome<ProcessId> start(const ProgramCall& call, ProgramWindow window) override;
    void setReading(ProcessId process, bool reading) override;
    std::vector<ProcessEvent> wait(std::optional<Clock::time_point> until) override;
    void stop(ProcessId process) override;
    Clock::time_point now() const override { return Clock::now(); }
    void passOn(int stream, std::string_view bytes) override;
    // A file in the spill folder that no name points at (spill_file.h).
    std::unique_ptr<OutputSpill> spillFile() override;

private:
    struct Program;
    class PipeSignalIgnored;

    void watch(std::optional<Clock::time_point> until);
    void tellStopSignal(std::vector<ProcessEvent>& events);
    void collectEnded(std::vector<ProcessEvent>& events);
    Program* find(ProcessId process);

    SpillFolder spillFolder_;
    std::unique_ptr<PipeSignalIgnored> pipeSignal_;
    const posix::StopSignals signals_;  // from before the first start: none goes unseen
    bool signalTold_ = false;
    std::vector<std::unique_ptr<Program>> programs_;  // started and not yet ended
    ProcessId lastId_ = 0;
    // Last, so that it finishes first: what it passes on comes before this program's
    // later messages, while a reader gone still only makes writes fail.
    posix::OutputWriter output_;
};

}  // namespace orvane
