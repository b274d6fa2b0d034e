/*
 * Tests modFolder::BrowseForFolder against a FakePlatform whose folder dialog answers as each case
 * asks. Each call must open exactly one chooseFolder dialog, passing the owner window, the title
 * and the start folder as text. It must return the chosen path, or an empty string on cancel, on a
 * choice with no file-system path, or when the dialog fails. BrowseStartPath keeps the start
 * folder of the latest call.
 */
#include "folder/modFolder.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_platform.h"

namespace orvane {
namespace {

using Answer = FakePlatform::FolderAnswer;

// label names the generated test; answer and chosen set what the fake dialog does and which path
// it reports.
struct ChooserCase {
    const char* label;
    Answer answer;
    const char* chosen;
    const char* expected;
};

class FolderChooser : public testing::TestWithParam<ChooserCase> {};

TEST_P(FolderChooser, AnswersThePathOfTheOneDialogItOpens) {
    const ChooserCase& c = GetParam();
    FakePlatform platform;
    platform.folderAnswer = c.answer;
    platform.chosenFolder = c.chosen;
    modFolder folder(platform);

    EXPECT_EQ(folder.BrowseForFolder(42, "PDFの出力先を選択します。", R"(C:\Start)"), c.expected);

    // One dialog, owned by the window, with the title, opening on the start folder.
    const auto chooses = platform.callsOf("chooseFolder");
    ASSERT_EQ(chooses.size(), 1u);
    EXPECT_EQ(chooses[0].arguments, (std::vector<std::string>{"42", "PDFの出力先を選択します。", R"(C:\Start)"}));
    // The fake records every platform call, so a second entry here would be an extra request.
    EXPECT_EQ(platform.calls().size(), 1u) << "the chooser asks the platform nothing else";
}

// The lambda turns each label into the instantiated test's name, e.g. FolderChooser/cancel.
INSTANTIATE_TEST_SUITE_P(Answers, FolderChooser,
                         testing::Values(ChooserCase{"folder", Answer::Choose, R"(D:\PDF)", R"(D:\PDF)"},
                                         ChooserCase{"root", Answer::Choose, R"(C:\)", R"(C:\)"},
                                         ChooserCase{"cancel", Answer::Cancel, "", ""},
                                         ChooserCase{"noFileSystemPath", Answer::NoFileSystemPath, "", ""}),
                         [](const auto& row) { return std::string(row.param.label); });

// BrowseStartPath follows the latest call, so after two calls it holds the second start folder.
TEST(FolderChooser, EachDialogOpensOnItsOwnStartFolder) {
    FakePlatform platform;
    modFolder folder(platform);
    folder.BrowseForFolder(1, "t", R"(C:\First)");
    folder.BrowseForFolder(1, "t", R"(D:\Second)");

    const auto chooses = platform.callsOf("chooseFolder");
    ASSERT_EQ(chooses.size(), 2u);
    EXPECT_EQ(chooses[0].arguments[2], R"(C:\First)");
    EXPECT_EQ(chooses[1].arguments[2], R"(D:\Second)");
    EXPECT_EQ(folder.BrowseStartPath(), R"(D:\Second)");
}

// Even when the dialog fails, the start folder of that call is still kept.
TEST(FolderChooser, DialogThatCannotOpenAnswersEmpty) {
    FakePlatform platform;
    platform.fail("chooseFolder");
    modFolder folder(platform);
    EXPECT_EQ(folder.BrowseForFolder(1, "t", "C:\\"), "");
    EXPECT_EQ(folder.BrowseStartPath(), "C:\\");
}

}  // namespace
}  // namespace orvane
