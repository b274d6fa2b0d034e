// orvane.exe under Wine with names Windows does not take as written, as they come from
// Linux, WSL or a Samba share: "report.ps." beside a "report.ps" (Windows' path
// functions would make it that other file), a file and a folder named for a device.
// Each is refused before Ghostscript, with the name as dropped, and nothing changes.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "driver.h"
#include "e2e_support.h"
#include "run/modOrvane.h"

namespace {

using namespace driver;
using e2e::dropped;
using e2e::expectMessage;

// The "\\?\" prefix keeps a name as written: without it the closing dot would go.
bool writeFileNamedAsWritten(const std::wstring& path, std::string_view bytes) {
    return writeFile(L"\\\\?\\" + path, bytes);
}

void expectRefusedTouchingNothing(const Sandbox& sandbox, const Program& program, const char* text,
                                  const std::wstring& shown) {
    expectMessage(program, std::string(text) + "\n" + utf8(shown));
    auto code = program.waitForExit();
    ASSERT_TRUE(code);
    EXPECT_NE(*code, 0u);
    EXPECT_TRUE(sandbox.ghostscriptCalls().empty());
}

struct EndingCase {
    const char* label;
    const wchar_t* name;  // dropped, beside "report.ps"
    friend std::ostream& operator<<(std::ostream& out, const EndingCase& row) { return out << row.label; }
};

class NameEndingInDotOrBlank : public testing::TestWithParam<EndingCase> {};

TEST_P(NameEndingInDotOrBlank, IsRefusedAndNeitherFileIsTouched) {
    Sandbox sandbox(std::wstring(L"ending-") + wide(GetParam().label));
    // Every completion action on: "PSファイルを削除する" would recycle report.ps.
    sandbox.writeSettings(L"Default", L"Yes", L"Yes", L"Yes", L"Yes");
    const std::wstring folder = sandbox.makeFolder(L"Work");
    const std::wstring other = folder + L"\\report.ps";
    const std::wstring given = folder + L"\\" + GetParam().name;
    ASSERT_TRUE(writeFile(other, "%!PS\n% the other report\nshowpage\n"));
    ASSERT_TRUE(writeFileNamedAsWritten(given, "%!PS\n% the dropped one\nshowpage\n"));

    Program program = Program::start(sandbox, L"\"" + given + L"\"");

    expectRefusedTouchingNothing(sandbox, program, orvane::message::kNameEndsInDotOrBlank, given);
    EXPECT_EQ(readFile(other), "%!PS\n% the other report\nshowpage\n");
    EXPECT_EQ(readFile(L"\\\\?\\" + given), "%!PS\n% the dropped one\nshowpage\n");
    EXPECT_FALSE(exists(folder + L"\\report.pdf"));
    EXPECT_FALSE(inTrash(L"report.ps"));
    EXPECT_FALSE(inTrash(GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(Names, NameEndingInDotOrBlank,
                         testing::Values(EndingCase{"dot", L"report.ps."}, EndingCase{"blank", L"report.ps "}),
                         [](const auto& row) { return std::string(row.param.label); });

TEST(WindowsDeviceNames, AFileNamedNulIsRefused) {
    Sandbox sandbox(L"device-file");
    sandbox.writeSettings(L"Default", L"No", L"No", L"No", L"Yes");
    const std::wstring given = sandbox.makeFolder(L"Work") + L"\\NUL.ps";
    ASSERT_TRUE(writeFileNamedAsWritten(given, "%!PS\nshowpage\n"));

    Program program = Program::start(sandbox, dropped(given));

    expectRefusedTouchingNothing(sandbox, program, orvane::message::kNameReservedByWindows, given);
    EXPECT_EQ(readFile(L"\\\\?\\" + given), "%!PS\nshowpage\n");
}

TEST(WindowsDeviceNames, AFileInAFolderNamedConIsRefused) {
    Sandbox sandbox(L"device-folder");
    sandbox.writeSettings(L"Default", L"No", L"No", L"No", L"Yes");
    const std::wstring folder = sandbox.folder() + L"\\CON";
    ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr));
    const std::wstring given = folder + L"\\report.ps";
    ASSERT_TRUE(writeFileNamedAsWritten(given, "%!PS\nshowpage\n"));

    Program program = Program::start(sandbox, dropped(given));

    expectRefusedTouchingNothing(sandbox, program, orvane::message::kNameReservedByWindows, given);
    EXPECT_EQ(readFile(L"\\\\?\\" + given), "%!PS\nshowpage\n");
}

TEST(WindowsDeviceNames, AFixedOutputFolderNamedConIsRefused) {
    Sandbox sandbox(L"device-output");
    const std::wstring output = sandbox.folder() + L"\\CON";
    sandbox.writeSettings(output, L"No", L"No", L"No", L"Yes");
    const std::wstring input = sandbox.makePostScript(L"in\\report.ps");

    Program program = Program::start(sandbox, dropped(input));

    expectRefusedTouchingNothing(sandbox, program, orvane::message::kNameReservedByWindows, output + L"\\");
    EXPECT_TRUE(exists(input));
}

}  // namespace
