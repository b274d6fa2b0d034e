// A conversion the person stopped (the progress window's "中止"), and what the run
// tells the platform about each conversion it starts.
#include <gtest/gtest.h>

#include "run/run_test_support.h"

namespace orvane {
namespace {

const std::string kA = R"(C:\Work\a.ps)";
const std::string kB = R"(C:\Work\b.ps)";
const std::string kC = R"(C:\Work\c.ps)";

FakePlatform threeDropped(const Flags& flags) {
    FakePlatform platform = dropped("", "Default", flags);
    platform.arguments = kA + " " + kB + " " + kC;
    for (const std::string& file : {kA, kB, kC}) platform.addFile(file, "page");
    platform.programWritesOutput = true;
    return platform;
}

// Stopped on the second of three files: that is said, and then nothing more happens:
// no further file, nothing opened, nothing copied, nothing thrown away.
TEST(CancelledConversion, EndsTheRunWithItsMessageAndNothingElse) {
    FakePlatform platform = threeDropped(kAll);
    platform.programExits = {{}, {ProgramExit::Kind::Cancelled, 0}, {}};

    const MainResult result = runMain(platform);

    EXPECT_EQ(trace(platform),
              (std::vector<std::string>{"gs", "gs", std::string("msg ") + message::kConversionCancelled}));
    EXPECT_NE(result.exitStatus, 0);
    EXPECT_EQ(platform.diskFiles[kA], "page");
    EXPECT_EQ(platform.diskFiles[kB], "page");
    EXPECT_EQ(platform.diskFiles.count(R"(C:\Work\b.pdf)"), 0u);  // Ghostscript's half PDF is gone
}

TEST(CancelledConversion, KeepsThePreviousPdf) {
    FakePlatform platform = threeDropped({});
    platform.addFile(R"(C:\Work\a.pdf)", "old");
    platform.programExits = {{ProgramExit::Kind::Cancelled, 0}};

    runMain(platform);

    EXPECT_EQ(platform.diskFiles[R"(C:\Work\a.pdf)"], "old");
    EXPECT_EQ(platform.callsOf("runProgram").size(), 1u);
}

// The platform can say which file it works on, and which of how many.
TEST(ProgramCalls, NameTheFileAndItsPlaceInTheBatch) {
    FakePlatform platform = threeDropped({});
    runMain(platform);

    ASSERT_EQ(platform.programCalls.size(), 3u);
    const std::string inputs[] = {kA, kB, kC};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(platform.programCalls[i].subject, inputs[i]);
        EXPECT_EQ(platform.programCalls[i].index, i + 1);
        EXPECT_EQ(platform.programCalls[i].total, 3);
    }
}

}  // namespace
}  // namespace orvane
