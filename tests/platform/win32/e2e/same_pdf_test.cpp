// A PDF another conversion makes: the run waits for it in a box of its own, which
// closes by itself once the PDF is free, and whose "キャンセル" fails that file as a
// Ghostscript that could not start would, with nothing of it touched. The other
// conversion is this test, holding the PDF's lock as a run does.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "driver.h"
#include "e2e_support.h"
#include "platform/win32/win32_platform.h"
#include "run/run_messages.h"

namespace {

using namespace driver;
using namespace e2e;

using Lock = std::unique_ptr<orvane::FileSystem::PdfLock>;

struct Control {
    HWND window;
    std::string text;
};

std::vector<Control> controlsOf(HWND window) {
    std::vector<Control> controls;
    EnumChildWindows(
        window,
        [](HWND child, LPARAM found) {
            reinterpret_cast<std::vector<Control>*>(found)->push_back({child, utf8(windowText(child))});
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&controls));
    return controls;
}

HWND controlShowing(HWND window, const std::string& text) {
    for (const Control& control : controlsOf(window))
        if (control.text == text) return control.window;
    return nullptr;
}

class SamePdf : public testing::Test {
protected:
    void SetUp() override {
        sandbox_.writeSettings(L"Default", L"No", L"No", L"No", L"No");
        input_ = sandbox_.makePostScript(L"twice\\report.ps", "the second");
        pdf_ = folderOf(input_) + L"report.pdf";
        writeFile(pdf_, "previous PDF");
        auto held = platform_.lockPdf(utf8(pdf_));
        ASSERT_TRUE(held && *held);
        lock_ = std::move(held).value();
    }

    // The box that says what the run waits for, checked whole.
    HWND waitBox(const Program& program) const {
        const HWND box = waitForWindow(program.id(), L"OrvaneWindow", kCaptionWide);
        if (!box) return nullptr;
        EXPECT_TRUE(controlShowing(box, orvane::message::kWaitingForSamePdf));
        EXPECT_TRUE(controlShowing(box, utf8(pdf_)));
        EXPECT_TRUE(controlShowing(box, "キャンセル"));
        return box;
    }

    static inline const std::wstring kCaptionWide = L"PDF作成Orvane";
    orvane::win32::Win32Platform platform_;
    Sandbox sandbox_{L"same-pdf"};
    std::wstring input_;
    std::wstring pdf_;
    Lock lock_;
};

TEST_F(SamePdf, TheWaitBoxClosesByItselfOnceThePdfIsFreeAndTheFileConverts) {
    Program program = Program::start(sandbox_, dropped(input_));
    const HWND box = waitBox(program);
    ASSERT_TRUE(box);
    EXPECT_TRUE(sandbox_.ghostscriptCalls().empty()) << "Ghostscript started while the PDF was taken";
    EXPECT_EQ(readFile(pdf_), "previous PDF");

    lock_.reset();

    expectNoMoreWindowsAndExit(program, true);
    EXPECT_TRUE(isPdf(pdf_));
    EXPECT_EQ(sandbox_.ghostscriptCalls().size(), 1u);
}

TEST_F(SamePdf, CancelInTheWaitBoxFailsThatFileTouchingNothing) {
    Program program = Program::start(sandbox_, dropped(input_));
    const HWND box = waitBox(program);
    ASSERT_TRUE(box);

    SendMessageW(controlShowing(box, "キャンセル"), BM_CLICK, 0, 0);

    expectMessage(program, orvane::message::kGhostscriptRoute);
    expectNoMoreWindowsAndExit(program, false);
    EXPECT_EQ(readFile(pdf_), "previous PDF");
    EXPECT_TRUE(sandbox_.ghostscriptCalls().empty());
}

}  // namespace
