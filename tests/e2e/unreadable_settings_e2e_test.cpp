// Setting.ini there but unreadable (no read permission): the run waits up to two
// seconds for it, then says so with the file's path and the system's reason and
// converts nothing; a file that becomes readable meanwhile is used as it says. A
// missing Setting.ini is not such a case.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "settings/settings_file.h"

namespace {

using namespace e2e;

class UnreadableSettings : public Orvane {
protected:
    // Root reads a file of mode 000 all the same: the program then runs as nobody,
    // who owns the files, as the other tests of permissions do.
    std::vector<std::string> asTheUser() {
        if (::geteuid() != 0) return {};
        const std::string setpriv = searchPath("setpriv");
        if (setpriv.empty()) return {"-"};
        for (const auto& entry : fs::recursive_directory_iterator(root_))
            EXPECT_EQ(::lchown(entry.path().c_str(), 65534, 65534), 0) << entry.path();
        EXPECT_EQ(::chown(root_.c_str(), 65534, 65534), 0);
        return {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"};
    }

    fs::path settingsFile() const { return root_ / "bin" / "Setting.ini"; }
    fs::path fixedFolder() const { return root_ / "fixed"; }

    void SetUp() override {
        Orvane::SetUp();
        fs::create_directory(fixedFolder());
        settings("[PDFOUT]\nPath=" + fixedFolder().string() + "\n");
        writePostScript(work() / "report.ps", "settings page");
    }

    Finished convert(const std::vector<std::string>& start, std::function<void(pid_t)> whileRunning = {}) {
        std::vector<std::string> argv = start;
        argv.push_back(program().string());
        argv.push_back((work() / "report.ps").string());
        Launch launch{argv, environment(false, standardPath()), work()};
        launch.whileRunning = std::move(whileRunning);
        return runProcess(launch);
    }
};

TEST_F(UnreadableSettings, AreToldAndNothingIsConverted) {
    const std::vector<std::string> start = asTheUser();
    if (start == std::vector<std::string>{"-"}) GTEST_SKIP() << "setpriv is needed to run as another user";
    fs::permissions(settingsFile(), fs::perms::none);

    const auto began = Clock::now();
    const Finished run = convert(start);
    const auto took = Clock::now() - began;

    EXPECT_TRUE(run.exited);
    EXPECT_NE(run.status, 0);
    const std::string told = std::string(orvane::kSettingsUnreadable) + "\n" + settingsFile().string() + "\n" +
                             std::strerror(EACCES);
    EXPECT_NE(run.err.find(printedMessage(told)), std::string::npos) << run.err;
    EXPECT_GE(took, std::chrono::milliseconds(1900)) << "waited for the file first";
    EXPECT_EQ(namesIn(work()), (std::set<std::string>{"report.ps"}));
    EXPECT_TRUE(fs::is_empty(fixedFolder()));
    // The file is left as it was.
    EXPECT_EQ(fs::status(settingsFile()).permissions(), fs::perms::none);
}

TEST_F(UnreadableSettings, AFileReadableWithinTwoSecondsIsUsed) {
    const std::vector<std::string> start = asTheUser();
    if (start == std::vector<std::string>{"-"}) GTEST_SKIP() << "setpriv is needed to run as another user";
    fs::permissions(settingsFile(), fs::perms::none);

    const auto began = Clock::now();
    const Finished run = convert(start, [&](pid_t) {
        if (Clock::now() - began > std::chrono::milliseconds(700))
            fs::permissions(settingsFile(), fs::perms::owner_read | fs::perms::owner_write);
    });

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find(orvane::kSettingsUnreadable), std::string::npos) << run.err;
    EXPECT_TRUE(fs::exists(fixedFolder() / "report.pdf"));
    EXPECT_FALSE(fs::exists(work() / "report.pdf"));
}

TEST_F(UnreadableSettings, AMissingFileReadsAsTheDefaults) {
    fs::remove(settingsFile());
    const auto began = Clock::now();
    const Finished run = convert({});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_LT(Clock::now() - began, std::chrono::seconds(30));
    EXPECT_TRUE(fs::exists(work() / "report.pdf"));
}

}  // namespace
