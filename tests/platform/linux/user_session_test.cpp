// The Linux platform as a user's session sets it up: where the settings file lives
// (the user's configuration folder, made by the first save) and Qt's own dialogs in
// the session's language.

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>

#include <gtest/gtest.h>

#include <ostream>

#include "platform/linux/linux_platform.h"
#include "test_support.h"

namespace orvane {
namespace {

struct SettingsPlaceCase {
    const char* label;
    const char* configHome;  // XDG_CONFIG_HOME; nullptr: unset
    const char* expected;    // below the test's home folder
    friend std::ostream& operator<<(std::ostream& out, const SettingsPlaceCase& row) { return out << row.label; }
};

class LinuxProcessSettings : public testing::TestWithParam<SettingsPlaceCase> {};

// Without a Setting.ini beside the program, the settings are the user's own, and the
// first save makes their folder, private to the user.
TEST_P(LinuxProcessSettings, FileIsTheUsersAndTheFirstSaveMakesItsFolder) {
    const SettingsPlaceCase& c = GetParam();
    TempFolder home;
    const ScopedEnvironment homeVariable("HOME", home.path().c_str());
    // An absolute value names a folder in the test's home; any other is taken as written.
    std::string configHome = c.configHome ? c.configHome : "";
    if (configHome.starts_with('/')) configHome = home / configHome.substr(1);
    const ScopedEnvironment configVariable("XDG_CONFIG_HOME", c.configHome ? configHome.c_str() : nullptr);
    LinuxPlatform platform = makePlatform();
    ASSERT_FALSE(fs::exists(fs::path(platform.executablePath()).parent_path() / "Setting.ini"));

    const std::string file = platform.settingsFilePath();
    EXPECT_EQ(file, home / c.expected);
    ASSERT_TRUE(platform.writeProfileString(file, "PDFOUT", "Path", "Default").ok());
    EXPECT_EQ(readFile(file), "[PDFOUT]\nPath=Default\n");
    EXPECT_EQ(fs::status(fs::path(file).parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
}

INSTANTIATE_TEST_SUITE_P(
    Places, LinuxProcessSettings,
    testing::Values(SettingsPlaceCase{"unset", nullptr, ".config/orvane/Setting.ini"},
                    SettingsPlaceCase{"absolute", "/my config", "my config/orvane/Setting.ini"},
                    // the XDG rules: a relative value is ignored
                    SettingsPlaceCase{"relative", "relative/config", ".config/orvane/Setting.ini"},
                    SettingsPlaceCase{"empty", "", ".config/orvane/Setting.ini"}),
    [](const auto& row) { return std::string(row.param.label); });

// Qt's own texts follow the session's language: this suite runs in a process of its
// own under LANG=ja_JP.UTF-8 (see CMakeLists.txt), as a Japanese desktop starts it.
TEST(JapaneseSession, FolderChooserSpeaksJapanese) {
    LinuxPlatform platform = makePlatform();
    ASSERT_TRUE(platform.startGui());
    std::string lookIn, choose, cancel;
    whenModalOpens([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        if (auto* label = dialog->findChild<QLabel*>("lookInLabel")) lookIn = label->text().toStdString();
        if (auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox")) {
            for (QAbstractButton* button : buttons->buttons()) {
                const auto role = buttons->standardButton(button);
                if (role == QDialogButtonBox::Open) choose = button->text().toStdString();
                if (role == QDialogButtonBox::Cancel) cancel = button->text().toStdString();
            }
        }
        dialog->reject();
    });

    BrowseInfo info;
    info.title = "PDFの出力先を選択します。";
    info.flags = kBifReturnOnlyFsDirs;
    ASSERT_TRUE(platform.browseForFolder(info).ok());

    // "Look in:", "&Choose" and "Cancel" in an English session.
    EXPECT_EQ(lookIn, "アドレス:");
    EXPECT_EQ(choose, "選択(&C)");
    EXPECT_EQ(cancel, "キャンセル");
}

}  // namespace
}  // namespace orvane
