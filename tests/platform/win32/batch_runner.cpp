// A program that runs a batch of one as orvane.exe runs Ghostscript, for the tests of
// what becomes of the batch's program when this one is killed outright:
//   batch_runner.exe <program> <the rest of its command line...>
// Runs the program through the Win32 platform's runPrograms (its own job object, its
// output read) and ends with 0 when it ended, 1 when it could not be started.
#include <windows.h>

#include <optional>
#include <string>

#include "platform/win32/win32_platform.h"
#include "test_support.h"
#include "unwatched.h"

namespace {

// The command line after this program's own name (no quotes in that name's end).
std::wstring afterOwnName(const std::wstring& line) {
    std::size_t at = line[0] == L'"' ? line.find(L'"', 1) + 1 : line.find(L' ');
    return line.substr(line.find_first_not_of(L' ', at));
}

class OneProgram final : public orvane::ProgramBatch {
public:
    explicit OneProgram(orvane::ProgramCall call) : call_(std::move(call)) {}
    std::optional<orvane::ProgramCall> next() override { return std::exchange(call_, std::nullopt); }
    void ended(const orvane::ProgramCall&, const orvane::Outcome<orvane::ProgramExit>& exit) override {
        started = exit.ok();
    }
    bool started = false;

private:
    std::optional<orvane::ProgramCall> call_;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    orvane::ProgramCall call;
    call.program = testsupport::utf8(argv[1]);
    call.commandLine = testsupport::utf8(afterOwnName(GetCommandLineW()));
    OneProgram batch(call);
    Unwatched unwatched;
    orvane::win32::Win32Platform().runPrograms(batch, 1, unwatched);
    return batch.started ? 0 : 1;
}
