#pragma once
// What the end-to-end tests of orvane.exe share: the messages they read, the argument
// as Explorer hands a file over, the command line the program composes, and the
// message boxes and the end of the program as a user meets them.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "driver.h"

namespace e2e {

using namespace driver;

inline const std::string kCaption = "PDF作成Orvane";
inline const std::string kGhostscriptRoute = "gswim32c.exe のパスが通っていないか、ファイルパスが不正です。";
inline const std::string kPdfRoute = "PDFファイルが見つかりません。";
inline const std::string kClipboardDone = "クリップボードにコマンドを送信しました。";
inline const std::string kRecycleFailed = "PSファイルが見つかりません。0";

// The argument as Explorer hands a dropped file over: quoted when it has blanks.
inline std::wstring dropped(const std::wstring& path) {
    return path.find(L' ') == std::wstring::npos ? path : L"\"" + path + L"\"";
}

// Lines in a fixed order: several Ghostscripts started together log in no fixed one.
inline std::vector<std::string> sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

inline std::wstring stem(const std::wstring& fileName) { return fileName.substr(0, fileName.find(L'.')); }

inline std::wstring folderOf(const std::wstring& path) { return path.substr(0, path.rfind(L'\\') + 1); }

// The command line the program composes: Ghostscript reads the given file and writes
// <output folder><name>.pdf, with "%" doubled since Ghostscript reads it as a pattern.
// Ghostscript named as found on the search path: gswin32c.exe, bare.
inline std::string expectedCommand(const std::wstring& outputFolder, const std::wstring& input,
                                   const std::wstring& ghostscript = L"gswin32c.exe") {
    std::wstring output = outputFolder + stem(input.substr(input.rfind(L'\\') + 1)) + L".pdf";
    std::wstring escaped;
    for (wchar_t c : output) escaped += c == L'%' ? std::wstring(L"%%") : std::wstring(1, c);
    return utf8(ghostscript + L" -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile=\"" + escaped +
                L"\" -c 300000 setvmthreshold save pop -f \"" + input + L"\"");
}

// The same line as the clipboard gets it: Ghostscript named by the quoted full path of
// the program that ran, here the test's gswin32c.exe, found on the search path.
inline std::string pastedCommand(const std::wstring& outputFolder, const std::wstring& input) {
    return expectedCommand(outputFolder, input, L"\"" + toolsFolder() + L"\\gswin32c.exe\"");
}

inline std::string quotedUtf8(const std::wstring& text) { return inQuotes(utf8(text)); }

inline bool isPdf(const std::wstring& path) {
    std::string bytes = readFile(path);
    return bytes.rfind("%PDF-", 0) == 0 && bytes.find("%%EOF") != std::string::npos;
}

// Whether a box shows the text, each line whole or, where the screen is too narrow
// for it (a long sandbox path), with its middle given up to "…".
inline bool showsText(const std::string& shown, const std::string& text) {
    const auto linesOf = [](const std::string& whole) {
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t end; (end = whole.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(whole.substr(start, end - start));
        lines.push_back(whole.substr(start));
        return lines;
    };
    const std::vector<std::string> shownLines = linesOf(shown);
    const std::vector<std::string> textLines = linesOf(text);
    if (shownLines.size() != textLines.size()) return false;
    for (std::size_t i = 0; i < shownLines.size(); ++i) {
        const std::string& line = shownLines[i];
        const std::string& whole = textLines[i];
        if (line == whole) continue;
        const std::size_t cut = line.find("…");
        if (cut == std::string::npos) return false;
        const std::string start = line.substr(0, cut);
        const std::string end = line.substr(cut + std::string("…").size());
        if (start.size() + end.size() >= whole.size() || !whole.starts_with(start) || !whole.ends_with(end))
            return false;
    }
    return true;
}

inline void expectMessage(const Program& program, const std::string& text) {
    auto box = waitForMessageBox(program.id());
    ASSERT_TRUE(box) << "no message box came: expected " << text;
    EXPECT_EQ(box->caption, kCaption);
    EXPECT_TRUE(showsText(box->text, text)) << box->text << "\nexpected: " << text;
    EXPECT_EQ(box->buttons, std::vector<std::string>{"OK"});
    EXPECT_FALSE(box->hasIcon);
    pressOk(*box);
}

inline void expectNoMoreWindowsAndExit(const Program& program, bool succeeded) {
    auto code = program.waitForExit();
    ASSERT_TRUE(code) << "orvane.exe did not end";
    if (succeeded)
        EXPECT_EQ(*code, 0u);
    else
        EXPECT_NE(*code, 0u);
}

// The line as a user pastes it into a prompt: run by cmd.exe in the folder, its exit
// status once it ended (two minutes at most). A line that begins with a quote loses its
// outer quotes under a plain `cmd /c`; with /s, cmd takes the whole quoted line as it is.
inline std::optional<DWORD> runInCmd(const std::string& line, const std::wstring& folder) {
    std::wstring commandLine = L"cmd.exe /s /c \"" + testsupport::wide(line) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        folder.c_str(), &startup, &process))
        return std::nullopt;
    CloseHandle(process.hThread);
    std::optional<DWORD> code;
    if (WaitForSingleObject(process.hProcess, 120000) == WAIT_OBJECT_0) {
        DWORD exit = 0;
        if (GetExitCodeProcess(process.hProcess, &exit)) code = exit;
    }
    CloseHandle(process.hProcess);
    return code;
}

}  // namespace e2e
