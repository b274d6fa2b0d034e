// A PDF in a shared sticky folder (mode 1777, like /tmp) that belongs to another user:
// the built program run as an ordinary user with the real Ghostscript. Root may rename
// any file (CAP_FOWNER), so the program runs under a user id of its own, made up, as
// does the PDF's owner; neither needs an entry in /etc/passwd.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "run/modOrvane.h"

namespace {

using namespace e2e;
namespace message = orvane::message;

constexpr uid_t kPdfOwner = 4242;
constexpr uid_t kRunner = 4243;

struct stat statusOf(const fs::path& path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status;
}

// fs.protected_regular (0 when it cannot be read): from 1 on, the system refuses to
// open another user's file in a world-writable sticky folder with O_CREAT, as
// Ghostscript opens its PDF.
int protectedRegular() {
    std::ifstream setting("/proc/sys/fs/protected_regular");
    int value = 0;
    setting >> value;
    return value;
}

struct StickyCase {
    const char* label;
    unsigned pdfBits;       // the previous PDF's, owned by another user
    bool ghostscriptFails;  // the new PostScript file has an error
    friend std::ostream& operator<<(std::ostream& out, const StickyCase& row) { return out << row.label; }
};

class OrvaneStickyFolder : public Orvane, public testing::WithParamInterface<StickyCase> {
protected:
    // The runner's own folders (HOME, XDG) and a way to the program and its settings.
    void handFoldersToRunner() const {
        fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
        fs::create_directories(root_ / "data");
        for (const char* folder : {"home", "run", "data", "work"})
            ASSERT_EQ(::chown((root_ / folder).c_str(), kRunner, kRunner), 0) << folder;
    }

    Finished orvaneAsRunner(const std::vector<std::string>& arguments) const {
        std::vector<std::string> argv{"setpriv", "--reuid=" + std::to_string(kRunner),
                                      "--regid=" + std::to_string(kRunner), "--clear-groups", "--",
                                      program().string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return runProcess({argv, environment(false, standardPath()), work()});
    }

    fs::path shared() const { return root_ / "shared"; }
};

TEST_P(OrvaneStickyFolder, AnotherUsersPdfIsReplacedOnlyWhereTheSystemLetsGhostscriptWriteIt) {
    const StickyCase& c = GetParam();
    if (::geteuid() != 0) GTEST_SKIP() << "files of other users need root to make";
    ASSERT_FALSE(searchPath("setpriv").empty());
    settings("[PDFOUT]\nPath=Default\n");
    fs::create_directory(shared());
    writePostScript(shared() / "report.ps", "the old page");
    ASSERT_EQ(orvane({(shared() / "report.ps").string()}).status, 0);
    const fs::path pdf = shared() / "report.pdf";
    ASSERT_EQ(::chown(pdf.c_str(), kPdfOwner, kPdfOwner), 0);
    ASSERT_EQ(::chmod(pdf.c_str(), c.pdfBits), 0);
    ASSERT_EQ(::chmod(shared().c_str(), 01777), 0);
    if (c.ghostscriptFails) writeFile(shared() / "report.ps", "%!PS\nnot_a_postscript_operator\n");
    else writePostScript(shared() / "report.ps", "the new page");
    handFoldersToRunner();
    const std::string before = readFile(pdf);
    const ino_t inode = statusOf(pdf).st_ino;

    const Finished run = orvaneAsRunner({(shared() / "report.ps").string()});

    ASSERT_TRUE(run.exited) << run.err;
    // Only a PDF anyone may write, and only where the system lets another user open it
    // as Ghostscript does, is written; the others are refused before Ghostscript starts.
    const bool writable = c.pdfBits == 0666 && protectedRegular() == 0;
    if (!writable) {
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(run.err, printedMessage(std::string(message::kPdfNotWritable) + "\n" + pdf.string()))
            << "fs.protected_regular " << protectedRegular();
        EXPECT_EQ(readFile(pdf), before);
    } else if (c.ghostscriptFails) {
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(run.err.find(message::kPdfNotWritable), std::string::npos) << run.err;  // Ghostscript ran
        EXPECT_EQ(readFile(pdf), before);  // its bytes came back through its path
    } else {
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(pdfText(pdf).find("the new page"), std::string::npos);
    }
    // The PDF stays the other user's file, and no copy is left beside it.
    EXPECT_EQ(statusOf(pdf).st_ino, inode);
    EXPECT_EQ(statusOf(pdf).st_uid, kPdfOwner);
    EXPECT_EQ(statusOf(pdf).st_mode & 07777, c.pdfBits);
    EXPECT_EQ(namesIn(shared()), (std::set<std::string>{"report.ps", "report.pdf"}));
}

INSTANTIATE_TEST_SUITE_P(Pdfs, OrvaneStickyFolder,
                         testing::Values(StickyCase{"anyoneMayWrite", 0666, false},
                                         StickyCase{"anyoneMayWriteGhostscriptFails", 0666, true},
                                         StickyCase{"onlyItsOwnerMayWrite", 0644, false}),
                         [](const auto& row) { return std::string(row.param.label); });

}  // namespace
