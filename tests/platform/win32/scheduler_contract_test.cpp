// The scheduler contract (tests/platform/contract) against the Win32 processes under
// Wine, with contract_child.exe as the child; and what only Windows has: the job that
// ends what a program started, and the windows of this thread answering while a batch
// runs.

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/contract/scheduler_contract.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_processes.h"
#include "test_support.h"
#include "unwatched.h"

namespace orvane::contract {
namespace {

using namespace std::chrono_literals;
using win32::Win32Processes;

// A program of the test tools (next to this test program, in tools\).
std::wstring tool(const wchar_t* name) {
    wchar_t self[MAX_PATH];
    const DWORD size = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring folder(self, size);
    return folder.substr(0, folder.rfind(L'\\')) + L"\\tools\\" + name;
}

// Appended piece by piece: GCC 12 warns falsely (-Wrestrict) of a sum of strings here.
std::string quoted(const std::wstring& path) {
    std::string text = "\"";
    text += testsupport::utf8(path);
    text += '"';
    return text;
}

ProgramCall callOf(const std::wstring& program, const std::vector<std::string>& words) {
    ProgramCall call;
    call.program = testsupport::utf8(program);
    call.commandLine = quoted(program);
    for (const std::string& word : words) call.commandLine += " " + word;
    call.argv = words;
    return call;
}

class Win32Backend final : public SchedulerBackend {
public:
    std::unique_ptr<Processes> processes() override { return std::make_unique<Win32Processes>(); }
    ProgramCall child(const std::vector<std::string>& words) override {
        return callOf(tool(L"contract_child.exe"), words);
    }
    ProgramCall missingProgram() override { return callOf(tool(L"no-such-program.exe"), {"exit:0"}); }
    bool readsOutput(ProgramWindow window) const override { return window == ProgramWindow::Hidden; }
    bool hasPoliteStop() const override { return false; }
};

// Waits for the program's end (ten seconds at most), gathering its output.
std::optional<ProgramExit> endOf(Processes& processes, ProcessId id, std::string* output = nullptr) {
    const auto limit = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < limit) {
        for (const ProcessEvent& event : processes.wait(processes.now() + 100ms)) {
            if (event.process != id) continue;
            if (event.kind == ProcessEvent::Kind::Output && output) *output += event.bytes;
            if (event.kind == ProcessEvent::Kind::Ended) return event.exit;
        }
    }
    return std::nullopt;
}

// The process whose id the starter wrote, once it has.
HANDLE startedProcess(Processes& processes, const std::filesystem::path& pidFile) {
    std::string pid;
    testsupport::eventually([&] {
        processes.wait(processes.now() + 30ms);
        pid = testsupport::readFile(pidFile);
        return !pid.empty();
    });
    if (pid.empty()) return nullptr;
    return OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(std::stoul(pid)));
}

class Win32ProcessesTest : public testing::TestWithParam<ProgramWindow> {};

// A stop ends the job: the program and what it started.
TEST_P(Win32ProcessesTest, AStopEndsWhatTheProgramStarted) {
    testsupport::TempFolder folder(L"orvane-stop-started");
    const auto pidFile = folder / L"pid";
    Win32Processes processes;
    const std::string child = quoted(tool(L"contract_child.exe")) + " sleep:60000";
    const auto started = processes.start(
        callOf(tool(L"process_starter.exe"), {quoted(pidFile.wstring()), "wait", child}), GetParam());
    ASSERT_TRUE(started) << started.failure().reason;
    const win32::UniqueHandle grandchild(startedProcess(processes, pidFile));
    ASSERT_TRUE(grandchild) << "the starter never told its child";
    EXPECT_EQ(WaitForSingleObject(grandchild.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));

    processes.stop(*started);
    EXPECT_TRUE(endOf(processes, *started)) << "no end after the stop";
    EXPECT_EQ(WaitForSingleObject(grandchild.get(), 5000), static_cast<DWORD>(WAIT_OBJECT_0))
        << "what the program started lives on";
}

