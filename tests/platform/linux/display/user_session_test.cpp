// The Linux platform as a user's session sets it up: where the settings file lives
// (the user's configuration folder, made by the first save).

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

}  // namespace
}  // namespace orvane
