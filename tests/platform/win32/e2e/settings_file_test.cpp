// Setting.ini as orvane.exe reads it under Wine: a file another program holds open
// without sharing (a sync or backup tool, an editor) is waited for up to two
// seconds, then told, and nothing converted; one let go within that time is used. A
// UTF-8 file, with or without its byte-order mark (Notepad's default), reads as UTF-8.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "driver.h"
#include "e2e_support.h"
#include "settings/settings_file.h"

namespace {

using namespace driver;
using namespace e2e;

// Another program holding a file open with share mode 0 (tests/platform/win32/pdf_holder.cpp).
class Holder {
public:
    // Names an event after this process's id, starts pdf_holder.exe with the quoted file and that
    // event name, and waits up to 20 seconds for the event; holding_ is true only when the process
    // started and the event was signaled in that time.
    explicit Holder(const std::wstring& file) {
        const std::wstring event = L"orvane-settings-held-" + std::to_wstring(GetCurrentProcessId());
        held_ = CreateEventW(nullptr, TRUE, FALSE, event.c_str());
        std::wstring commandLine = L"\"" + toolsFolder() + L"\\pdf_holder.exe\" \"" + file + L"\" " + event;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        // CreateProcessW may write into its command-line buffer, so it gets the string's own
        // writable data rather than a literal.
        started_ = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                  &process_) != FALSE;
        holding_ = started_ && WaitForSingleObject(held_, 20000) == WAIT_OBJECT_0;
    }
    // Releasing first lets the helper go before the event handle is closed; after an explicit
    // release() the call here does nothing.
    ~Holder() {
        release();
        CloseHandle(held_);
    }
    bool holding() const { return holding_; }
    // Ends the helper and waits up to ten seconds for it to exit, so the file is let go before the
    // test goes on; clearing started_ makes any further call a no-op.
    void release() {
        if (!started_) return;
        TerminateProcess(process_.hProcess, 0);
        WaitForSingleObject(process_.hProcess, 10000);
        CloseHandle(process_.hProcess);
        CloseHandle(process_.hThread);
        started_ = false;
    }

private:
    HANDLE held_ = nullptr;
    PROCESS_INFORMATION process_{};
    bool started_ = false;
    bool holding_ = false;
};

// Splits on '\n' only, so a '\r' stays in its line; the piece after the last break is always kept,
// so "" gives one empty line and "a\nb" gives two.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

TEST(HeldSettings, AreToldWithPathAndReasonAndNothingIsConverted) {
    Sandbox sandbox(L"settings-held");
    const std::wstring output = sandbox.makeFolder(L"fixed");
    // Every completion action is on, so an input still there at the end shows none of them ran.
    sandbox.writeSettings(output + L"\\", L"Yes", L"Yes", L"Yes", L"Yes");
    const std::wstring input = sandbox.makePostScript(L"in\\report.ps");
    Holder holder(sandbox.settingsFile());
    ASSERT_TRUE(holder.holding()) << "the holder never held Setting.ini";

    // Timed from before the start so the check below covers the whole wait for the held file.
    const auto began = std::chrono::steady_clock::now();
    Program program = Program::start(sandbox, dropped(input));
    auto box = waitForMessageBox(program.id());
    ASSERT_TRUE(box) << "no message box came";
    // 1900 ms rather than the full two seconds leaves slack for timer and start-up differences
    // under Wine.
    EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(1900)) << "waited first";
    const std::vector<std::string> lines = linesOf(box->text);
    // Expects exactly three lines: the fixed message, the line naming Setting.ini's path, and the
    // system's reason.
    ASSERT_EQ(lines.size(), 3u) << box->text;
    EXPECT_EQ(lines[0], orvane::kSettingsUnreadable);
    EXPECT_TRUE(showsText(lines[1], utf8(sandbox.settingsFile()))) << lines[1];
    EXPECT_FALSE(lines[2].empty()) << "the system's reason";
    EXPECT_EQ(box->caption, kCaption);
    pressOk(*box);
    expectNoMoreWindowsAndExit(program, false);

    EXPECT_TRUE(sandbox.ghostscriptCalls().empty()) << "Ghostscript must not start";
    EXPECT_FALSE(exists(output + L"\\report.pdf"));
    EXPECT_FALSE(exists(folderOf(input) + L"report.pdf"));
    EXPECT_TRUE(exists(input)) << "no completion action";
}

// The output folder is fixed, so a PDF there and none beside the input shows the settings were
// read rather than defaults used.
TEST(HeldSettings, LetGoWithinTwoSecondsAreUsed) {
    Sandbox sandbox(L"settings-let-go");
    const std::wstring output = sandbox.makeFolder(L"fixed");
    sandbox.writeSettings(output + L"\\", L"No", L"No", L"No", L"No");
    const std::wstring input = sandbox.makePostScript(L"in\\report.ps");
    Holder holder(sandbox.settingsFile());
    ASSERT_TRUE(holder.holding()) << "the holder never held Setting.ini";

    Program program = Program::start(sandbox, dropped(input));
    // 700 ms lets the program find the file held and start waiting, and is well inside the
    // two-second wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    holder.release();

    expectNoMoreWindowsAndExit(program, true);
    EXPECT_TRUE(isPdf(output + L"\\report.pdf"));
    EXPECT_FALSE(exists(folderOf(input) + L"report.pdf"));
}

// --- encodings

struct Utf8Case {
    const char* label;
    const wchar_t* folder;
    bool mark;
};

class Utf8Settings : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Settings, NameTheFixedFolder) {
    const Utf8Case& c = GetParam();
    // Ghostscript's command line is in the code page: the folder must fit it, the file not.
    if (!fitsAnsi(c.folder)) GTEST_SKIP() << "the system code page cannot hold this folder for Ghostscript";
    Sandbox sandbox(std::wstring(L"settings-utf8-") + wide(c.label));
    const std::wstring output = sandbox.makeFolder(c.folder);
    // The three bytes EF BB BF are the UTF-8 byte-order mark; the path ends in one backslash, as
    // the fixed folder is written.
    const std::string text = std::string(c.mark ? "\xEF\xBB\xBF" : "") + "[PDFOUT]\r\nPath=" + utf8(output) +
                             "\\\r\n[Command]\r\nCopy=No\r\nOpen=No\r\nPDFOpen=No\r\nPSKill=No\r\n";
    ASSERT_TRUE(writeFile(sandbox.settingsFile(), text));
    const std::wstring input = sandbox.makePostScript(L"in\\report.ps");

    Program program = Program::start(sandbox, dropped(input));

    expectNoMoreWindowsAndExit(program, true);
    EXPECT_TRUE(isPdf(output + L"\\report.pdf"));
    EXPECT_EQ(sandbox.ghostscriptCalls(), std::vector<std::string>{expectedCommand(output + L"\\", input)});
    // Comparing the bytes shows the program reads Setting.ini without rewriting it or dropping its
    // mark.
    EXPECT_EQ(readFile(sandbox.settingsFile()), text) << "reading changes nothing";
}

// Each folder is tried with and without the mark, so four cases in all.
INSTANTIATE_TEST_SUITE_P(Files, Utf8Settings,
                         testing::Values(Utf8Case{"japanese", L"出力", false},
                                         Utf8Case{"japanese_mark", L"出力", true},
                                         Utf8Case{"latin", L"Ausgabe für Jürgen", false},
                                         Utf8Case{"latin_mark", L"Ausgabe für Jürgen", true}),
                         [](const auto& row) { return std::string(row.param.label); });

}  // namespace
