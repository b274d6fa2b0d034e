// Two conversions that make the same PDF: each holds the PDF's lock from before it
// puts the previous PDF aside until that PDF is settled, and one that finds the lock
// taken waits for it, touching nothing meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "run/run_test_support.h"

namespace orvane {
namespace {

const std::string kPs = R"(C:\Work\report.ps)";
const std::string kPdf = R"(C:\Work\report.pdf)";
const std::string kKept = R"(C:\Work\.report.pdf.orvane-kept)";

FakePlatform droppedOverAPreviousPdf() {
    FakePlatform platform = dropped(kPs);
    platform.addFile(kPdf, "previous PDF");
    return platform;
}

// The calls to the lock, the previous PDF and Ghostscript, in order.
std::vector<std::string> lockTrace(const FakePlatform& platform) {
    std::vector<std::string> steps;
    for (const FakeCall& call : platform.calls()) {
        const std::string& op = call.operation;
        if (op == "lockPdf" || op == "releasePdfLock" || op == "moveFile" || op == "deleteFile")
            steps.push_back(op + " " + call.arguments.at(0));
        else if (op == "runProgram")
            steps.push_back("gs");
    }
    return steps;
}

const std::string kWaitText = std::string(message::kWaitingForSamePdf) + "\n" + kPdf;

TEST(SamePdf, IsLockedFromBeforeThePreviousPdfGoesAsideUntilItIsSettled) {
    struct Case {
        ProgramExit exit;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{}, {"lockPdf " + kPdf, "moveFile " + kPdf, "gs", "deleteFile " + kKept, "releasePdfLock " + kPdf}},
        {{ProgramExit::Kind::Exited, 1},
         {"lockPdf " + kPdf, "moveFile " + kPdf, "gs", "moveFile " + kKept, "releasePdfLock " + kPdf}},
    };
    for (const Case& c : cases) {
        FakePlatform platform = droppedOverAPreviousPdf();
        platform.programExits = {c.exit};
        (void)runMain(platform);
        EXPECT_EQ(lockTrace(platform), c.expected);
        EXPECT_TRUE(platform.heldPdfLocks.empty());
    }
}

TEST(SamePdf, WaitsWhileAnotherConversionHoldsItAndSaysSoUntilItIsFree) {
    FakePlatform platform = droppedOverAPreviousPdf();
    platform.pdfLockTakenFor[kPdf] = 3;

    const MainResult result = runMain(platform);

    EXPECT_EQ(result.exitStatus, 0);
    const std::vector<std::string> steps = lockTrace(platform);
    // Nothing was put aside before the lock was had.
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "lockPdf " + kPdf), 4);
    EXPECT_EQ(steps.at(4), "moveFile " + kPdf);
    EXPECT_EQ(platform.waitsTold, (std::vector<std::string>{kWaitText, ""}));
    EXPECT_EQ(platform.diskFiles[kPdf].rfind("PDF of", 0), 0u);
}

// The person gives up the wait: that file fails as a start that failed would, with
// its PDF untouched, and the files after it are not converted.
TEST(SamePdf, AWaitGivenUpFailsThatFileTouchingNothing) {
    const std::string second = R"(C:\Work\second.ps)";
    FakePlatform platform = droppedOverAPreviousPdf();
    platform.arguments += " " + second;
    platform.addFile(second);
    platform.pdfLockTakenFor[kPdf] = 1000;
    platform.waitsInABox = true;
    struct Seen {
        std::string message, pdf, button;
    } seen;
    platform.personWhileWaiting = [&] {
        FakeWindow& box = *platform.window("frmWaiting");
        seen = {box.text("lblMessage"), box.text("lblPdf"), box.text("cmdCancel")};
        box.click("cmdCancel");
    };

    const MainResult result = runMain(platform);

    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(platform.diskFiles[kPdf], "previous PDF");
    EXPECT_TRUE(platform.callsOf("runProgram").empty());
    EXPECT_TRUE(platform.callsOf("moveFile").empty());
    EXPECT_EQ(trace(platform), (std::vector<std::string>{"create", "close frmWaiting", G}));
    EXPECT_FALSE(platform.diskFiles.contains(R"(C:\Work\second.pdf)"));
    EXPECT_EQ(seen.message, message::kWaitingForSamePdf);
    EXPECT_EQ(seen.pdf, kPdf);
    EXPECT_EQ(seen.button, "キャンセル");
}

// A stop signal while the run waits ends the wait and the run, as it ends a
// conversion: nothing touched, nothing said, 128 + N.
TEST(SamePdf, AStopSignalEndsTheWait) {
    FakePlatform platform = droppedOverAPreviousPdf();
    platform.pdfLockTakenFor[kPdf] = 1000;
    platform.stopSignalDuring("lockPdf", 3, 15);

    const MainResult result = runMain(platform);

    EXPECT_EQ(result.exitStatus, 128 + 15);
    EXPECT_EQ(platform.diskFiles[kPdf], "previous PDF");
    EXPECT_TRUE(platform.callsOf("runProgram").empty());
    EXPECT_TRUE(platform.callsOf("messageBox").empty());
    EXPECT_LT(platform.callsOf("lockPdf").size(), 10u);
}

// Where the progress window shows the wait, "中止" ends it as it ends a conversion.
TEST(SamePdf, TheProgressWindowShowsTheWaitAndItsCancelEndsIt) {
    FakePlatform platform = droppedOverAPreviousPdf();
    platform.pdfLockTakenFor[kPdf] = 1000;
    platform.programLasts = true;
    std::string shown;
    platform.personWhileShown = [&] {
        FakeWindow& window = *platform.window("frmProgress");
        shown = window.text("lblFile");
        window.click("cmdCancel");
    };

    const MainResult result = runMain(platform);

    EXPECT_EQ(shown.rfind(kWaitText + "\n", 0), 0u) << shown;
    EXPECT_EQ(trace(platform), (std::vector<std::string>{"create", "close frmProgress",
                                                         std::string("msg ") + message::kConversionCancelled}));
    EXPECT_EQ(platform.diskFiles[kPdf], "previous PDF");
    EXPECT_NE(result.exitStatus, 0);
}

// Several files at once: a file whose PDF is taken holds up the files after it, not
// the ones already running, and starts once its PDF is free.
TEST(SamePdf, AFileThatWaitsLetsTheRunningOnesFinish) {
    const std::string first = R"(C:\Work\first.ps)";
    FakePlatform platform = dropped(first);
    platform.arguments += " " + kPs;
    platform.addFile(kPs);
    platform.processors = 2;
    platform.pdfLockTakenFor[kPdf] = 2;

    const MainResult result = runMain(platform);

    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(platform.callsOf("runProgram").size(), 2u);
    EXPECT_TRUE(platform.diskFiles.contains(kPdf));
    EXPECT_TRUE(platform.diskFiles.contains(R"(C:\Work\first.pdf)"));
}

// Where no lock can be had (the temporary folder is not there), the conversion goes on
// as it would alone, and the reason is reported.
TEST(SamePdf, WithoutALockTheConversionGoesOn) {
    FakePlatform platform = droppedOverAPreviousPdf();
    platform.fail("lockPdf");

    const MainResult result = runMain(platform);

    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(platform.diskFiles[kPdf].rfind("PDF of", 0), 0u);
    EXPECT_FALSE(platform.callsOf("reportFailure").empty());
}

}  // namespace
}  // namespace orvane
