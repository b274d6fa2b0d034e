// The scheduler's spill on Linux: bytes written at the offsets asked for come back as
// written, and the folder it lives in never shows a name for it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/linux/spill_file.h"
#include "test_files.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

TEST(SpillFile, GivesBackWhatWasWrittenWhereItWasAndLeavesNoNameInItsFolder) {
    testsupport::TempFolder folder;
    std::unique_ptr<OutputSpill> spill = posix::makeSpillFile(folder.path().string());
    ASSERT_NE(spill, nullptr);
    EXPECT_TRUE(fs::is_empty(folder.path())) << "made with a name";

    ASSERT_TRUE(spill->write(0, "held "));
    ASSERT_TRUE(spill->write(5, std::string(3 << 20, 'x')));
    ASSERT_TRUE(spill->write(5 + (3 << 20), " output"));
    std::string read;
    ASSERT_TRUE(spill->read(0, 5, read));
    EXPECT_EQ(read, "held ");
    ASSERT_TRUE(spill->read(4 + (3 << 20), 8, read));
    EXPECT_EQ(read, "x output");
    EXPECT_TRUE(fs::is_empty(folder.path()));

    // Emptied, it has nothing to give back, and is written anew from its start.
    spill->clear();
    EXPECT_FALSE(spill->read(0, 5, read));
    ASSERT_TRUE(spill->write(0, "again"));
    ASSERT_TRUE(spill->read(0, 5, read));
    EXPECT_EQ(read, "again");
}

TEST(SpillFile, NoneWhereTheFolderIsMissing) {
    testsupport::TempFolder folder;
    EXPECT_EQ(posix::makeSpillFile((folder.path() / "missing").string()), nullptr);
}

}  // namespace
}  // namespace orvane
