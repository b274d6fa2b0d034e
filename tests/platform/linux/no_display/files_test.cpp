// The Linux platform's file operations that keep the previous PDF, on real files:
// a copy written through a path keeps the file it reaches (its inode, its other
// names, its bits, a link that leads to it), a new copy is made as private as its
// original and never through a link, and the writability of a file has nothing to do
// with its folder's, but a shared sticky folder has a say in who renames it; and a part
// of a file read at an offset.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "platform/contract/file_part_cases.h"
#include "platform/linux/pdf_lock.h"
#include "test_support.h"

namespace orvane {
namespace {

struct stat statusOf(const std::string& path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status;
}

unsigned bitsOf(const std::string& path) { return statusOf(path).st_mode & 07777; }

constexpr uid_t kNobody = 65534;

// Hands the tree to nobody when the test runs as root; false when it cannot.
bool handToNobody(const fs::path& tree) {
    if (::geteuid() != 0) return true;
    for (const auto& entry : fs::recursive_directory_iterator(tree))
        if (::lchown(entry.path().c_str(), kNobody, kNobody) != 0) return false;
    return ::chown(tree.c_str(), kNobody, kNobody) == 0;
}

// Runs the check in a child process as nobody when the test runs as root, who may
// write into any folder and rename any file; nothing when the child cannot become
// nobody.
std::optional<bool> asNobody(const std::function<bool()>& check) {
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(3);
        ::_exit(check() ? 1 : 0);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 3) return std::nullopt;
    return WEXITSTATUS(status) == 1;
}

std::optional<bool> asOrdinaryUser(const fs::path& tree, const std::function<bool()>& check) {
    if (!handToNobody(tree)) return std::nullopt;
    return asNobody(check);
}

// What fs.protected_regular says here (0 when it cannot be read): from 1 on, the
// system refuses an open with O_CREAT of another user's file in a world-writable
// sticky folder.
int protectedRegular() {
    std::ifstream setting("/proc/sys/fs/protected_regular");
    int value = 0;
    setting >> value;
    return value;
}

TEST(LinuxNoDisplayFiles, ACopyWrittenThroughAPathKeepsTheFileItReaches) {
    TempFolder folder;
    LinuxPlatform platform = makePlatform();
    writeFile(folder / "new.pdf", "new bytes");
    writeFile(folder / "report.pdf", "old");
    ::chmod((folder / "report.pdf").c_str(), 0600);
    fs::create_hard_link(folder / "report.pdf", folder / "other name.pdf");
    fs::create_symlink(folder / "report.pdf", folder / "link.pdf");
    const ino_t inode = statusOf(folder / "report.pdf").st_ino;

    ASSERT_TRUE(platform.copyFile(folder / "new.pdf", folder / "link.pdf"));

    EXPECT_TRUE(fs::is_symlink(folder / "link.pdf"));
    EXPECT_EQ(statusOf(folder / "report.pdf").st_ino, inode);
    EXPECT_EQ(readFile(folder / "other name.pdf"), "new bytes");
    EXPECT_EQ(bitsOf(folder / "report.pdf"), 0600u);

    writeFile(folder / "short", "s");
    ASSERT_TRUE(platform.copyFile(folder / "short", folder / "report.pdf"));
    EXPECT_EQ(readFile(folder / "other name.pdf"), "s");  // nothing of the longer bytes left
}

TEST(LinuxNoDisplayFiles, ANewCopyHasTheBitsOfItsOriginalAndIsNeverMadeThroughALink) {
    TempFolder folder;
    LinuxPlatform platform = makePlatform();
    writeFile(folder / "private.pdf", "secret");
    ::chmod((folder / "private.pdf").c_str(), 0600);
    writeFile(folder / "open.pdf", "for all");
    ::chmod((folder / "open.pdf").c_str(), 0666);  // beyond what the umask lets a new file have

    ASSERT_TRUE(platform.copyFile(folder / "private.pdf", folder / ".private.pdf.orvane-kept"));
    EXPECT_EQ(bitsOf(folder / ".private.pdf.orvane-kept"), 0600u);
    EXPECT_EQ(readFile(folder / ".private.pdf.orvane-kept"), "secret");
    ASSERT_TRUE(platform.copyFile(folder / "open.pdf", folder / "copy.pdf"));
    EXPECT_EQ(bitsOf(folder / "copy.pdf"), 0666u);

    fs::create_directory(folder / "elsewhere");
    fs::create_symlink(folder / "elsewhere/gone.pdf", folder / "dangling.pdf");
    EXPECT_FALSE(platform.copyFile(folder / "private.pdf", folder / "dangling.pdf"));
    EXPECT_TRUE(fs::is_empty(folder / "elsewhere"));
    EXPECT_FALSE(platform.copyFile(folder / "missing.pdf", folder / "x.pdf"));
    EXPECT_FALSE(fs::exists(folder / "x.pdf"));
}

// The record beside a copy in the cache folder: a file of the user's alone, made only
// where nothing stands.
TEST(LinuxNoDisplayFiles, ANewFileIsPrivateAndNeverReplacesNorFollowsAnything) {
    TempFolder folder;
    LinuxPlatform platform = makePlatform();
    ASSERT_TRUE(platform.writeNewFile(folder / "record", "/home/u/report.pdf"));
    EXPECT_EQ(readFile(folder / "record"), "/home/u/report.pdf");
    EXPECT_EQ(bitsOf(folder / "record"), 0600u);

    EXPECT_FALSE(platform.writeNewFile(folder / "record", "another"));
    EXPECT_EQ(readFile(folder / "record"), "/home/u/report.pdf");
    fs::create_directory(folder / "elsewhere");
    fs::create_symlink(folder / "elsewhere/gone", folder / "dangling");
    EXPECT_FALSE(platform.writeNewFile(folder / "dangling", "through"));
    EXPECT_TRUE(fs::is_empty(folder / "elsewhere"));
    EXPECT_FALSE(platform.writeNewFile(folder / "no-such-folder/record", "x"));
}

TEST(LinuxNoDisplayFiles, SetsBitsAndFindsTheFinalPath) {
    TempFolder folder;
    LinuxPlatform platform = makePlatform();
    const std::string real = fs::canonical(folder.path()).string() + "/real.pdf";
    writeFile(real, "%PDF");
    fs::create_symlink(real, folder / "one.pdf");
    fs::create_symlink(folder / "one.pdf", folder / "two.pdf");
    fs::create_symlink(folder / "gone.pdf", folder / "dangling.pdf");

    ASSERT_TRUE(platform.setPermissions(folder / "two.pdf", 0640));
    EXPECT_EQ(bitsOf(real), 0640u);
    EXPECT_FALSE(platform.setPermissions(folder / "missing.pdf", 0640));

    EXPECT_EQ(platform.finalPath(folder / "two.pdf"), real);
    EXPECT_EQ(platform.finalPath(real), real);
    EXPECT_EQ(platform.finalPath(folder / "dangling.pdf"), std::nullopt);
    EXPECT_EQ(platform.finalPath(folder / "missing.pdf"), std::nullopt);
}

TEST(LinuxNoDisplayFiles, TheTemporaryFolderIsTheUsersOwnAndMadeWhenMissing) {
    TempFolder folder;
    LinuxPlatform platform = makePlatform();
    {
        const ScopedEnvironment cache("XDG_CACHE_HOME", (folder / "cache").c_str());
        const Outcome<std::string> made = platform.temporaryFolder();
        ASSERT_TRUE(made.ok());
        EXPECT_EQ(*made, folder / "cache/orvane");
        EXPECT_TRUE(fs::is_directory(*made));
        EXPECT_EQ(bitsOf(*made), 0700u);
    }
    const ScopedEnvironment home("HOME", (folder / "home").c_str());
    const ScopedEnvironment relative("XDG_CACHE_HOME", "relative/cache");  // ignored, as the XDG rules say
    // Looked for only, it is not made.
    EXPECT_EQ(platform.existingTemporaryFolder(), std::nullopt);
    EXPECT_FALSE(fs::exists(folder / "home/.cache"));
    const Outcome<std::string> made = platform.temporaryFolder();
    ASSERT_TRUE(made.ok());
    EXPECT_EQ(*made, folder / "home/.cache/orvane");
    EXPECT_TRUE(fs::is_directory(*made));
    EXPECT_EQ(platform.existingTemporaryFolder(), *made);
}

TEST(LinuxNoDisplayFiles, AWritableFileInAFolderThatCannotBeWrittenCanBeWritten) {
    TempFolder folder;
    const fs::path readOnly = folder.path() / "read-only";
    fs::create_directory(readOnly);
    writeFile(readOnly / "report.pdf", "%PDF");
    writeFile(readOnly / "locked.pdf", "%PDF");
    ::chmod((readOnly / "locked.pdf").c_str(), 0444);
    ::chmod(folder.path().c_str(), 0755);
    const std::optional<bool> answers = asOrdinaryUser(folder.path(), [&] {
        ::chmod(readOnly.c_str(), 0555);
        LinuxPlatform platform = makePlatform();
        return platform.canWriteFile((readOnly / "report.pdf").string()) &&
               !platform.canWriteFile((readOnly / "locked.pdf").string()) &&
               !platform.canWriteFile((readOnly / "new.pdf").string());
    });
    ::chmod(readOnly.c_str(), 0755);
    if (!answers) GTEST_SKIP() << "cannot run as an ordinary user here";
    EXPECT_TRUE(*answers);
}

struct StickyQuestion {
    const char* label;
    std::function<bool(LinuxPlatform&)> ask;
    bool expected;
};

// In a shared sticky folder (mode 1777, like /tmp) only a file's owner renames it;
// whether another user's file that anyone may write can be opened as Ghostscript
// opens it depends on fs.protected_regular.
TEST(LinuxNoDisplayFiles, AnotherUsersFileInAStickyFolderIsNotOursToRename) {
    if (::geteuid() != 0) GTEST_SKIP() << "files of another user need root to make";
    constexpr uid_t kOtherUser = 4242;
    TempFolder folder;
    const fs::path shared = folder.path() / "shared";
    const fs::path plain = folder.path() / "plain";
    fs::create_directories(shared);
    fs::create_directories(plain);
    for (const fs::path& name : {shared / "theirs.pdf", shared / "private.pdf", shared / "mine.pdf", plain / "theirs.pdf"})
        writeFile(name, "%PDF");
    ::chmod(folder.path().c_str(), 0755);
    ASSERT_TRUE(handToNobody(folder.path()));
    for (const fs::path& name : {shared / "theirs.pdf", shared / "private.pdf", plain / "theirs.pdf"})
        ASSERT_EQ(::chown(name.c_str(), kOtherUser, kOtherUser), 0);
    ASSERT_EQ(::chown(shared.c_str(), 0, 0), 0);  // the folder's owner may rename anything in it
    ::chmod(shared.c_str(), 01777);
    ::chmod(plain.c_str(), 0777);
    for (const fs::path& name : {shared / "theirs.pdf", plain / "theirs.pdf"}) ::chmod(name.c_str(), 0666);
    ::chmod((shared / "private.pdf").c_str(), 0644);
    const bool openedAsGhostscriptDoes = protectedRegular() == 0;
    const auto path = [](const fs::path& name) { return name.string(); };
    const std::vector<StickyQuestion> questions{
        {"renameTheirs", [&](LinuxPlatform& p) { return p.canMoveFile(path(shared / "theirs.pdf")); }, false},
        {"renameMine", [&](LinuxPlatform& p) { return p.canMoveFile(path(shared / "mine.pdf")); }, true},
        {"renameTheirsOutsideASticky", [&](LinuxPlatform& p) { return p.canMoveFile(path(plain / "theirs.pdf")); }, true},
        {"writeTheirs", [&](LinuxPlatform& p) { return p.canWriteFile(path(shared / "theirs.pdf")); },
         openedAsGhostscriptDoes},
        {"writeTheirsOutsideASticky", [&](LinuxPlatform& p) { return p.canWriteFile(path(plain / "theirs.pdf")); }, true},
        {"writeTheirPrivateFile", [&](LinuxPlatform& p) { return p.canWriteFile(path(shared / "private.pdf")); }, false},
        {"writeMine", [&](LinuxPlatform& p) { return p.canWriteFile(path(shared / "mine.pdf")); }, true},
        {"writeANewFile", [&](LinuxPlatform& p) { return p.canWriteFile(path(shared / "new.pdf")); }, true},
    };
    for (const StickyQuestion& question : questions) {
        const std::optional<bool> answer = asNobody([&] {
            LinuxPlatform platform = makePlatform();
            return question.ask(platform);
        });
        ASSERT_TRUE(answer) << "cannot run as an ordinary user here";
        EXPECT_EQ(*answer, question.expected) << question.label << " (fs.protected_regular " << protectedRegular() << ")";
    }
    // The questions changed nothing: no file made, none emptied, every owner as it was.
    EXPECT_FALSE(fs::exists(shared / "new.pdf"));
    EXPECT_EQ(readFile(shared / "theirs.pdf"), "%PDF");
    EXPECT_EQ(statusOf(shared / "theirs.pdf").st_uid, kOtherUser);
}

TEST(LinuxNoDisplayFiles, HoldingANulByteIsRefusedByTheCopyingOperations) {
    TempFolder folder;
    LinuxPlatform platform = makePlatform();
    writeFile(folder / "a.pdf", "%PDF");
    const std::string more("\0more", 5);
    EXPECT_FALSE(platform.copyFile(folder / "a.pdf" + more, folder / "b.pdf"));
    EXPECT_FALSE(platform.copyFile(folder / "a.pdf", folder / "b.pdf" + more));
    EXPECT_FALSE(fs::exists(folder / "b.pdf"));
    EXPECT_FALSE(platform.setPermissions(folder / "a.pdf" + more, 0600));
    EXPECT_EQ(platform.finalPath(folder / "a.pdf" + more), std::nullopt);
}

// A part of a file, read as it is (NUL bytes, line ends and all); a part that runs
// past the file's end is cut there, one beyond it is empty.
TEST(LinuxNoDisplayFiles, ReadsAPartOfAFileAtAnOffset) {
    TempFolder folder;
    LinuxPlatform platform = makePlatform();
    const std::string bytes = contract::filePartBytes();
    writeFile(folder / "figure.eps", bytes);
    std::vector<contract::FilePartCase> cases = contract::filePartCases(bytes);
    cases.push_back({~std::uint64_t{0}, 10, ""});  // beyond what an off_t holds
    for (const auto& c : cases) {
        const Outcome<std::string> part = platform.readFilePart(folder / "figure.eps", c.offset, c.count);
        ASSERT_TRUE(part) << c.offset << ": " << part.failure().reason;
        EXPECT_EQ(*part, c.expected) << c.offset << " " << c.count;
    }
    EXPECT_FALSE(platform.readFilePart(folder / "missing.eps", 0, 10));
    EXPECT_FALSE(platform.readFilePart(folder.path().string(), 0, 10)) << "a folder";
    EXPECT_FALSE(platform.readFilePart(folder / "figure.eps" + std::string("\0x", 2), 0, 10));
}

// Two conversions of one PDF meet at one lock, whichever path names its folder (a
// link to it included); the lock is free again, and its file gone, once its holder
// lets go; and a holder that dies lets go with it.
TEST(LinuxNoDisplayFiles, APdfsLockIsOneForEveryPathToItAndGoesWithItsHolder) {
    TempFolder folder;
    TempFolder locks;
    fs::create_directory(folder / "out");
    fs::create_directory_symlink(folder / "out", folder / "link");
    const std::string pdf = folder / "out/report.pdf";
    const std::string lockFolder = locks.path().string();

    auto held = posix::lockPdf(lockFolder, pdf);
    ASSERT_TRUE(held && *held);
    for (const std::string& spelling : {pdf, folder / "link/report.pdf"}) {
        const auto again = posix::lockPdf(lockFolder, spelling);
        ASSERT_TRUE(again) << again.failure().reason;
        EXPECT_FALSE(*again) << spelling;
    }
    EXPECT_TRUE(*posix::lockPdf(lockFolder, folder / "out/other.pdf"));

    held = Outcome<std::unique_ptr<FileSystem::PdfLock>>(nullptr);
    EXPECT_TRUE(fs::is_empty(locks.path()));
    const pid_t holder = ::fork();
    if (holder == 0) {
        const auto mine = posix::lockPdf(lockFolder, pdf);
        ::_exit(mine && *mine ? (::raise(SIGKILL), 0) : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child could not take the lock";
    EXPECT_TRUE(*posix::lockPdf(lockFolder, pdf)) << "a holder killed outright still holds it";
}

}  // namespace
}  // namespace orvane
