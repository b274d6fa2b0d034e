// Programs run as a batch, several at once, under Wine: real processes of a small test
// program (batch_member.exe) that shows by its marker files how it was started and
// whether the others ran beside it.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_text.h"
#include "test_support.h"
#include "unwatched.h"

namespace {

using orvane::Outcome;
using orvane::ProgramCall;
using orvane::ProgramExit;
using orvane::win32::toUtf8;
using orvane::win32::Win32Platform;

// How a program's window was asked to show, as batch_member.exe writes it.
const std::string kShownNormally = "show=" + std::to_string(SW_SHOWNORMAL);
const std::string kShownWithoutFocus = "show=" + std::to_string(SW_SHOWNOACTIVATE);

struct End {
    std::string subject;
    int index = 0;
    Outcome<ProgramExit> exit;
};

// The calls in their order; remembers each end with the call it came with, and how
// many of its programs were still running whenever it was asked for the next one.
class ListedBatch final : public orvane::ProgramBatch {
public:
    explicit ListedBatch(std::vector<ProgramCall> calls) : calls_(std::move(calls)) {}

    std::optional<ProgramCall> next() override {
        if (saidNothing_) ++askedAfterNothing;
        mostRunningWhenAsked = std::max(mostRunningWhenAsked, given_ - ends.size());
        if (given_ == calls_.size()) {
            saidNothing_ = true;
            return std::nullopt;
        }
        return calls_[given_++];
    }
    void ended(const ProgramCall& call, const Outcome<ProgramExit>& exit) override {
        ends.push_back(End{call.subject, call.index, exit});
    }

    const End* endOf(const std::string& subject) const {
        const auto found = std::find_if(ends.begin(), ends.end(), [&](const End& e) { return e.subject == subject; });
        return found == ends.end() ? nullptr : &*found;
    }

    std::vector<End> ends;
    std::size_t mostRunningWhenAsked = 0;
    int askedAfterNothing = 0;

private:
    std::vector<ProgramCall> calls_;
    std::size_t given_ = 0;
    bool saidNothing_ = false;
};

std::wstring quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

// batch_member.exe calls whose markers live in a folder of their own; its name holds
// characters of both code pages under test, so only a wide command line reaches it.
class Members {
public:
    explicit Members(const std::wstring& name) : folder_(L"orvane-programs " + name + L" 表ü") {}

    // A member ending with the status after it saw the markers of the members named.
    // Started by its path, or by the command line alone (its first word, quoted).
    ProgramCall member(const std::string& label, unsigned long status, const std::vector<std::string>& awaits = {},
                       bool byPath = true) {
        std::wstring line = quoted(tool()) + L" " + quoted(marker(label)) + L" " + std::to_wstring(status);
        for (const std::string& other : awaits) line += L" " + quoted(marker(other));
        return call(label, toUtf8(line), byPath ? toUtf8(tool()) : "");
    }
    // A program that is not there.
    ProgramCall missing(const std::string& label, bool byPath) {
        const std::wstring program = (folder_ / L"missing-program.exe").wstring();
        return byPath ? call(label, toUtf8(quoted(program)) + " x", toUtf8(program))
                      : call(label, "orvane-missing-program.exe x", "");
    }
    // What the member wrote about its start ("" when it never ran).
    std::string shown(const std::string& label) const { return testsupport::readFile(marker(label)); }

private:
    testsupport::TempFolder folder_;
    int calls_ = 0;

