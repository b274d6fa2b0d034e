// orvane.exe end to end under Wine: a PostScript file dropped on it becomes a real PDF
// through gswin32c.exe (the double, which runs the real Ghostscript), the completion
// actions really happen (open requests recorded by the handler registered in the
// prefix, the clipboard read back, the file found in the trash), and every message
// box is found, read and closed as a user would.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "driver.h"
#include "e2e_support.h"
#include "run/modOrvane.h"

namespace {

using namespace driver;
using namespace e2e;

// --- names: Japanese characters whose Shift JIS bytes hold "\" (ソ and 表 end in 0x5C),
// blanks, characters outside the system code page, and a percent sign.
struct NameCase {
    const char* label;
    const wchar_t* folder;
    const wchar_t* file;
};

class DroppedFile : public testing::TestWithParam<NameCase> {};

TEST_P(DroppedFile, BecomesAPdfBesideIt) {
    const NameCase& name = GetParam();
    Sandbox sandbox(std::wstring(L"drop-") + wide(name.label));
    std::wstring input = sandbox.makePostScript(std::wstring(name.folder) + L"\\" + name.file);
    std::wstring pdf = folderOf(input) + stem(name.file) + L".pdf";

    Program program = Program::start(sandbox, dropped(input));

    expectNoMoreWindowsAndExit(program, true);
    EXPECT_TRUE(isPdf(pdf)) << utf8(pdf);
    EXPECT_EQ(sandbox.ghostscriptCalls(), std::vector<std::string>{expectedCommand(folderOf(input), input)});
}

INSTANTIATE_TEST_SUITE_P(Names, DroppedFile,
                         testing::Values(NameCase{"ascii", L"plain", L"report.ps"},
                                         NameCase{"blanks", L"My Files", L"x y.ps"},
                                         NameCase{"sjis_backslash", L"ソフト", L"表.ps"},
                                         NameCase{"outside_cp932", L"Müller", L"Grüße ü.ps"},
                                         NameCase{"outside_cp1252", L"表計算 ソフト", L"予定 表.ps"},
                                         NameCase{"two_dots", L"plain", L"a.b.eps"},
                                         NameCase{"percent", L"100%", L"r.ps"}),
                         [](const auto& row) { return std::string(row.param.label); });

// --- completion actions

TEST(CompletionActions, AllFourRunInOrder) {
    Sandbox sandbox(L"all-four");
    sandbox.writeSettings(L"Default", L"Yes", L"Yes", L"Yes", L"Yes");
    std::wstring input = sandbox.makePostScript(L"ソフト 表\\a b.ps");
    std::wstring folder = folderOf(input);
    std::wstring pdf = folder + L"a b.pdf";

    Program program = Program::start(sandbox, dropped(input));

    // The clipboard message comes after the PDF step and before the recycle and folder steps.
    auto box = waitForMessageBox(program.id());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, kClipboardDone);
    EXPECT_EQ(box->caption, kCaption);
    EXPECT_EQ(clipboardText(), pastedCommand(folder, input));
    EXPECT_TRUE(eventually([&] { return sandbox.openRequests().size() == 1; }));
    EXPECT_EQ(sandbox.openRequests(), std::vector<std::string>{quotedUtf8(pdf)});
    pressOk(*box);

    ASSERT_TRUE(answerRecycleConfirmation(program.id(), true));
    expectNoMoreWindowsAndExit(program, true);

    EXPECT_TRUE(isPdf(pdf));
    EXPECT_FALSE(exists(input));
    EXPECT_TRUE(inTrash(L"a b.ps"));
    EXPECT_TRUE(eventually([&] { return sandbox.openRequests().size() == 2; }));
    EXPECT_EQ(sandbox.openRequests(), (std::vector<std::string>{quotedUtf8(pdf), quotedUtf8(folder)}));
}