// Killed outright (Task Manager's "end task", a logout that does not wait), a program
// leaves its batch's programs to the system: the job's last handle closes with it, and
// the job ends what it holds, the program and what that started.
TEST(Win32Processes, ABatchEndsWithTheProgramKilledWhileItRuns) {
    testsupport::TempFolder folder(L"orvane-killed-runner");
    const auto pidFile = folder / L"pid";
    std::wstring commandLine = L"\"" + tool(L"batch_runner.exe") + L"\" \"" + tool(L"process_starter.exe") + L"\" \"" +
                               pidFile.wstring() + L"\" wait \"" + tool(L"contract_child.exe") + L"\" sleep:60000";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                               nullptr, &startup, &started));
    const win32::UniqueHandle runner(started.hProcess);
    CloseHandle(started.hThread);
    std::string pid;
    ASSERT_TRUE(testsupport::eventually([&] { return !(pid = testsupport::readFile(pidFile)).empty(); }, 20s))
        << "the batch's program never told its child";
    const win32::UniqueHandle child(OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(std::stoul(pid))));
    ASSERT_TRUE(child);
    ASSERT_EQ(WaitForSingleObject(child.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));

    ASSERT_TRUE(TerminateProcess(runner.get(), 9));
    ASSERT_EQ(WaitForSingleObject(runner.get(), 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(WaitForSingleObject(child.get(), 10000), static_cast<DWORD>(WAIT_OBJECT_0))
        << "the batch's program lives on after the program that ran it";
    if (WaitForSingleObject(child.get(), 0) == WAIT_TIMEOUT) {
        const win32::UniqueHandle left(OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(std::stoul(pid))));
        if (left) TerminateProcess(left.get(), 9);  // a failed test leaves nothing behind
    }
}

// How an exit status reads: only an error status (severity bits 11, the customer bit
// clear) is an unhandled exception's; a program's own exit(-1) is an exit.
TEST(Win32Processes, TellsACrashOnlyByAnErrorStatus) {
    struct Row {
        const char* status;
        ProgramExit::Kind kind;
        unsigned code;
    };
    for (const Row& row : {Row{"0", ProgramExit::Kind::Exited, 0u}, Row{"1", ProgramExit::Kind::Exited, 1u},
                           Row{"-1", ProgramExit::Kind::Exited, 0xFFFFFFFFu},
                           Row{"3221225477", ProgramExit::Kind::Crashed, 0xC0000005u},
                           Row{"3221226505", ProgramExit::Kind::Crashed, 0xC0000409u},
                           Row{"3758096384", ProgramExit::Kind::Exited, 0xE0000000u},
                           Row{"2147483651", ProgramExit::Kind::Exited, 0x80000003u}}) {
        SCOPED_TRACE(row.status);
        Win32Processes processes;
        const auto started =
            processes.start(callOf(tool(L"contract_child.exe"), {std::string("exit:") + row.status}),
                            ProgramWindow::Hidden);
        ASSERT_TRUE(started) << started.failure().reason;
        const std::optional<ProgramExit> exit = endOf(processes, *started);
        ASSERT_TRUE(exit);
        EXPECT_EQ(exit->kind, row.kind);
        EXPECT_EQ(static_cast<unsigned>(exit->exitCode), row.code);
    }
}

INSTANTIATE_TEST_SUITE_P(Started, Win32ProcessesTest, testing::Values(ProgramWindow::Shown, ProgramWindow::Hidden),
                         [](const auto& row) { return row.param == ProgramWindow::Shown ? "Shown" : "Hidden"; });

// A program that ended is told ended with its output, though something it started
// still holds its pipes open; what it left behind ends with its job.
TEST(Win32Processes, WhatAProgramLeftHoldingItsPipesDoesNotHoldUpItsEnd) {
    testsupport::TempFolder folder(L"orvane-left-behind");
    const auto pidFile = folder / L"pid";
    Win32Processes processes;
    const std::string child = quoted(tool(L"contract_child.exe")) + " sleep:60000";
    const auto begun = std::chrono::steady_clock::now();
    const auto started = processes.start(
        callOf(tool(L"process_starter.exe"), {quoted(pidFile.wstring()), "leave", child}), ProgramWindow::Hidden);
    ASSERT_TRUE(started) << started.failure().reason;
    std::string output;
    const std::optional<ProgramExit> exit = endOf(processes, *started, &output);
    ASSERT_TRUE(exit) << "no end while its child holds the pipes";
    EXPECT_EQ(exit->kind, ProgramExit::Kind::Exited);
    EXPECT_EQ(exit->exitCode, 0);
    EXPECT_EQ(output, "started\n");
    EXPECT_LT(std::chrono::steady_clock::now() - begun, 8s);

    const std::string pid = testsupport::readFile(pidFile);
    ASSERT_FALSE(pid.empty());
    const win32::UniqueHandle grandchild(OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(std::stoul(pid))));
    if (grandchild) {
        EXPECT_EQ(WaitForSingleObject(grandchild.get(), 5000), static_cast<DWORD>(WAIT_OBJECT_0))
            << "what the program left behind outlives its job";
    }
}