    static std::wstring tool() {
        const std::string self = Win32Platform().executablePath();
        return testsupport::wide(self.substr(0, self.rfind('\\'))) + L"\\tools\\batch_member.exe";
    }
    std::wstring marker(const std::string& label) const {
        return (folder_ / (testsupport::wide(label) + L".marker")).wstring();
    }
    ProgramCall call(const std::string& label, std::string commandLine, std::string program) {
        ProgramCall made{{}, std::move(commandLine), std::move(program)};
        made.subject = label;
        made.index = ++calls_;
        return made;
    }
};

void expectExited(const ListedBatch& batch, const std::string& subject, int index, int status = 0) {
    const End* end = batch.endOf(subject);
    ASSERT_NE(end, nullptr) << subject << " was never told";
    EXPECT_EQ(end->index, index) << subject;
    ASSERT_TRUE(end->exit) << subject << ": " << end->exit.failure().reason;
    EXPECT_EQ(end->exit->kind, ProgramExit::Kind::Exited) << subject;
    EXPECT_EQ(end->exit->exitCode, status) << subject << " (100: it ran alone)";
}

TEST(ProgramBatch, RunsAsManyAtOnceAsAskedAndTheNextWhenOneEnds) {
    Members members(L"two at once");
    // a and b each wait for the other's marker: both succeed only when they run together.
    ListedBatch batch({members.member("a", 0, {"b"}), members.member("b", 0, {"a"}, false), members.member("c", 0)});
    Unwatched unwatched;

    Win32Platform().runPrograms(batch, 2, unwatched);

    ASSERT_EQ(batch.ends.size(), 3u);
    expectExited(batch, "a", 1);
    expectExited(batch, "b", 2);
    expectExited(batch, "c", 3);
    EXPECT_LT(batch.mostRunningWhenAsked, 2u) << "asked for a third while two ran";
    EXPECT_EQ(batch.askedAfterNothing, 0);
    EXPECT_EQ(members.shown("a"), kShownNormally) << "the first shows as it would alone";
    EXPECT_EQ(members.shown("b"), kShownWithoutFocus);
    EXPECT_EQ(members.shown("c"), kShownWithoutFocus);
}

class StartFailure : public testing::TestWithParam<bool> {};

// The place of a program that cannot start stays free: the next one takes it, and the
// two on either side still run together.
TEST_P(StartFailure, IsToldAtOnceAndTheOthersRun) {
    const bool byPath = GetParam();
    Members members(L"start failure");
    ListedBatch batch(
        {members.member("a", 0, {"c"}), members.missing("missing", byPath), members.member("c", 0, {"a"})});
    Unwatched unwatched;

    Win32Platform().runPrograms(batch, 2, unwatched);

    ASSERT_EQ(batch.ends.size(), 3u);
    EXPECT_EQ(batch.ends.front().subject, "missing") << "told before any other could end";
    EXPECT_EQ(batch.ends.front().index, 2);
    ASSERT_FALSE(batch.ends.front().exit);
    EXPECT_NE(batch.ends.front().exit.failure().reason.find("win32"), std::string::npos) << "names the backend";
    expectExited(batch, "a", 1);
    expectExited(batch, "c", 3);
    EXPECT_EQ(members.shown("a"), kShownNormally);
    EXPECT_EQ(members.shown("c"), kShownWithoutFocus);
}

INSTANTIATE_TEST_SUITE_P(ProgramNamed, StartFailure, testing::Values(true, false),
                         [](const auto& row) { return row.param ? "ByItsPath" : "ThroughTheSearchPath"; });

struct ExitCase {
    unsigned long status;
    ProgramExit::Kind kind;
};

// One after another, each end comes with its own call and its own status; an
// unhandled exception's NTSTATUS is a crash, not an exit status.
TEST(ProgramBatch, EachEndComesWithItsOwnCall) {
    const std::vector<ExitCase> cases{{0, ProgramExit::Kind::Exited},
                                      {1, ProgramExit::Kind::Exited},
                                      {3, ProgramExit::Kind::Exited},
                                      {0xC0000005, ProgramExit::Kind::Crashed},  // access violation
                                      {0xC000013A, ProgramExit::Kind::Crashed}};  // ended by Ctrl+C
    Members members(L"each end");
    std::vector<ProgramCall> calls;
    for (const ExitCase& c : cases) calls.push_back(members.member(std::to_string(c.status), c.status));
    ListedBatch batch(calls);
    Unwatched unwatched;

    Win32Platform().runPrograms(batch, 1, unwatched);

    ASSERT_EQ(batch.ends.size(), cases.size());
    EXPECT_EQ(batch.mostRunningWhenAsked, 0u) << "one at a time";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const End& end = batch.ends[i];
        SCOPED_TRACE(end.subject);
        EXPECT_EQ(end.subject, std::to_string(cases[i].status));
        EXPECT_EQ(end.index, static_cast<int>(i) + 1);
        ASSERT_TRUE(end.exit) << end.exit.failure().reason;
        EXPECT_EQ(end.exit->kind, cases[i].kind);
        EXPECT_EQ(static_cast<unsigned long>(static_cast<DWORD>(end.exit->exitCode)), cases[i].status);
        EXPECT_EQ(members.shown(end.subject), i == 0 ? kShownNormally : kShownWithoutFocus);
    }
}

TEST(ProgramBatch, AnEmptyBatchStartsNothing) {
    ListedBatch batch({});
    Unwatched unwatched;
    Win32Platform().runPrograms(batch, 4, unwatched);
    EXPECT_TRUE(batch.ends.empty());
    EXPECT_EQ(batch.askedAfterNothing, 0);
}

TEST(Processors, AreTheActiveOnesAsOneWaitCanWatch) {
    const DWORD active = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    const unsigned count = Win32Platform().processorCount();
    EXPECT_GE(count, 1u);
    EXPECT_EQ(count, std::clamp<DWORD>(active, 1, MAXIMUM_WAIT_OBJECTS));
}

}  // namespace
