// The progress window over the fake platform: what it says about the conversion,
// the latest lines of Ghostscript's output, and "中止" (the button, Esc through it,
// or the close box) asking to stop.

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "build_settings.h"
#include "platform/fake/fake_platform.h"
#include "windows/frmProgress.h"

namespace orvane {
namespace {

// Drives frmProgress over a FakePlatform and reads back what its labels and button show through
// the FakeWindow named "frmProgress". The Show* calls each set one part of the window. progressed
// takes an elapsed duration and the running ProgramCalls with their output lines, and fills the
// file list, the elapsed time and the output together. Show and showNow both open the window,
// which is looked up only after they are called. Label text is split on newlines so each visible
// row, blanks included, can be compared; a text without a newline gives one row, and an empty text
// gives one empty row.
std::vector<std::string> labelLines(const FakeWindow& window, const char* label) {
    std::vector<std::string> lines;
    std::string text = window.text(label);
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return lines;
        start = end + 1;
    }
}

std::vector<std::string> outputLines(const FakeWindow& window) { return labelLines(window, "lblOutput"); }

// The lines of "変換中" that say something: the rest are blank, so the text stays at the top.
std::vector<std::string> runningLines(const FakeWindow& window) {
    std::vector<std::string> lines = labelLines(window, "lblFile");
    // lblFile keeps a fixed count of kRunningShown + 1 rows, padded with blanks. Only the trailing
    // blanks are dropped afterwards, so a blank row inside the list would still fail the
    // comparison.
    EXPECT_EQ(lines.size(), frmProgress::kRunningShown + 1) << window.text("lblFile");
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

TEST(frmProgress, ShowsTheFilesHowManyAreFinishedAndTheElapsedTime) {
    FakePlatform fake;
    frmProgress progress(fake);
    progress.ShowFinished(1, 3);  // before the window is there: shown with it
    ASSERT_TRUE(progress.Show().ok());
    FakeWindow* window = fake.window("frmProgress");
    ASSERT_NE(window, nullptr);
    progress.ShowRunning({"報告書 v2.ps"});

    EXPECT_TRUE(window->isVisible());
    // The window's own caption is read by passing an empty control name.
    EXPECT_EQ(window->text(""), build::kApplicationTitle);
    EXPECT_EQ(runningLines(*window), std::vector<std::string>{"変換中: 報告書 v2.ps"});
    // The counter reads finished over total, here 1 of 3.
    EXPECT_EQ(window->text("lblCount"), "完了 1 / 3");
    // With several names, only the first row carries the "変換中: " prefix; the later names stand
    // alone on their rows.
    progress.ShowRunning({"a.ps", "b.ps"});
    progress.ShowFinished(2, 3);
    EXPECT_EQ(runningLines(*window), (std::vector<std::string>{"変換中: a.ps", "b.ps"}));
    EXPECT_EQ(window->text("lblCount"), "完了 2 / 3");
    EXPECT_EQ(window->text("cmdCancel"), "中止");
    EXPECT_TRUE(window->isEnabled("cmdCancel"));

    progress.ShowElapsed(0);
    EXPECT_EQ(window->text("lblElapsed"), "経過時間 0:00");
    progress.ShowElapsed(75);
    EXPECT_EQ(window->text("lblElapsed"), "経過時間 1:15");
    // 3725 seconds are 62 minutes and 5 seconds: the minutes go on past 59 with no hours part.
    progress.ShowElapsed(3725);
    EXPECT_EQ(window->text("lblElapsed"), "経過時間 62:05");
}

TEST(frmProgress, SaysNothingAboutACountForOneFile) {
    FakePlatform fake;
    frmProgress progress(fake);
    progress.ShowFinished(0, 1);
    ASSERT_TRUE(progress.Show().ok());
    // With a total of one, lblCount stays empty rather than reading "完了 0 / 1".
    EXPECT_EQ(fake.window("frmProgress")->text("lblCount"), "");
}

TEST(frmProgress, ShowsTheLatestOutputLinesFromTheTop) {
    FakePlatform fake;
    frmProgress progress(fake);
    ASSERT_TRUE(progress.Show().ok());
    const FakeWindow& window = *fake.window("frmProgress");

    progress.ShowOutput({"GPL Ghostscript 10.0.0", "Page 1"});
    std::vector<std::string> expected{"GPL Ghostscript 10.0.0", "Page 1"};
    expected.resize(frmProgress::kOutputLines);  // the rest blank, so the text stays at the top
    EXPECT_EQ(outputLines(window), expected);

    std::vector<std::string> many;
    for (int i = 1; i <= 9; ++i) many.push_back("Page " + std::to_string(i));
    // Nine lines are more than the label holds, so only the last kOutputLines stay and the oldest
    // go first. With six rows, Page 4 to Page 9 show, and the front is Page (10 − 6).
    progress.ShowOutput(many);
    const std::vector<std::string> shown = outputLines(window);
    ASSERT_EQ(shown.size(), std::size_t(frmProgress::kOutputLines));
    EXPECT_EQ(shown.back(), "Page 9");
    EXPECT_EQ(shown.front(), "Page " + std::to_string(10 - frmProgress::kOutputLines));
}

// A merge: the PDF it makes, under "結合中" with the number of files it joins.
TEST(frmProgress, AMergeSaysSoWithTheNumberOfFiles) {
    FakePlatform fake(PathStyle::Posix);
    frmProgress progress(fake);
    ASSERT_TRUE(progress.showNow());
    const FakeWindow& window = *fake.window("frmProgress");
    // With PathStyle::Posix, "/w/" is the directory, so only the last path component is shown;
    // files is the number put in the parentheses.
    const ProgramCall merge{.subject = "/w/第1章_結合.pdf", .index = 1, .files = 12};
    progress.progressed(std::chrono::milliseconds(2'000), {{&merge, {"Page 3"}}});
    EXPECT_EQ(runningLines(window), std::vector<std::string>{"結合中（12 ファイル）: 第1章_結合.pdf"});
    // A single running file's output goes in without a name prefix and is padded with blanks to
    // six rows.
    EXPECT_EQ(outputLines(window), (std::vector<std::string>{"Page 3", "", "", "", "", ""}));
}

// What the platform reports while programs run: one file's lines as they are; with
// several, each file's latest lines under its name, an equal share each.
TEST(frmProgress, ShowsTheLatestLinesOfEveryRunningFile) {
    FakePlatform fake(PathStyle::Posix);
    frmProgress progress(fake);
    ASSERT_TRUE(progress.showNow());
    const FakeWindow& window = *fake.window("frmProgress");
    const ProgramCall a{.subject = "/w/a.ps", .index = 1}, b{.subject = "/w/b.ps", .index = 2};
    const std::vector<std::string> pages{"Page 1", "Page 2", "Page 3", "Page 4"};

    // 61 500 ms shows as 1:01: the half second is dropped, not rounded up.
    progress.progressed(std::chrono::milliseconds(61'500), {{&a, pages}});
    EXPECT_EQ(runningLines(window), std::vector<std::string>{"変換中: a.ps"});
    EXPECT_EQ(window.text("lblElapsed"), "経過時間 1:01");
    EXPECT_EQ(outputLines(window),
              (std::vector<std::string>{"Page 1", "Page 2", "Page 3", "Page 4", "", ""}));

    progress.progressed(std::chrono::milliseconds(62'000), {{&a, pages}, {&b, {"Page 1"}}});
    EXPECT_EQ(runningLines(window), (std::vector<std::string>{"変換中: a.ps", "b.ps"}));
    // With two files, each gets half of the six rows. a keeps its last three of four lines and b
    // its single line, and b's two unused rows stay blank instead of going to a.
    EXPECT_EQ(outputLines(window), (std::vector<std::string>{"a.ps: Page 2", "a.ps: Page 3", "a.ps: Page 4",
                                                             "b.ps: Page 1", "", ""}));

    std::vector<ProgramCall> many;
    for (int i = 1; i <= 8; ++i) many.push_back({.subject = "/w/" + std::to_string(i) + ".ps", .index = i});
    std::vector<RunningProgram> running;
    for (const ProgramCall& call : many) running.push_back({&call, pages});
    progress.progressed(std::chrono::milliseconds(63'000), running);
    // Eight files share six rows: the first six each get one row with their latest line, and 7.ps
    // and 8.ps get none.
    EXPECT_EQ(outputLines(window), (std::vector<std::string>{"1.ps: Page 4", "2.ps: Page 4", "3.ps: Page 4",
                                                             "4.ps: Page 4", "5.ps: Page 4", "6.ps: Page 4"}));
}

// Up to four running files, one line each; beyond, how many more. A long name keeps
// its start and its end, in the list and before each of its output lines.
struct RunningCase {
    const char* label;
    int running;
    std::vector<std::string> lines;
    // gtest prints a parameter through this operator, so a failing case shows up by its label.
    friend std::ostream& operator<<(std::ostream& out, const RunningCase& row) { return out << row.label; }
};

class frmProgressRunning : public testing::TestWithParam<RunningCase> {};

TEST_P(frmProgressRunning, ShowsALineForEachRunningFileUpToTheCap) {
    FakePlatform fake(PathStyle::Posix);
    frmProgress progress(fake);
    ASSERT_TRUE(progress.showNow());
    std::vector<ProgramCall> calls;
    for (int i = 1; i <= GetParam().running; ++i) calls.push_back({.subject = "/w/" + std::to_string(i) + ".ps", .index = i});
    std::vector<RunningProgram> running;
    for (const ProgramCall& call : calls) running.push_back({&call, {"Page 1"}});
    // Every file has the same single output line, so only the running list differs between the
    // cases.
    progress.progressed(std::chrono::milliseconds(1'000), running);
    EXPECT_EQ(runningLines(*fake.window("frmProgress")), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Files, frmProgressRunning,
    testing::Values(RunningCase{"four", 4, {"変換中: 1.ps", "2.ps", "3.ps", "4.ps"}},
                    RunningCase{"six", 6, {"変換中: 1.ps", "2.ps", "3.ps", "4.ps", "ほか 2 件"}}),
    [](const auto& row) { return std::string(row.param.label); });

TEST(frmProgress, ElidesALongNameInTheMiddle) {
    FakePlatform fake(PathStyle::Posix);
    frmProgress progress(fake);
    ASSERT_TRUE(progress.showNow());
    const FakeWindow& window = *fake.window("frmProgress");
    std::string name = "2024年度";
    // Twenty repeats make the name 543 bytes long with its "_最終版.ps" ending, far more than one row
    // can show.
    for (int i = 0; i < 20; ++i) name += "_第3四半期売上報告";
    name += "_最終版.ps";
    const ProgramCall a{.subject = "/w/" + name, .index = 1}, b{.subject = "/w/b.ps", .index = 2};

    // A second running file is needed for names to prefix the output lines; a lone file's lines
    // carry no name.
    progress.progressed(std::chrono::milliseconds(1'000), {{&a, {"Processing pages 1 through 40."}}, {&b, {"Page 1"}}});

    const std::vector<std::string> running = runningLines(window);
    ASSERT_EQ(running.size(), 2u);
    EXPECT_TRUE(running[0].starts_with("変換中: 2024年度_第3四半期")) << running[0];
    EXPECT_TRUE(running[0].ends_with("売上報告_最終版.ps")) << running[0];
    EXPECT_NE(running[0].find("…"), std::string::npos) << running[0];
    // The limit is in bytes, and each Japanese character here takes three.
    EXPECT_LE(running[0].size(), 160u);
    // The output line keeps the whole of what Ghostscript said after a short name.
    const std::string output = outputLines(window).front();
    EXPECT_TRUE(output.starts_with("2024年度")) << output;
    EXPECT_TRUE(output.ends_with("最終版.ps: Processing pages 1 through 40.")) << output;
    // Only the name prefix is shortened. The line may exceed the message by at most 80 bytes,
    // which covers the shortened name, the separator and the ellipsis.
    EXPECT_LE(output.size(), std::string("Processing pages 1 through 40.").size() + 80) << output;
}

TEST(frmProgress, CutsALongLineAtACharacterBoundary) {
    FakePlatform fake;
    frmProgress progress(fake);
    ASSERT_TRUE(progress.Show().ok());
    std::string longLine;
    // 600 bytes made of one three-byte UTF-8 character, longer than a row allows.
    for (int i = 0; i < 200; ++i) longLine += "変";
    progress.ShowOutput({longLine});
    const std::string shown = outputLines(*fake.window("frmProgress")).front();
    EXPECT_LT(shown.size(), longLine.size());
    EXPECT_EQ(shown.size() % 3, 0u);  // whole three-byte characters only
    // rfind from position 0 can only match at the start, so the shown text must be a plain prefix
    // of the line with nothing added.
    EXPECT_EQ(longLine.rfind(shown, 0), 0u);
}

struct StopCase {
    const char* label;
    // Acts on the fake window the way a user would, bypassing frmProgress's own methods.
    void (*act)(FakeWindow&);
};

class frmProgressStop : public testing::TestWithParam<StopCase> {};

TEST_P(frmProgressStop, AsksToStopOnceAndDisablesTheButton) {
    FakePlatform fake;
    frmProgress progress(fake);
    ASSERT_TRUE(progress.Show().ok());
    FakeWindow& window = *fake.window("frmProgress");
    EXPECT_FALSE(progress.CancelRequested());

    GetParam().act(window);

    EXPECT_TRUE(progress.CancelRequested());
    // The button is disabled once the stop is asked, so it cannot be pressed a second time.
    EXPECT_FALSE(window.isEnabled("cmdCancel"));
    // The window stays open after the stop request.
    EXPECT_TRUE(window.isOpen());  // it closes when Ghostscript has ended
    ASSERT_TRUE(progress.Unload().ok());
    EXPECT_FALSE(window.isOpen());
}

// Clicking the button and using the close box must both lead to the same stop request.
INSTANTIATE_TEST_SUITE_P(Ways, frmProgressStop,
                         testing::Values(StopCase{"button", [](FakeWindow& w) { w.click("cmdCancel"); }},
                                         StopCase{"closeBox", [](FakeWindow& w) { w.closeBox(); }}),
                         [](const auto& row) { return std::string(row.param.label); });

}  // namespace
}  // namespace orvane
