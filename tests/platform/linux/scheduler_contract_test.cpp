// The scheduler contract (tests/platform/contract) over Linux's supervised processes,
// with the contract's child program as a real process.

#include <memory>

#include "platform/contract/scheduler_contract.h"
#include "platform/linux/supervised_programs.h"

namespace orvane::contract {
namespace {

class LinuxBackend : public SchedulerBackend {
public:
    std::unique_ptr<Processes> processes() override { return std::make_unique<SupervisedPrograms>(); }
    ProgramCall child(const std::vector<std::string>& words) override {
        ProgramCall call;
        call.argv = {ORVANE_CONTRACT_CHILD};
        call.argv.insert(call.argv.end(), words.begin(), words.end());
        return call;
    }
    ProgramCall missingProgram() override { return {.argv = {"/nonexistent/orvane-contract-child"}}; }
    bool readsOutput(ProgramWindow) const override { return true; }
    bool hasPoliteStop() const override { return true; }
};

}  // namespace

std::unique_ptr<SchedulerBackend> makeSchedulerBackend() { return std::make_unique<LinuxBackend>(); }

}  // namespace orvane::contract