// "いいえ" to the shell's question is the user keeping the file: no message, and the run
// succeeded.
TEST(CompletionActions, DecliningTheRecycleBinKeepsTheFileAndTheFolderStillOpens) {
    Sandbox sandbox(L"recycle-declined");
    sandbox.writeSettings(L"Default", L"No", L"Yes", L"No", L"Yes");
    std::wstring input = sandbox.makePostScript(L"in\\keep.ps");

    Program program = Program::start(sandbox, dropped(input));

    ASSERT_TRUE(answerRecycleConfirmation(program.id(), false));
    expectNoMoreWindowsAndExit(program, true);
    EXPECT_TRUE(exists(input));
    EXPECT_TRUE(eventually([&] { return !sandbox.openRequests().empty(); }));
    EXPECT_EQ(sandbox.openRequests(), std::vector<std::string>{quotedUtf8(folderOf(input))});
}

TEST(CompletionActions, FixedOutputFolder) {
    Sandbox sandbox(L"fixed-folder");
    // A folder name the system code page can hold, since Setting.ini is kept in it.
    std::wstring name = fitsAnsi(L"出力 表") ? L"出力 表" : L"Ausgabe für PDF";
    std::wstring output = sandbox.makeFolder(name);
    sandbox.writeSettings(output + L"\\", L"No", L"No", L"No", L"No");
    std::wstring input = sandbox.makePostScript(L"in\\report.ps");

    Program program = Program::start(sandbox, dropped(input));

    expectNoMoreWindowsAndExit(program, true);
    EXPECT_TRUE(isPdf(output + L"\\report.pdf"));
    EXPECT_EQ(sandbox.ghostscriptCalls(), std::vector<std::string>{expectedCommand(output + L"\\", input)});
}

TEST(CompletionActions, SelectModeAsksWithTheInputFolderSelected) {
    Sandbox sandbox(L"select-ok");
    sandbox.writeSettings(L"Select", L"No", L"No", L"No", L"No");
    std::wstring input = sandbox.makePostScript(L"選ぶ\\chosen.ps");

    Program program = Program::start(sandbox, dropped(input));

    HWND dialog = waitForFolderDialog(program.id());
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(eventually([&] { return selectedFolderName(dialog) == L"選ぶ"; }))
        << "opens on the input's folder, not on " << utf8(selectedFolderName(dialog));
    // Accepting at once answers the folder the dialog opened on.
    answerFolderDialog(dialog, true);
    expectNoMoreWindowsAndExit(program, true);
    EXPECT_TRUE(isPdf(folderOf(input) + L"chosen.pdf"));
}

TEST(CompletionActions, SelectModeCancelledEndsWithoutConverting) {
    Sandbox sandbox(L"select-cancel");
    sandbox.writeSettings(L"Select", L"Yes", L"Yes", L"Yes", L"Yes");
    std::wstring input = sandbox.makePostScript(L"in\\never.ps");

    Program program = Program::start(sandbox, dropped(input));

    HWND dialog = waitForFolderDialog(program.id());
    ASSERT_TRUE(dialog);
    answerFolderDialog(dialog, false);
    ASSERT_TRUE(program.waitForExit());
    EXPECT_TRUE(sandbox.ghostscriptCalls().empty());
    EXPECT_FALSE(exists(folderOf(input) + L"never.pdf"));
    EXPECT_TRUE(sandbox.openRequests().empty());
}

// --- failure routes

TEST(FailureRoutes, GhostscriptMissingShowsRouteOneAndDoesNothingElse) {
    Sandbox sandbox(L"no-ghostscript");
    sandbox.writeSettings(L"Default", L"Yes", L"Yes", L"Yes", L"Yes");
    std::wstring input = sandbox.makePostScript(L"in\\a.ps");

    Program program = Program::start(sandbox, dropped(input), /*ghostscript=*/false);

    expectMessage(program, kGhostscriptRoute);
    expectNoMoreWindowsAndExit(program, false);
    EXPECT_TRUE(exists(input));
    EXPECT_FALSE(exists(folderOf(input) + L"a.pdf"));
    ASSERT_TRUE(openRecordersFinished());
    EXPECT_TRUE(sandbox.openRequests().empty());
}

// Holds the clipboard open, as another program may, for the life of the object.
class ClipboardHolder {
public:
    ClipboardHolder() { held_ = OpenClipboard(nullptr); }
    ~ClipboardHolder() {
        if (held_) CloseClipboard();
    }
    bool held() const { return held_; }

private:
    bool held_ = false;
};

