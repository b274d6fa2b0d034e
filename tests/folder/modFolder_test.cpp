#include "folder/modFolder.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_platform.h"

namespace orvane {
namespace {

using Answer = FakePlatform::FolderAnswer;

struct ChooserCase {
    const char* label;
    Answer answer;
    const char* chosen;
    const char* expected;
};

class FolderChooser : public testing::TestWithParam<ChooserCase> {};

TEST_P(FolderChooser, AnswersThePathAndAlwaysFreesTheItemList) {
    const ChooserCase& c = GetParam();
    FakePlatform platform;
    platform.folderAnswer = c.answer;
    platform.chosenFolder = c.chosen;
    modFolder folder(platform);

    EXPECT_EQ(folder.BrowseForFolder(42, "PDFの出力先を選択します。", R"(C:\Start)"), c.expected);

    const auto browse = platform.callsOf("browseForFolder");
    ASSERT_EQ(browse.size(), 1u);
    EXPECT_EQ(browse[0].arguments, (std::vector<std::string>{"42", "PDFの出力先を選択します。", "1"}));
    ASSERT_EQ(platform.callsOf("freeItemList").size(), 1u);
    if (c.answer == Answer::Cancel) {
        EXPECT_EQ(platform.callsOf("freeItemList")[0].arguments[0], "0");
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, FolderChooser,
                         testing::Values(ChooserCase{"folder", Answer::Choose, R"(D:\PDF)", R"(D:\PDF)"},
                                         ChooserCase{"root", Answer::Choose, R"(C:\)", R"(C:\)"},
                                         ChooserCase{"cancel", Answer::Cancel, "", ""},
                                         ChooserCase{"noFileSystemPath", Answer::NoFileSystemPath, "", ""}),
                         [](const auto& row) { return std::string(row.param.label); });

TEST(FolderChooser, EachDialogOpensOnItsOwnStartFolder) {
    FakePlatform platform;
    modFolder folder(platform);
    folder.BrowseForFolder(1, "t", R"(C:\First)");
    folder.BrowseForFolder(1, "t", R"(D:\Second)");

    const auto selections = platform.callsOf("sendMessage");
    ASSERT_EQ(selections.size(), 2u);
    // BFFM_SETSELECTION with wParam 1: lParam is a path.
    EXPECT_EQ(selections[0].arguments[1], std::to_string(kBffmSetSelection));
    EXPECT_EQ(selections[0].arguments[2], "1");
    EXPECT_EQ(selections[0].arguments[3], R"(C:\First)");
    EXPECT_EQ(selections[1].arguments[3], R"(D:\Second)");
    EXPECT_EQ(folder.BrowseStartPath(), R"(D:\Second)");
}

TEST(FolderChooser, CallbackIgnoresOtherMessages) {
    FakePlatform platform;
    modFolder folder(platform);
    EXPECT_EQ(modFolder::BrowseCallbackProc(7, 2, 0, reinterpret_cast<std::intptr_t>(&folder)), 0);
    EXPECT_TRUE(platform.calls().empty());
}

TEST(FolderChooser, DialogThatCannotOpenAnswersEmpty) {
    FakePlatform platform;
    platform.fail("browseForFolder");
    modFolder folder(platform);
    EXPECT_EQ(folder.BrowseForFolder(1, "t", "C:\\"), "");
    EXPECT_EQ(platform.callsOf("freeItemList").size(), 1u);
}

}  // namespace
}  // namespace orvane
