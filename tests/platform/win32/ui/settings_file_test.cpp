// The settings window and Setting.ini's encoding and readability: a UTF-8 file is
// written back in UTF-8, with its byte-order mark when it had one, and holds any
// folder; a new file is made in the ANSI code page; a file another program holds is
// told when the window opens and not written over by "設 定".
#include <filesystem>
#include <string>
#include <vector>

#include "settings/settings_file.h"
#include "ui_support.h"

namespace {

using namespace driver;
using namespace ui;

std::vector<std::wstring> filesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(folder)))
        names.push_back(entry.path().filename().wstring());
    return names;
}

struct SaveCase {
    const char* label;
    bool mark;
};

class Utf8Save : public testing::TestWithParam<SaveCase> {};

TEST_P(Utf8Save, KeepsTheEncodingAndTheMark) {
    const SaveCase& c = GetParam();
    Sandbox sandbox(std::wstring(L"ui-utf8-") + wide(c.label));
    const std::string mark = c.mark ? "\xEF\xBB\xBF" : "";
    // 出力 in UTF-8, in a comment the file keeps and in the folder.
    ASSERT_TRUE(writeFile(sandbox.settingsFile(), mark + "; 出力\r\n[PDFOUT]\r\nPath=C:\\出力\r\n"));
    Program program = Program::start(sandbox, L"");
    HWND window = waitForWindow(program.id(), kWindowClass.c_str(), kSettingsCaption);
    ASSERT_TRUE(window);
    auto at = [&](std::string_view name) { return control(window, orvane::kfrmOrvaneLayout, name); };
    EXPECT_EQ(windowText(at("txtOutPath")), L"C:\\出力") << "read as UTF-8";

    // A folder no ANSI code page holds all of: a UTF-8 file holds it.
    const std::wstring folder = L"C:\\出力 für Jürgen ✓";
    SendMessageW(at("txtOutPath"), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()));
    click(at("chkPDFOpen"));
    EXPECT_TRUE(eventually([&] { return checked(at("chkPDFOpen")); }));
    click(at("Command1"));
    const std::string expected = mark + "; 出力\r\n[PDFOUT]\r\nPath=" + utf8(folder) +
                                 "\r\nKind=Default\r\n[Command]\r\nCopy=No\r\nOpen=No\r\nPDFOpen=Yes\r\nPSKill=No\r\n";
    EXPECT_TRUE(eventually([&] { return readFile(sandbox.settingsFile()) == expected; }))
        << readFile(sandbox.settingsFile());
    EXPECT_TRUE(topLevelWindows(program.id(), L"#32770").empty()) << "no message: the folder was stored";

    click(at("Command2"));
    auto code = program.waitForExit();
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0u);
    // Nothing left beside it of the write.
    for (const std::wstring& name : filesIn(sandbox.folder()))
        EXPECT_EQ(name.find(L"orvane-new"), std::wstring::npos) << utf8(name);
}

INSTANTIATE_TEST_SUITE_P(Files, Utf8Save,
                         testing::Values(SaveCase{"without_mark", false}, SaveCase{"with_mark", true}),
                         [](const auto& row) { return std::string(row.param.label); });

TEST(NewSettings, AreMadeInTheAnsiCodePage) {
    SettingsSession session(L"ui-new-ansi");
    ASSERT_TRUE(session.window);
    DeleteFileW(session.sandbox.settingsFile().c_str());
    const std::wstring folder = fitsAnsi(L"C:\\出力") ? L"C:\\出力" : L"C:\\Müller";
    click(session["optOutPath"]);
    ASSERT_TRUE(eventually([&] { return IsWindowEnabled(session["txtOutPath"]); }));
    SendMessageW(session["txtOutPath"], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()));
    click(session["Command1"]);
    ASSERT_TRUE(eventually([&] { return storedValue(session.sandbox, L"Command", L"PSKill") == L"No"; }));
    const std::string bytes = readFile(session.sandbox.settingsFile());
    EXPECT_NE(bytes.find("Path=" + ansi(folder) + "\r\n"), std::string::npos) << bytes;
    EXPECT_EQ(bytes.find("\xEF\xBB\xBF"), std::string::npos) << bytes;
    EXPECT_EQ(storedValue(session.sandbox, L"PDFOUT", L"Path"), folder);
    click(session["Command2"]);
    ASSERT_TRUE(session.program.waitForExit());
}

// Another program holds Setting.ini open without sharing while the window opens and
// while "設 定" is pressed: the window says so each time and the file stays as it was.
TEST(HeldSettings, AreToldAndNotWrittenOver) {
    Sandbox sandbox(L"ui-held");
    sandbox.writeSettings(L"Default", L"No", L"No", L"No", L"No");
    const std::string before = readFile(sandbox.settingsFile());
    const std::wstring event = L"orvane-ui-held-" + std::to_wstring(GetCurrentProcessId());
    HANDLE held = CreateEventW(nullptr, TRUE, FALSE, event.c_str());
    std::wstring commandLine =
        L"\"" + toolsFolder() + L"\\pdf_holder.exe\" \"" + sandbox.settingsFile() + L"\" " + event;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION holder{};
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &holder));
    ASSERT_EQ(WaitForSingleObject(held, 20000), WAIT_OBJECT_0) << "the holder never held Setting.ini";

    Program program = Program::start(sandbox, L"");
    auto box = waitForMessageBox(program.id());
    ASSERT_TRUE(box) << "no message when the window opened";
    EXPECT_EQ(box->text.rfind(orvane::kSettingsUnreadable, 0), 0u) << box->text;
    pressOk(*box);
    HWND window = waitForWindow(program.id(), kWindowClass.c_str(), kSettingsCaption);
    ASSERT_TRUE(window);
    auto at = [&](std::string_view name) { return control(window, orvane::kfrmOrvaneLayout, name); };
    click(at("chkClipBoard"));
    EXPECT_TRUE(eventually([&] { return checked(at("chkClipBoard")); }));
    click(at("Command1"));
    box = waitForMessageBox(program.id());
    ASSERT_TRUE(box) << "no message when storing";
    EXPECT_EQ(box->text.rfind(orvane::kSettingsUnreadable, 0), 0u) << box->text;
    pressOk(*box);

    TerminateProcess(holder.hProcess, 0);
    WaitForSingleObject(holder.hProcess, 10000);
    CloseHandle(holder.hProcess);
    CloseHandle(holder.hThread);
    CloseHandle(held);
    EXPECT_EQ(readFile(sandbox.settingsFile()), before) << "not written over";
    click(at("Command2"));
    ASSERT_TRUE(program.waitForExit());
}

}  // namespace