TEST(FailureRoutes, HeldClipboardWithRouteOneEndsTheRun) {
    Sandbox sandbox(L"clipboard-route1");
    sandbox.writeSettings(L"Default", L"Yes", L"Yes", L"No", L"Yes");
    std::wstring input = sandbox.makePostScript(L"in\\a.ps");
    ClipboardHolder holder;
    ASSERT_TRUE(holder.held());

    Program program = Program::start(sandbox, dropped(input));

    expectMessage(program, kGhostscriptRoute);
    expectNoMoreWindowsAndExit(program, false);
    EXPECT_TRUE(isPdf(folderOf(input) + L"a.pdf"));
    EXPECT_TRUE(exists(input)) << "the recycle step must not run";
    ASSERT_TRUE(openRecordersFinished());
    EXPECT_TRUE(sandbox.openRequests().empty()) << "the folder step must not run";
}

TEST(FailureRoutes, HeldClipboardWithRouteTwoGoesOn) {
    Sandbox sandbox(L"clipboard-route2");
    sandbox.writeSettings(L"Default", L"Yes", L"No", L"Yes", L"No");
    std::wstring input = sandbox.makePostScript(L"in\\a.ps");
    ClipboardHolder holder;
    ASSERT_TRUE(holder.held());

    Program program = Program::start(sandbox, dropped(input));

    // Clearing fails, putting the text fails; the text never reached the clipboard,
    // so the clipboard message is not shown.
    expectMessage(program, kPdfRoute);
    expectMessage(program, kPdfRoute);
    expectNoMoreWindowsAndExit(program, false);
    EXPECT_TRUE(eventually([&] { return !sandbox.openRequests().empty(); }));
    EXPECT_EQ(sandbox.openRequests(), std::vector<std::string>{quotedUtf8(folderOf(input) + L"a.pdf")});
}

TEST(FailureRoutes, FailingGhostscriptKeepsTheSource) {
    Sandbox sandbox(L"ghostscript-fails");
    sandbox.writeSettings(L"Default", L"No", L"Yes", L"Yes", L"Yes");
    std::wstring input = sandbox.makePostScript(L"in\\broken.ps");
    writeFile(input, "%!PS\nthis_is_no_operator\n");

    Program program = Program::start(sandbox, dropped(input));

    auto box = waitForMessageBox(program.id());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->caption, kCaption);
    EXPECT_EQ(box->text.rfind(orvane::message::kConversionFailed, 0), 0u) << box->text;
    EXPECT_NE(box->text.find('1'), std::string::npos) << "names Ghostscript's exit status: " << box->text;
    pressOk(*box);
    expectNoMoreWindowsAndExit(program, false);
    EXPECT_TRUE(exists(input));
    EXPECT_TRUE(eventually([&] { return !sandbox.openRequests().empty(); }));
    // No PDF to open; the folder step still runs.
    EXPECT_EQ(sandbox.openRequests(), std::vector<std::string>{quotedUtf8(folderOf(input))});
}

// --- the previous PDF: a failed conversion leaves the path as it was

// The files a folder holds, by name: nothing hidden may be left beside the PDF.
std::set<std::wstring> filesIn(const std::wstring& folder) {
    std::set<std::wstring> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(folder)))
        names.insert(entry.path().filename().wstring());
    return names;
}

// Runs orvane.exe on the file with a Ghostscript that makes its output, writes the
// beginning of a PDF and fails with status 1, as the real one does on a broken file.
void convertWithFailingGhostscript(const Sandbox& sandbox, const std::wstring& input) {
    SetEnvironmentVariableW(L"ORVANE_GS_FAIL_AFTER_OUTPUT", L"1");
    Program program = Program::start(sandbox, dropped(input));
    SetEnvironmentVariableW(L"ORVANE_GS_FAIL_AFTER_OUTPUT", nullptr);
    auto box = waitForMessageBox(program.id());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, std::string(orvane::message::kConversionFailed) + "（Ghostscript の終了コード 1）");
    pressOk(*box);
    expectNoMoreWindowsAndExit(program, false);
}

