// Programs::runProgram: one program as a batch of its own.

#include <optional>

#include "platform/platform.h"

namespace orvane {

namespace {

// A batch of exactly one call, which keeps that call's end for runProgram to return.
class SingleProgram final : public ProgramBatch {
public:
    explicit SingleProgram(const ProgramCall& call) : call_(call) {}

    std::optional<ProgramCall> next() override {
        // Any ask after the first gets nothing, so no second program starts.
        if (given_) return std::nullopt;
        given_ = true;
        return call_;
    }
    void ended(const ProgramCall&, const Outcome<ProgramExit>& exit) override { exit_ = exit; }

    Outcome<ProgramExit> exit() const {
        // ended() was never called, so there is no exit to return; a failure stands in its place.
        return exit_ ? *exit_ : Outcome<ProgramExit>(Failure{"the program was not started"});
    }

private:
    // The call is held by reference, not copied, so it must outlive this batch. runProgram's own
    // parameter does.
    const ProgramCall& call_;
    bool given_ = false;
    std::optional<Outcome<ProgramExit>> exit_;
};

}  // namespace

Outcome<ProgramExit> Programs::runProgram(const ProgramCall& call, ProgressSink& progress) {
    SingleProgram single(call);
    runPrograms(single, 1, progress);
    return single.exit();
}

}  // namespace orvane
