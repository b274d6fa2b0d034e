// The stop signals as the Linux platform catches them for a conversion run: each of
// the four kept for the run instead of ending the process, one the process was started
// to ignore left ignored, the handling before the run given back after it, and the
// supervised programs' catch inside the run's sharing what the run caught.

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>

#include <ostream>
#include <string>

#include "platform/linux/linux_platform.h"
#include "platform/linux/stop_signals.h"

namespace orvane {
namespace {

char programName[] = "orvane";
char* programArgv[] = {programName, nullptr};

struct StopSignalCase {
    const char* label;
    int signal;
    friend std::ostream& operator<<(std::ostream& out, const StopSignalCase& row) { return out << row.label; }
};

// The disposition of a signal, put back as it was when the test ends.
class KeptDisposition {
public:
    explicit KeptDisposition(int signal) : signal_(signal) { ::sigaction(signal, nullptr, &before_); }
    ~KeptDisposition() { ::sigaction(signal_, &before_, nullptr); }
    KeptDisposition(const KeptDisposition&) = delete;
    KeptDisposition& operator=(const KeptDisposition&) = delete;

private:
    int signal_;
    struct sigaction before_ {};
};

void (*handlerOf(int signal))(int) {
    struct sigaction current {};
    ::sigaction(signal, nullptr, &current);
    return current.sa_handler;
}

bool readable(int descriptor) {
    pollfd watched{descriptor, POLLIN, 0};
    return ::poll(&watched, 1, 0) == 1;
}

class CaughtForARun : public testing::TestWithParam<StopSignalCase> {};

TEST_P(CaughtForARun, KeepsTheSignalForTheRunAndGivesTheDefaultBackAfterIt) {
    const int signal = GetParam().signal;
    const KeptDisposition kept(signal);
    ::signal(signal, SIG_DFL);
    LinuxPlatform platform(1, programArgv);

    platform.catchStopSignals(true);
    EXPECT_EQ(platform.stopSignal(), 0);
    ::raise(signal);  // would end this test program without the catch
    EXPECT_EQ(platform.stopSignal(), signal);
    platform.catchStopSignals(false);

    EXPECT_EQ(handlerOf(signal), SIG_DFL);
    EXPECT_EQ(platform.stopSignal(), signal);  // the run that caught it still tells it
    platform.catchStopSignals(true);
    EXPECT_EQ(platform.stopSignal(), 0);  // a new run begins without one
    platform.catchStopSignals(false);
}

TEST_P(CaughtForARun, LeavesASignalThatWasIgnoredIgnored) {
    const int signal = GetParam().signal;
    const KeptDisposition kept(signal);
    ::signal(signal, SIG_IGN);  // as nohup, or a shell's background job, leaves it
    LinuxPlatform platform(1, programArgv);

    platform.catchStopSignals(true);
    ::raise(signal);
    EXPECT_EQ(platform.stopSignal(), 0);
    platform.catchStopSignals(false);
    EXPECT_EQ(handlerOf(signal), SIG_IGN);
}

INSTANTIATE_TEST_SUITE_P(Signals, CaughtForARun,
                         testing::Values(StopSignalCase{"hangUp", SIGHUP}, StopSignalCase{"interrupt", SIGINT},
                                         StopSignalCase{"quit", SIGQUIT}, StopSignalCase{"terminate", SIGTERM}),
                         [](const auto& row) { return std::string(row.param.label); });

// The programs' watch begins inside the run: a signal the run caught before is
// readable to it at once, and its end leaves the run's catch in place.
TEST(CaughtForARun, AWatchInsideTheRunSharesItsCatch) {
    const KeptDisposition term(SIGTERM), quit(SIGQUIT);
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGQUIT, SIG_DFL);
    LinuxPlatform platform(1, programArgv);
    platform.catchStopSignals(true);
    ::raise(SIGTERM);
    {
        const posix::StopSignals watch;
        EXPECT_EQ(watch.received(), SIGTERM);
        EXPECT_TRUE(readable(watch.descriptor()));
    }
    ::raise(SIGQUIT);  // still caught: the first one stays
    EXPECT_EQ(platform.stopSignal(), SIGTERM);
    EXPECT_NE(handlerOf(SIGQUIT), SIG_DFL);
    platform.catchStopSignals(false);
    EXPECT_EQ(handlerOf(SIGQUIT), SIG_DFL);
}

}  // namespace
}  // namespace orvane
