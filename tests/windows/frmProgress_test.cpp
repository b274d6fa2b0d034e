// The progress window over the fake platform: what it says about the conversion,
// the latest lines of Ghostscript's output, and "中止" (the button, Esc through it,
// or the close box) asking to stop.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build_settings.h"
#include "platform/fake/fake_platform.h"
#include "windows/frmProgress.h"

namespace orvane {
namespace {

std::vector<std::string> outputLines(const FakeWindow& window) {
    std::vector<std::string> lines;
    std::string text = window.text("lblOutput");
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return lines;
        start = end + 1;
    }
}

TEST(frmProgress, ShowsTheFileAndItsPlaceAndTheElapsedTime) {
    FakePlatform fake;
    frmProgress progress(fake);
    ASSERT_TRUE(progress.Show("報告書 v2.ps", 2, 3).ok());
    FakeWindow* window = fake.window("frmProgress");
    ASSERT_NE(window, nullptr);

    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->text(""), build::kApplicationTitle);
    EXPECT_EQ(window->text("lblFile"), "変換中: 報告書 v2.ps");
    EXPECT_EQ(window->text("lblCount"), "ファイル 2 / 3");
    EXPECT_EQ(window->text("cmdCancel"), "中止");
    EXPECT_TRUE(window->isEnabled("cmdCancel"));

    progress.ShowElapsed(0);
    EXPECT_EQ(window->text("lblElapsed"), "経過時間 0:00");
    progress.ShowElapsed(75);
    EXPECT_EQ(window->text("lblElapsed"), "経過時間 1:15");
    progress.ShowElapsed(3725);
    EXPECT_EQ(window->text("lblElapsed"), "経過時間 62:05");
}

TEST(frmProgress, SaysNothingAboutACountForOneFile) {
    FakePlatform fake;
    frmProgress progress(fake);
    ASSERT_TRUE(progress.Show("a.ps", 1, 1).ok());
    EXPECT_EQ(fake.window("frmProgress")->text("lblCount"), "");
}

TEST(frmProgress, ShowsTheLatestOutputLinesFromTheTop) {
    FakePlatform fake;
    frmProgress progress(fake);
    ASSERT_TRUE(progress.Show("a.ps", 1, 1).ok());
    const FakeWindow& window = *fake.window("frmProgress");

    progress.ShowOutput({"GPL Ghostscript 10.0.0", "Page 1"});
    std::vector<std::string> expected{"GPL Ghostscript 10.0.0", "Page 1"};
    expected.resize(frmProgress::kOutputLines);  // the rest blank, so the text stays at the top
    EXPECT_EQ(outputLines(window), expected);

    std::vector<std::string> many;
    for (int i = 1; i <= 9; ++i) many.push_back("Page " + std::to_string(i));
    progress.ShowOutput(many);
    const std::vector<std::string> shown = outputLines(window);
    ASSERT_EQ(shown.size(), std::size_t(frmProgress::kOutputLines));
    EXPECT_EQ(shown.back(), "Page 9");
    EXPECT_EQ(shown.front(), "Page " + std::to_string(10 - frmProgress::kOutputLines));
}

TEST(frmProgress, CutsALongLineAtACharacterBoundary) {
    FakePlatform fake;
    frmProgress progress(fake);
    ASSERT_TRUE(progress.Show("a.ps", 1, 1).ok());
    std::string longLine;
    for (int i = 0; i < 200; ++i) longLine += "変";
    progress.ShowOutput({longLine});
    const std::string shown = outputLines(*fake.window("frmProgress")).front();
    EXPECT_LT(shown.size(), longLine.size());
    EXPECT_EQ(shown.size() % 3, 0u);  // whole three-byte characters only
    EXPECT_EQ(longLine.rfind(shown, 0), 0u);
}

struct StopCase {
    const char* label;
    void (*act)(FakeWindow&);
};

class frmProgressStop : public testing::TestWithParam<StopCase> {};

TEST_P(frmProgressStop, AsksToStopOnceAndDisablesTheButton) {
    FakePlatform fake;
    frmProgress progress(fake);
    ASSERT_TRUE(progress.Show("a.ps", 1, 1).ok());
    FakeWindow& window = *fake.window("frmProgress");
    EXPECT_FALSE(progress.CancelRequested());

    GetParam().act(window);

    EXPECT_TRUE(progress.CancelRequested());
    EXPECT_FALSE(window.isEnabled("cmdCancel"));
    EXPECT_TRUE(window.isOpen());  // it closes when Ghostscript has ended
    ASSERT_TRUE(progress.Unload().ok());
    EXPECT_FALSE(window.isOpen());
}

INSTANTIATE_TEST_SUITE_P(Ways, frmProgressStop,
                         testing::Values(StopCase{"button", [](FakeWindow& w) { w.click("cmdCancel"); }},
                                         StopCase{"closeBox", [](FakeWindow& w) { w.closeBox(); }}),
                         [](const auto& row) { return std::string(row.param.label); });

}  // namespace
}  // namespace orvane
