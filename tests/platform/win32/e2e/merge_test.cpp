// orvane.exe /merge under Wine: the files given after the switch become one PDF made by
// one Ghostscript (the double, which runs the real Ghostscript), the pages in the order
// of the names whatever order the files came in; the line the clipboard gets runs the
// same way from a prompt; a merge Windows could not start is refused before Ghostscript;
// one file after the switch converts as it would alone, and none opens the settings window.
#include <windows.h>
#include <shellapi.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "driver.h"
#include "e2e_support.h"
#include "run/run_messages.h"

namespace {

using namespace driver;
using namespace e2e;

// --- the command Ghostscript received, read as Ghostscript reads its arguments

std::vector<std::wstring> argumentsOf(const std::string& commandLine) {
    int count = 0;
    wchar_t** split = CommandLineToArgvW(wide(commandLine).c_str(), &count);
    std::vector<std::wstring> arguments;
    if (!split) return arguments;
    // Ghostscript's own name is left out: the program names it one way, the pasted line
    // another.
    for (int i = 1; i < count; ++i) arguments.emplace_back(split[i]);
    LocalFree(split);
    return arguments;
}

// The files read, in the order they are read: the argument after each -f.
std::vector<std::wstring> inputsOf(const std::vector<std::wstring>& arguments) {
    std::vector<std::wstring> inputs;
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i)
        if (arguments[i] == L"-f") inputs.push_back(arguments[i + 1]);
    return inputs;
}

std::wstring outputOf(const std::vector<std::wstring>& arguments) {
    const std::wstring option = L"-sOutputFile=";
    for (const std::wstring& argument : arguments)
        if (argument.starts_with(option)) return argument.substr(option.size());
    return {};
}

std::vector<std::wstring> bookmarksOf(const std::vector<std::wstring>& arguments) {
    std::vector<std::wstring> bookmarks;
    for (const std::wstring& argument : arguments)
        if (argument.starts_with(L"[/Title ")) bookmarks.push_back(argument);
    return bookmarks;
}

// The bookmark of a file: its name without the extension, in UTF-16 as hex digits.
std::wstring bookmarkOf(const std::wstring& path) {
    static constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring hex;
    for (wchar_t unit : stem(path.substr(path.rfind(L'\\') + 1)))
        for (int shift = 12; shift >= 0; shift -= 4) hex += kDigits[(unit >> shift) & 0xF];
    return L"[/Title <FEFF" + hex + L"> /OUT pdfmark";
}

std::size_t pageCount(const std::string& pdf) {
    std::size_t pages = 0;
    for (std::size_t at = pdf.find("/Type"); at != std::string::npos; at = pdf.find("/Type", at + 1)) {
        std::size_t name = pdf.find_first_not_of(" \r\n", at + 5);
        if (name != std::string::npos && pdf.compare(name, 5, "/Page") == 0 &&
            (name + 5 == pdf.size() || pdf[name + 5] != 's'))
            ++pages;
    }
    return pages;
}

std::vector<std::wstring> pdfsIn(const std::wstring& folder) {
    std::vector<std::wstring> pdfs;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(folder)))
        if (entry.path().extension() == L".pdf") pdfs.push_back(entry.path().filename().wstring());
    return pdfs;
}

// --- the files of a merge: three, handed over out of the order of their names, the
// first by name in a folder with a blank (where the joined PDF goes, as the first
// file's PDF would), the others in a folder of their own. Names with letters in both
// cases, and with full-width digits, which compare as the numbers they write.
struct MergeCase {
    const char* label;
    std::vector<const wchar_t*> given;   // in the order they are handed over
    std::vector<const wchar_t*> byName;  // in the order of their names
    const wchar_t* joinedPdf;
};

const MergeCase kMergeCases[] = {
    {"numbers", {L"parts\\p10.ps", L"My Files\\P1.ps", L"parts\\p2.ps"},
     {L"My Files\\P1.ps", L"parts\\p2.ps", L"parts\\p10.ps"}, L"My Files\\P1_結合.pdf"},
    {"full_width_digits", {L"章 別\\第２章.ps", L"章 別\\第１０章.ps", L"本\\第1章.ps"},
     {L"本\\第1章.ps", L"章 別\\第２章.ps", L"章 別\\第１０章.ps"}, L"本\\第1章_結合.pdf"},
};