TEST(PreviousPdf, SurvivesAFailedConversionOfAnotherVersion) {
    Sandbox sandbox(L"keep-previous");
    std::wstring input = sandbox.makePostScript(L"報告 書\\report.ps", "first version");
    std::wstring folder = folderOf(input);
    std::wstring pdf = folder + L"report.pdf";
    expectNoMoreWindowsAndExit(Program::start(sandbox, dropped(input)), true);
    const std::string good = readFile(pdf);
    ASSERT_TRUE(isPdf(pdf));
    std::wstring second = sandbox.makePostScript(L"報告 書\\report.v2.ps", "second version");

    convertWithFailingGhostscript(sandbox, second);

    EXPECT_EQ(readFile(pdf), good);
    EXPECT_EQ(filesIn(folder), (std::set<std::wstring>{L"report.ps", L"report.v2.ps", L"report.pdf"}));
}

TEST(PreviousPdf, NoPartialPdfIsLeftWhenNoneWasThere) {
    Sandbox sandbox(L"no-partial");
    std::wstring input = sandbox.makePostScript(L"in\\broken.ps");

    convertWithFailingGhostscript(sandbox, input);

    EXPECT_EQ(filesIn(folderOf(input)), std::set<std::wstring>{L"broken.ps"});
}

// A PDF whose name is as long as a folder takes (255 characters) converts again and
// again: its hidden name is shortened to fit beside it.
TEST(PreviousPdf, TheLongestNameConvertsAgainAndAgain) {
    Sandbox sandbox(L"long-name");
    const std::wstring stem(251, L'r');
    std::wstring input = sandbox.makePostScript(L"in\\" + stem + L".ps", "first version");
    std::wstring pdf = folderOf(input) + stem + L".pdf";
    for (int run = 1; run <= 2; ++run) {
        expectNoMoreWindowsAndExit(Program::start(sandbox, dropped(input)), true);
        EXPECT_TRUE(isPdf(pdf)) << run;
    }
    const std::string good = readFile(pdf);
    writeFile(input, "%!PS\nthis_is_no_operator\n");

    convertWithFailingGhostscript(sandbox, input);

    EXPECT_EQ(readFile(pdf), good);
    EXPECT_EQ(filesIn(folderOf(input)), (std::set<std::wstring>{stem + L".ps", stem + L".pdf"}));
}

