// Several files dropped together: their Ghostscripts run side by side, each file's end
// is told by its name, and the completion actions still go in the order of the files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver.h"
#include "e2e_support.h"
#include "run/modOrvane.h"

namespace {

using namespace driver;
using namespace e2e;

std::wstring nameOf(const std::wstring& path) { return path.substr(path.rfind(L'\\') + 1); }

TEST(SeveralFilesAtOnce, TheOneThatFailsIsNamedAndKeptTheOthersComplete) {
    Sandbox sandbox(L"several-at-once");
    sandbox.writeSettings(L"Default", L"Yes", L"No", L"No", L"Yes");
    const std::vector<std::wstring> inputs{sandbox.makePostScript(L"My Files\\一つ目 a.ps", "first"),
                                           sandbox.makePostScript(L"表計算 ソフト\\壊れた 表.ps"),
                                           sandbox.makePostScript(L"plain\\third-at-once.ps", "third")};
    writeFile(inputs[1], "%!PS\nthis_is_no_operator\n");
    std::wstring argument;
    for (const std::wstring& input : inputs) argument += (argument.empty() ? L"" : L" ") + dropped(input);
    std::vector<std::string> commands;
    std::vector<std::string> pasted;
    for (const std::wstring& input : inputs) {
        commands.push_back(expectedCommand(folderOf(input), input));
        pasted.push_back(pastedCommand(folderOf(input), input));
    }

    Program program = Program::start(sandbox, argument);

    expectMessage(program, std::string(orvane::message::kConversionFailed) + "（Ghostscript の終了コード 1）\n" +
                               utf8(inputs[1]));
    auto box = waitForMessageBox(program.id());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, kClipboardDone);
    EXPECT_EQ(clipboardText(), pasted[0] + "\r\n" + pasted[1] + "\r\n" + pasted[2]) << "in the files' order";
    pressOk(*box);
    // Only the two PDFs made send their sources to the trash.
    ASSERT_TRUE(answerRecycleConfirmation(program.id(), true));
    ASSERT_TRUE(answerRecycleConfirmation(program.id(), true));
    expectNoMoreWindowsAndExit(program, false);

    for (std::size_t good : {0u, 2u}) {
        const std::wstring name = nameOf(inputs[good]);
        EXPECT_TRUE(isPdf(folderOf(inputs[good]) + stem(name) + L".pdf")) << utf8(name);
        EXPECT_FALSE(exists(inputs[good])) << utf8(name);
        EXPECT_TRUE(inTrash(name)) << utf8(name);
    }
    EXPECT_TRUE(exists(inputs[1]));
    EXPECT_FALSE(inTrash(nameOf(inputs[1])));
    EXPECT_FALSE(exists(folderOf(inputs[1]) + L"壊れた 表.pdf"));
    // Each Ghostscript was started once; side by side, they log in no fixed order.
    EXPECT_EQ(sorted(sandbox.ghostscriptCalls()), sorted(commands));
}

}  // namespace