struct MergeFiles {
    std::vector<std::wstring> given;
    std::vector<std::wstring> byName;
    std::wstring joinedPdf;

    MergeFiles(const Sandbox& sandbox, const MergeCase& merge) {
        int page = 0;
        for (const wchar_t* name : merge.given)
            given.push_back(sandbox.makePostScript(name, "page " + std::to_string(++page)));
        for (const wchar_t* name : merge.byName) byName.push_back(sandbox.folder() + L"\\" + name);
        joinedPdf = sandbox.folder() + L"\\" + merge.joinedPdf;
    }

    std::wstring argumentText() const {
        std::wstring text = L"/merge";
        for (const std::wstring& path : given) text += L" " + dropped(path);
        return text;
    }
};

class Merge : public testing::TestWithParam<MergeCase> {};

void expectOneJoinedRun(const std::string& command, const MergeFiles& files) {
    const std::vector<std::wstring> arguments = argumentsOf(command);
    EXPECT_EQ(inputsOf(arguments), files.byName) << command;
    EXPECT_EQ(outputOf(arguments), files.joinedPdf) << command;
    std::vector<std::wstring> bookmarks;
    for (const std::wstring& path : files.byName) bookmarks.push_back(bookmarkOf(path));
    EXPECT_EQ(bookmarksOf(arguments), bookmarks) << command;
}

TEST_P(Merge, OneGhostscriptJoinsTheFilesInTheOrderOfTheirNames) {
    Sandbox sandbox(L"merge-" + wide(GetParam().label));
    const MergeFiles files(sandbox, GetParam());

    Program program = Program::start(sandbox, files.argumentText());

    const std::optional<DWORD> code = program.waitForExit();
    ASSERT_TRUE(code) << "orvane.exe did not end";
    EXPECT_EQ(*code, 0u);
    const std::vector<std::string> calls = sandbox.ghostscriptCalls();
    ASSERT_EQ(calls.size(), 1u) << "one Ghostscript for all the files";
    EXPECT_TRUE(calls[0].starts_with("gswin32c.exe -dSAFER ")) << calls[0];
    expectOneJoinedRun(calls[0], files);
    EXPECT_TRUE(isPdf(files.joinedPdf));
    EXPECT_EQ(pageCount(readFile(files.joinedPdf)), 3u);
    for (const std::wstring& input : files.given) {
        EXPECT_TRUE(exists(input)) << utf8(input);
        EXPECT_FALSE(exists(folderOf(input) + stem(input.substr(input.rfind(L'\\') + 1)) + L".pdf")) << utf8(input);
    }
}

TEST_P(Merge, TheCopiedLineRunsInCmdAsPasted) {
    Sandbox sandbox(L"merge-pasted-" + wide(GetParam().label));
    sandbox.writeSettings(L"Default", L"Yes", L"No", L"No", L"No");
    const MergeFiles files(sandbox, GetParam());

    Program program = Program::start(sandbox, files.argumentText());

    auto box = waitForMessageBox(program.id());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, kClipboardDone);
    const std::optional<std::string> pasted = clipboardText();
    pressOk(*box);
    expectNoMoreWindowsAndExit(program, true);
    ASSERT_TRUE(pasted);
    const std::string ghostscript = quotedUtf8(toolsFolder() + L"\\gswin32c.exe");
    EXPECT_TRUE(pasted->starts_with(ghostscript + " -dSAFER ")) << "Ghostscript named by its full path: " << *pasted;
    const std::vector<std::string> ran = sandbox.ghostscriptCalls();
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(pasted->substr(ghostscript.size()), ran[0].substr(std::string("gswin32c.exe").size()))
        << "the line that ran";

    ASSERT_TRUE(DeleteFileW(files.joinedPdf.c_str()));
    const std::optional<DWORD> code = runInCmd(*pasted, sandbox.folder());
    ASSERT_TRUE(code) << "cmd did not run or did not end";
    EXPECT_EQ(*code, 0u);
    const std::vector<std::string> calls = sandbox.ghostscriptCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(argumentsOf(calls[1]), argumentsOf(calls[0])) << "every word as the program gave it\n" << calls[1];
    expectOneJoinedRun(calls[1], files);
    EXPECT_TRUE(isPdf(files.joinedPdf));
    EXPECT_EQ(pageCount(readFile(files.joinedPdf)), 3u);
}