// The file index of a path: the same for every name of one file.
std::uint64_t fileIndex(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    BY_HANDLE_FILE_INFORMATION information{};
    GetFileInformationByHandle(file, &information);
    CloseHandle(file);
    return (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
}

// Ghostscript writes through the path, as it would alone: every name of the file
// sees the new PDF, and a failed run brings the old bytes back to both.
TEST(PreviousPdf, AHardLinkedPdfKeepsBothNames) {
    Sandbox sandbox(L"hard-link");
    std::wstring input = sandbox.makePostScript(L"in\\report.ps", "first version");
    std::wstring pdf = folderOf(input) + L"report.pdf";
    std::wstring other = sandbox.makeFolder(L"elsewhere") + L"\\other name.pdf";
    ASSERT_TRUE(writeFile(pdf, "%PDF-1.4 the previous one\n%%EOF\n"));
    ASSERT_TRUE(CreateHardLinkW(other.c_str(), pdf.c_str(), nullptr));
    const std::uint64_t index = fileIndex(pdf);

    expectNoMoreWindowsAndExit(Program::start(sandbox, dropped(input)), true);

    EXPECT_EQ(fileIndex(pdf), index);
    EXPECT_EQ(fileIndex(other), index);
    EXPECT_TRUE(isPdf(other));
    const std::string good = readFile(pdf);
    EXPECT_EQ(readFile(other), good);

    std::wstring second = sandbox.makePostScript(L"in\\report.v2.ps", "second version");
    convertWithFailingGhostscript(sandbox, second);

    EXPECT_EQ(fileIndex(other), index);
    EXPECT_EQ(readFile(other), good);
    EXPECT_EQ(filesIn(folderOf(input)), (std::set<std::wstring>{L"report.ps", L"report.v2.ps", L"report.pdf"}));
}

// --- said before Ghostscript starts

TEST(ChecksBeforeGhostscript, APdfHeldOpenWithoutSharingIsLeftUntouched) {
    Sandbox sandbox(L"pdf-held");
    sandbox.writeSettings(L"Default", L"Yes", L"Yes", L"Yes", L"Yes");
    std::wstring input = sandbox.makePostScript(L"in\\report.ps");
    std::wstring pdf = folderOf(input) + L"report.pdf";
    ASSERT_TRUE(writeFile(pdf, "%PDF-1.4 the previous one\n%%EOF\n"));
    // A viewer: another program holding the PDF open with share mode 0.
    const std::wstring event = L"orvane-pdf-held-" + std::to_wstring(GetCurrentProcessId());
    HANDLE held = CreateEventW(nullptr, TRUE, FALSE, event.c_str());
    std::wstring commandLine = L"\"" + toolsFolder() + L"\\pdf_holder.exe\" \"" + pdf + L"\" " + event;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION viewer{};
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &viewer));
    ASSERT_EQ(WaitForSingleObject(held, 20000), WAIT_OBJECT_0) << "the holder never held the PDF";

    Program program = Program::start(sandbox, dropped(input));
    expectMessage(program, std::string(orvane::message::kPdfNotWritable) + "\n" + utf8(pdf));
    expectNoMoreWindowsAndExit(program, false);

    TerminateProcess(viewer.hProcess, 0);
    WaitForSingleObject(viewer.hProcess, 10000);
    CloseHandle(viewer.hProcess);
    CloseHandle(viewer.hThread);
    CloseHandle(held);
    EXPECT_EQ(readFile(pdf), "%PDF-1.4 the previous one\n%%EOF\n");
    EXPECT_TRUE(sandbox.ghostscriptCalls().empty()) << "Ghostscript must not start";
    EXPECT_TRUE(exists(input)) << "no completion action";
    EXPECT_EQ(filesIn(folderOf(input)), (std::set<std::wstring>{L"report.ps", L"report.pdf"}));
    ASSERT_TRUE(openRecordersFinished());
    EXPECT_TRUE(sandbox.openRequests().empty());
}

// --- several files dropped together: Explorer passes them in one argument text

TEST(SeveralFiles, DroppedTogetherEachBecomesItsOwnPdf) {
    Sandbox sandbox(L"several");
    sandbox.writeSettings(L"Default", L"Yes", L"No", L"No", L"No");
    const std::vector<std::wstring> inputs{sandbox.makePostScript(L"My Files\\a b.ps", "first"),
                                           sandbox.makePostScript(L"表計算 ソフト\\予定 表.ps", "second"),
                                           sandbox.makePostScript(L"plain\\c.ps", "third")};
    std::wstring argument;
    for (const std::wstring& input : inputs) argument += (argument.empty() ? L"" : L" ") + dropped(input);

    Program program = Program::start(sandbox, argument);

    auto box = waitForMessageBox(program.id());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, kClipboardDone);
    std::vector<std::string> commands;
    std::vector<std::string> pasted;
    for (const std::wstring& input : inputs) {
        commands.push_back(expectedCommand(folderOf(input), input));
        pasted.push_back(pastedCommand(folderOf(input), input));
    }
    EXPECT_EQ(clipboardText(), pasted[0] + "\r\n" + pasted[1] + "\r\n" + pasted[2]);
    pressOk(*box);
    expectNoMoreWindowsAndExit(program, true);
    for (const std::wstring& input : inputs) {
        std::wstring name = input.substr(input.rfind(L'\\') + 1);
        EXPECT_TRUE(isPdf(folderOf(input) + stem(name) + L".pdf")) << utf8(input);
    }
    // Each started once with its own command; they run side by side, so the double's
    // log has them in no fixed order (the clipboard above has the files' order).
    EXPECT_EQ(sorted(sandbox.ghostscriptCalls()), sorted(commands));
}

}  // namespace
