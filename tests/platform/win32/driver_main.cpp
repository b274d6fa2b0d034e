// The driver's entry: prepares the Wine prefix once (the open recorder registered for
// PDF files, folders and links; an empty trash), then runs the tests.
#include <gtest/gtest.h>

#include "driver.h"

namespace {

class WinePrefix : public testing::Environment {
public:
    void SetUp() override {
        driver::registerOpenRecorder();
        driver::emptyTrash();
        driver::makeScratchFolders();
    }
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new WinePrefix);
    return RUN_ALL_TESTS();
}