INSTANTIATE_TEST_SUITE_P(Names, Merge, testing::ValuesIn(kMergeCases),
                         [](const auto& row) { return std::string(row.param.label); });

// --- long lines. Each file adds its path, its name four times over (its bookmark, in
// hex) and some three hundred fixed characters to Ghostscript's line, but only its
// quoted path to orvane.exe's: with names of 150 characters, twenty files give
// Ghostscript a line of about 24,000 UTF-16 units, which Windows starts (and which is
// far too long for a prompt, whose own limit is 8,191); forty give one of over 45,000,
// which it cannot start. orvane.exe's own line stays near 10,000 for forty.

// Files of one blank page each, with names of 150 characters; the argument that hands
// them over after the switch.
std::wstring makeLongNamedFiles(const std::wstring& folder, int count) {
    std::wstring argument = L"/merge";
    for (int i = 0; i < count; ++i) {
        const std::wstring start = L"chapter-" + std::to_wstring(100 + i) + L"-";
        const std::wstring path = folder + L"\\" + start + std::wstring(150 - start.size(), L'x') + L".ps";
        if (!writeFile(path, "%!PS\nshowpage\n")) throw std::runtime_error("cannot write " + utf8(path));
        argument += L" " + dropped(path);
    }
    return argument;
}

TEST(LongMerge, ALineWindowsStartsRunsWhateverItsLength) {
    Sandbox sandbox(L"merge-long");
    const std::wstring folder = sandbox.makeFolder(L"many");

    Program program = Program::start(sandbox, makeLongNamedFiles(folder, 20));

    expectNoMoreWindowsAndExit(program, true);
    const std::vector<std::string> calls = sandbox.ghostscriptCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_GT(wide(calls[0]).size(), 20000u);
    EXPECT_EQ(inputsOf(argumentsOf(calls[0])).size(), 20u);
    const std::vector<std::wstring> pdfs = pdfsIn(folder);
    ASSERT_EQ(pdfs.size(), 1u);
    EXPECT_TRUE(pdfs[0].starts_with(L"chapter-100-") && pdfs[0].ends_with(L"_結合.pdf")) << utf8(pdfs[0]);
    EXPECT_EQ(pageCount(readFile(folder + L"\\" + pdfs[0])), 20u);
}

TEST(LongMerge, ALineTooLongForWindowsIsRefusedBeforeGhostscript) {
    Sandbox sandbox(L"merge-too-long");
    const std::wstring folder = sandbox.makeFolder(L"many");

    Program program = Program::start(sandbox, makeLongNamedFiles(folder, 40));

    expectMessage(program, orvane::message::kMergeTooLong);
    const std::optional<DWORD> code = program.waitForExit();
    ASSERT_TRUE(code) << "orvane.exe did not end";
    EXPECT_EQ(*code, 1u);
    EXPECT_TRUE(sandbox.ghostscriptCalls().empty()) << "no Ghostscript started";
    EXPECT_TRUE(pdfsIn(folder).empty());
}

// The switch in any case; with one file after it nothing is joined.
TEST(MergeSwitch, OneFileConvertsAsWithoutTheSwitch) {
    Sandbox sandbox(L"merge-one");
    const std::wstring input = sandbox.makePostScript(L"single\\x.ps");

    Program program = Program::start(sandbox, L"/Merge " + dropped(input));

    expectNoMoreWindowsAndExit(program, true);
    EXPECT_TRUE(isPdf(folderOf(input) + L"x.pdf"));
    EXPECT_FALSE(exists(folderOf(input) + L"x_結合.pdf"));
    EXPECT_EQ(sandbox.ghostscriptCalls(), std::vector<std::string>{expectedCommand(folderOf(input), input)});
}

// Without a file the program does what it does when started without one: it shows its
// settings window.
TEST(MergeSwitch, AloneItOpensTheSettingsWindow) {
    Sandbox sandbox(L"merge-alone");

    Program program = Program::start(sandbox, L"/MERGE");

    const HWND window = waitForWindow(program.id(), L"OrvaneWindow", wide(kCaption));
    ASSERT_TRUE(window) << "no settings window";
    PostMessageW(window, WM_CLOSE, 0, 0);
    expectNoMoreWindowsAndExit(program, true);
    EXPECT_TRUE(sandbox.ghostscriptCalls().empty());
}

}  // namespace
