#include "platform/win32/win32_processes.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/win32/win32_program_output.h"
#include "platform/win32/win32_text.h"

namespace orvane::win32 {

struct Win32Processes::Program {
    ProcessId id = 0;
    // Closing the job ends whatever of the program is left; none when the program
    // could not be put in it (see start).
    UniqueHandle job;
    // The handle from CreateProcessW, not one opened later by process id: a quick
    // program may have ended, and its id been reused, before OpenProcess ran.
    UniqueHandle process;
    UniqueWait watch;                       // before the process closes, unregistered
    std::unique_ptr<ProgramOutput> output;  // Hidden: its readers, stopped first
};

namespace {

Failure failureOf(const char* call) {
    const DWORD error = GetLastError();
    Failure failure{"win32: " + std::string(call) + " failed (error " + std::to_string(error) + ")"};
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) failure.kind = FailureKind::FileMissing;
    return failure;
}

ProgramExit exitOf(HANDLE process) {
    ProgramExit exit;
    DWORD code = 0;
    if (!GetExitCodeProcess(process, &code)) {
        exit.kind = ProgramExit::Kind::Unknown;
        return exit;
    }
    exit.exitCode = static_cast<int>(code);
    // An unhandled exception ends a process with its NTSTATUS error code: severity 11
    // (an error) and the customer bit clear, 0xC0000000 to 0xDFFFFFFF. Other statuses
    // with the top bits set are the program's own: exit(-1) ends it with 0xFFFFFFFF.
    const bool errorStatus = (code & 0xE0000000u) == 0xC0000000u;
    exit.kind = errorStatus ? ProgramExit::Kind::Crashed : ProgramExit::Kind::Exited;
    return exit;
}

// Whatever a stopped program ends with; the scheduler tells it as Cancelled.
constexpr UINT kStoppedStatus = 1;

struct Started {
    UniqueHandle process;
    UniqueHandle thread;  // its first thread, suspended until the program is in its job
};

// The start-up information of a program whose output is read: its standard handles
// the pipes and NUL, and only those inherited. The list of handles to inherit keeps
// every other inheritable handle of this program (another program's pipes, started
// by another thread meanwhile) out of it; Wine 8 honours it as Windows does.
class HiddenStart {
public:
    static Outcome<std::unique_ptr<HiddenStart>> make(const ProgramOutput& output) {
        std::unique_ptr<HiddenStart> made(new HiddenStart);
        SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
        made->nul_.reset(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                     OPEN_EXISTING, 0, nullptr));
        if (!made->nul_) return failureOf("CreateFileW(NUL)");
        made->inherited_ = {made->nul_.get(), output.programEnd(0), output.programEnd(1)};
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        made->attributes_.resize(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(made->attributes_.data());
        if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) return failureOf("InitializeProcThreadAttributeList");
        made->list_ = list;
        if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, made->inherited_.data(),
                                       made->inherited_.size() * sizeof(HANDLE), nullptr, nullptr))
            return failureOf("UpdateProcThreadAttribute");
        STARTUPINFOW& startup = made->startup_.StartupInfo;
        startup.cb = sizeof made->startup_;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = made->nul_.get();
        startup.hStdOutput = output.programEnd(0);
        startup.hStdError = output.programEnd(1);
        made->startup_.lpAttributeList = list;
        return made;
    }
    ~HiddenStart() {
        if (list_) DeleteProcThreadAttributeList(list_);
    }
    HiddenStart(const HiddenStart&) = delete;
    HiddenStart& operator=(const HiddenStart&) = delete;

    STARTUPINFOW* startup() { return &startup_.StartupInfo; }

private:
    HiddenStart() = default;
    UniqueFile nul_;
    std::vector<HANDLE> inherited_;
    std::vector<unsigned char> attributes_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
    STARTUPINFOEXW startup_{};
};

Outcome<Started> createProcess(const ProgramCall& call, ProgramWindow window, WORD show, const ProgramOutput* output) {
    auto wide = toWide(call.commandLine);
    if (!wide) return wide.failure();
    auto program = toWide(call.program);
    if (!program) return program.failure();
    // CreateProcessW may write into the command line, so it gets a mutable copy. Given
    // the program's path, it starts that file and searches nowhere (not even the current
    // folder); without one, the first token is looked up through the search path.
    std::wstring commandLine = std::move(wide).value();
    // Suspended until it is in its job: nothing it starts may escape the job.
    DWORD flags = CREATE_SUSPENDED;
    BOOL inherit = FALSE;
    STARTUPINFOW shown{};
    STARTUPINFOW* startup = &shown;
    std::unique_ptr<HiddenStart> hidden;
    if (window == ProgramWindow::Shown) {
        // A console program started by this (GUI) program gets a console window of its
        // own, where the person watches it; its output is not read.
        shown.cb = sizeof shown;
        shown.dwFlags = STARTF_USESHOWWINDOW;
        shown.wShowWindow = show;
    } else {
        auto made = HiddenStart::make(*output);
        if (!made) return made.failure();
        hidden = std::move(made).value();
        startup = hidden->startup();
        flags |= CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT;
        inherit = TRUE;
    }
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program->empty() ? nullptr : program->c_str(), commandLine.data(), nullptr, nullptr, inherit,
                        flags, nullptr, nullptr, startup, &process))
        return failureOf("CreateProcessW");
    return Started{UniqueHandle(process.hProcess), UniqueHandle(process.hThread)};
}

// A job that ends its programs when its last handle closes: when the program is
// stopped, when it has ended (what it left behind), and when this program ends,
// however it ends.
Outcome<UniqueHandle> createJob() {
    UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
    if (!job) return failureOf("CreateJobObjectW");
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits))
        return failureOf("SetInformationJobObject");
    return job;
}