// A program whose output is not read pauses once its pipe is full, and goes on when
// read again: nothing of it is lost, and little is held meanwhile.
TEST(Win32Processes, AProgramNotReadPausesUntilReadAgain) {
    constexpr std::size_t kWritten = 5000000;
    Win32Processes processes;
    const auto started = processes.start(Win32Backend().child({"fill:" + std::to_string(kWritten), "exit:3"}),
                                         ProgramWindow::Hidden);
    ASSERT_TRUE(started) << started.failure().reason;
    processes.setReading(*started, false);
    std::string output;
    bool ended = false;
    const auto until = std::chrono::steady_clock::now() + 1500ms;
    while (std::chrono::steady_clock::now() < until) {
        for (const ProcessEvent& event : processes.wait(processes.now() + 100ms)) {
            if (event.kind == ProcessEvent::Kind::Output) output += event.bytes;
            if (event.kind == ProcessEvent::Kind::Ended) ended = true;
        }
    }
    EXPECT_FALSE(ended) << "it wrote everything while not read";
    EXPECT_LE(output.size(), 256u * 1024) << "read on while not read";

    processes.setReading(*started, true);
    const std::optional<ProgramExit> exit = endOf(processes, *started, &output);
    ASSERT_TRUE(exit);
    EXPECT_EQ(exit->exitCode, 3);
    ASSERT_EQ(output.size(), kWritten);
    EXPECT_TRUE(output == contractFill(kWritten)) << "the bytes or their order differ";
}

// The only call of a batch, told its end.
class OneCall final : public ProgramBatch {
public:
    explicit OneCall(ProgramCall call) : call_(std::move(call)) {}
    std::optional<ProgramCall> next() override {
        handedOut = call_.has_value() || handedOut;
        return std::exchange(call_, std::nullopt);
    }
    void ended(const ProgramCall&, const Outcome<ProgramExit>& exit) override {
        endedAt = std::chrono::steady_clock::now();
        ok = exit.ok();
    }
    std::atomic<bool> handedOut{false};  // its program is about to start, and the wait to begin
    std::chrono::steady_clock::time_point endedAt{};
    bool ok = false;

private:
    std::optional<ProgramCall> call_;
};

constexpr UINT kAsk = WM_APP + 1;
constexpr LRESULT kAnswer = 42;

LRESULT CALLBACK answering(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kAsk) return kAnswer;
    return DefWindowProcW(window, message, wParam, lParam);
}

// Ghostscript's batch runs on the thread of the program's windows: they answer all the
// same while it waits.
TEST(Win32Processes, TheWindowsOfTheWaitingThreadKeepAnswering) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &answering;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"OrvaneAnsweringWindow";
    RegisterClassW(&windowClass);
    const win32::UniqueWindow window(CreateWindowExW(0, windowClass.lpszClassName, L"answering", WS_OVERLAPPED, 0, 0,
                                                     100, 100, nullptr, nullptr, windowClass.hInstance, nullptr));
    ASSERT_TRUE(window);

    std::atomic<bool> answered{false};
    std::chrono::steady_clock::time_point answeredAt{};
    DWORD_PTR answer = 0;
    OneCall batch(Win32Backend().child({"sleep:3000"}));
    std::thread asker([&] {
        // Asked once the batch has its program, while it waits for its end.
        if (!testsupport::eventually([&] { return batch.handedOut.load(); }, 10s)) return;
        answered = SendMessageTimeoutW(window.get(), kAsk, 0, 0, SMTO_NORMAL, 10000, &answer) != 0;
        answeredAt = std::chrono::steady_clock::now();
    });
    Unwatched unwatched;
    win32::Win32Platform().runPrograms(batch, 1, unwatched);
    asker.join();

    EXPECT_TRUE(batch.ok);
    ASSERT_TRUE(answered) << "the window never answered";
    EXPECT_EQ(answer, static_cast<DWORD_PTR>(kAnswer));
    EXPECT_LT(answeredAt, batch.endedAt) << "answered only once the batch had ended";
}

}  // namespace

std::unique_ptr<SchedulerBackend> makeSchedulerBackend() { return std::make_unique<Win32Backend>(); }

}  // namespace orvane::contract
