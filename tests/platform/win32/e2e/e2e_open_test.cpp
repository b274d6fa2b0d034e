// orvane.exe end to end under Wine, for what it hands to the shell and how it is
// started: the PDF and the folder it opens (paths longer than the shell takes, an
// open the shell refuses), and names typed at a prompt in the files' folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver.h"
#include "e2e_support.h"
#include "run/run_messages.h"

namespace {

using namespace driver;
using namespace e2e;

// What an open request names, in its long form: the shell may have been handed the
// short (8.3) name of a path too long for it.
std::wstring longForm(const std::string& request) {
    std::wstring path = wide(request);
    if (path.size() >= 2 && path.front() == L'"' && path.back() == L'"') path = path.substr(1, path.size() - 2);
    std::wstring full(32768, L'\0');
    const DWORD size = GetLongPathNameW(path.c_str(), full.data(), static_cast<DWORD>(full.size()));
    if (size == 0 || size >= full.size()) return path;
    full.resize(size);
    return full;
}

// A folder of four 60-character levels under the sandbox: well past the 260
// characters of MAX_PATH.
std::wstring deepFolder() {
    std::wstring folder;
    for (wchar_t level = L'a'; level < L'e'; ++level) folder += std::wstring(60, level) + L"\\";
    return folder;
}

TEST(Opening, APdfAndFolderPastMaxPathStillOpen) {
    Sandbox sandbox(L"long-path");
    sandbox.writeSettings(L"Default", L"No", L"Yes", L"Yes", L"No");
    const std::wstring input = sandbox.makePostScript(deepFolder() + L"report.ps");
    ASSERT_GT(input.size(), static_cast<size_t>(MAX_PATH));
    const std::wstring folder = folderOf(input);

    Program program = Program::start(sandbox, dropped(input));

    expectNoMoreWindowsAndExit(program, true);
    EXPECT_TRUE(isPdf(folder + L"report.pdf"));
    ASSERT_TRUE(eventually([&] { return sandbox.openRequests().size() == 2; }));
    const std::vector<std::string> requests = sandbox.openRequests();
    EXPECT_EQ(utf8(longForm(requests[0])), utf8(folder + L"report.pdf"));
    EXPECT_EQ(utf8(longForm(requests[1])), utf8(folder));
}

// No program for PDF files while it lives: the shell then refuses to open one.
class PdfHandlerRemoved {
public:
    PdfHandlerRemoved() { RegDeleteTreeW(HKEY_CLASSES_ROOT, L".pdf"); }
    ~PdfHandlerRemoved() { registerOpenRecorder(); }
    PdfHandlerRemoved(const PdfHandlerRemoved&) = delete;
    PdfHandlerRemoved& operator=(const PdfHandlerRemoved&) = delete;
};

TEST(Opening, AnOpenTheShellRefusesIsSaidAndTheRunGoesOn) {
    Sandbox sandbox(L"open-refused");
    sandbox.writeSettings(L"Default", L"No", L"Yes", L"Yes", L"No");
    const std::wstring input = sandbox.makePostScript(L"in\\report.ps");
    PdfHandlerRemoved removed;

    Program program = Program::start(sandbox, dropped(input));

    // The PDF is there: beneath the route's text, what really failed.
    expectMessage(program, kPdfRoute + "\n" + orvane::message::kNoProgramForType);
    expectNoMoreWindowsAndExit(program, false);
    EXPECT_TRUE(isPdf(folderOf(input) + L"report.pdf"));
    ASSERT_TRUE(eventually([&] { return !sandbox.openRequests().empty(); }));
    EXPECT_EQ(sandbox.openRequests(), std::vector<std::string>{quotedUtf8(folderOf(input))});
}

// --- typed at a prompt in the files' folder: relative names, some in quotes

TEST(TypedAtAPrompt, RelativeNamesInQuotesAreConverted) {
    Sandbox sandbox(L"typed");
    sandbox.writeSettings(L"Default", L"Yes", L"No", L"No", L"No");
    const std::vector<std::wstring> inputs{sandbox.makePostScript(L"here\\a.ps", "first"),
                                           sandbox.makePostScript(L"here\\b c.ps", "second")};
    StartOptions options;
    options.searchFolder = toolsFolder();
    options.workingFolder = sandbox.folder() + L"\\here";

    Program program = Program::start(sandbox, L"a.ps \"b c.ps\"", options);

    auto box = waitForMessageBox(program.id());
    ASSERT_TRUE(box) << "no clipboard message: the settings window came instead?";
    EXPECT_EQ(box->text, kClipboardDone);
    const std::string commands = pastedCommand(folderOf(inputs[0]), inputs[0]) + "\r\n" +
                                 pastedCommand(folderOf(inputs[1]), inputs[1]);
    EXPECT_EQ(clipboardText(), commands);
    pressOk(*box);
    expectNoMoreWindowsAndExit(program, true);
    EXPECT_TRUE(isPdf(sandbox.folder() + L"\\here\\a.pdf"));
    EXPECT_TRUE(isPdf(sandbox.folder() + L"\\here\\b c.pdf"));
}

}  // namespace