// Run in the thread pool when a program ends: wakes the wait.
VOID CALLBACK programEnded(PVOID wake, BOOLEAN /*timedOut*/) { SetEvent(static_cast<HANDLE>(wake)); }

}  // namespace

Win32Processes::Win32Processes() : wake_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

Win32Processes::~Win32Processes() {
    for (const auto& program : programs_) stop(program->id);
    if (quit_) PostQuitMessage(*quit_);
}

Outcome<ProcessId> Win32Processes::start(const ProgramCall& call, ProgramWindow window) {
    if (!wake_) return failureOf("CreateEventW");
    auto program = std::make_unique<Program>();
    if (window == ProgramWindow::Hidden) {
        auto output = ProgramOutput::open(wake_.get());
        if (!output) return output.failure();
        program->output = std::move(output).value();
    }
    auto job = createJob();
    if (!job) return job.failure();
    program->job = std::move(job).value();
    Outcome<Started> created = createProcess(call, window, show_, program->output.get());
    if (!created) return created.failure();
    Started started = std::move(created).value();
    program->process = std::move(started.process);
    const auto abandon = [&](const char* what) {
        Failure failure = failureOf(what);
        TerminateProcess(program->process.get(), kStoppedStatus);
        return failure;
    };
    // Before Windows 8 a process belongs to one job at most, and a program started by
    // this one starts in this one's job if it is in one (as some launchers arrange):
    // the program then stays in that job only, and a stop ends only the program itself.
    if (!AssignProcessToJobObject(program->job.get(), program->process.get())) program->job.reset();
    if (program->output) {
        // The program has its ends of the pipes now; ours would keep them from breaking.
        program->output->closeProgramEnds();
        if (const Status reading = program->output->startReading(); !reading) {
            TerminateProcess(program->process.get(), kStoppedStatus);
            return reading.failure();
        }
    }
    HANDLE watch = nullptr;
    if (!RegisterWaitForSingleObject(&watch, program->process.get(), &programEnded, wake_.get(), INFINITE,
                                     WT_EXECUTEONLYONCE))
        return abandon("RegisterWaitForSingleObject");
    program->watch.reset(watch);
    if (ResumeThread(started.thread.get()) == static_cast<DWORD>(-1)) return abandon("ResumeThread");
    if (window == ProgramWindow::Shown) show_ = SW_SHOWNOACTIVATE;
    program->id = ++lastId_;
    programs_.push_back(std::move(program));
    return programs_.back()->id;
}

void Win32Processes::setReading(ProcessId process, bool reading) {
    for (const auto& program : programs_)
        if (program->id == process && program->output) program->output->setReading(reading);
}

void Win32Processes::stop(ProcessId process) {
    for (const auto& program : programs_) {
        if (program->id != process) continue;
        if (program->job)
            TerminateJobObject(program->job.get(), kStoppedStatus);
        else
            TerminateProcess(program->process.get(), kStoppedStatus);
    }
}

std::vector<ProcessEvent> Win32Processes::wait(std::optional<Clock::time_point> until) {
    for (;;) {
        dispatchMessages();
        std::vector<ProcessEvent> events = look();
        if (!events.empty() || (programs_.empty() && !until)) return events;
        DWORD timeout = INFINITE;
        if (until) {
            const Clock::time_point at = now();
            if (at >= *until) return events;
            // Rounded up: a wait that ends a little early would only look again.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - at).count();
            timeout = static_cast<DWORD>(std::min<long long>(left, INFINITE - 1));
        }
        HANDLE wake = wake_.get();
        if (quit_)
            WaitForSingleObject(wake, timeout);
        else
            MsgWaitForMultipleObjectsEx(1, &wake, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

// This thread's windows answer while the programs run.
void Win32Processes::dispatchMessages() {
    MSG message;
    while (!quit_ && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // Kept for the event loop this program returns to (posted again when the batch
        // is over), and no more messages until then: the windows are going.
        if (message.message == WM_QUIT) {
            quit_ = static_cast<int>(message.wParam);
            return;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

std::vector<ProcessEvent> Win32Processes::look() {
    std::vector<ProcessEvent> events;
    const auto tellOutput = [&](const Program& program) {
        for (auto& [stream, bytes] : program.output->take())
            events.push_back({.kind = ProcessEvent::Kind::Output, .process = program.id, .stream = stream,
                              .bytes = std::move(bytes)});
    };
    for (auto at = programs_.begin(); at != programs_.end();) {
        Program& program = **at;
        const bool ended = WaitForSingleObject(program.process.get(), 0) == WAIT_OBJECT_0;
        if (program.output) {
            if (ended) program.output->finish();
            tellOutput(program);
        }
        if (!ended) {
            ++at;
            continue;
        }
        events.push_back({.kind = ProcessEvent::Kind::Ended, .process = program.id, .exit = exitOf(program.process.get())});
        at = programs_.erase(at);  // every handle of it closed, the readers stopped first
    }
    return events;
}

void Win32Processes::passOn(int stream, std::string_view bytes) {
    if (stream < 0 || stream > 1 || passOnFailed_[stream]) return;
    // This is a GUI program: usually it has no console, and so nowhere to write to.
    const HANDLE to = GetStdHandle(stream == 0 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    if (to == nullptr || to == INVALID_HANDLE_VALUE) return;
    while (!bytes.empty()) {
        DWORD written = 0;
        const DWORD size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
        if (!WriteFile(to, bytes.data(), size, &written, nullptr) || written == 0) {
            passOnFailed_[stream] = true;
            return;
        }
        bytes.remove_prefix(written);
    }
}

}  // namespace orvane::win32
