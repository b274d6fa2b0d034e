// The scheduler contract (tests/platform/contract) against the fake's processes: the
// contract child's words played on the virtual clock, so that a minute's sleep costs
// nothing.

#include <memory>
#include <span>

#include "platform/contract/scheduler_contract.h"
#include "platform/fake/fake_processes.h"

namespace orvane::contract {
namespace {

constexpr const char* kChild = "contract_child";

// The child's call plays its words; any other program is not there.
Outcome<FakeScript> playContractChild(const ProgramCall& call) {
    if (call.argv.empty() || call.argv.front() != kChild)
        return Failure{"no such program: " + call.commandLine, FailureKind::FileMissing, call.commandLine};
    return FakeScript::fromWords(std::span(call.argv).subspan(1));
}

class FakeSchedulerBackend final : public SchedulerBackend {
public:
    std::unique_ptr<Processes> processes() override { return std::make_unique<FakeProcesses>(playContractChild); }
    ProgramCall child(const std::vector<std::string>& words) override {
        ProgramCall call;
        call.argv = {kChild};
        call.argv.insert(call.argv.end(), words.begin(), words.end());
        call.commandLine = kChild;
        for (const std::string& word : words) call.commandLine += " " + word;
        return call;
    }
    ProgramCall missingProgram() override {
        return {.argv = {"no_such_program"}, .commandLine = "no_such_program"};
    }
    bool readsOutput(ProgramWindow) const override { return true; }
    bool hasPoliteStop() const override { return true; }
};

}  // namespace

std::unique_ptr<SchedulerBackend> makeSchedulerBackend() { return std::make_unique<FakeSchedulerBackend>(); }

}  // namespace orvane::contract
