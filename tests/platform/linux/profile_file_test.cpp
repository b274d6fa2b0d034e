// Setting.ini on real files: what a write stores, what it keeps byte for byte, and
// what a read gives back.

#include "platform/linux/profile_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "test_files.h"

namespace fs = std::filesystem;
using namespace std::string_literals;
using orvane::profile::readProfileValue;
using orvane::profile::writeProfileValue;

namespace {

using testsupport::readFile;
using testsupport::writeFile;

// Each test gets its own temporary folder, and ini_ is a path inside it that no test has created
// yet. The members are initialised in the order they are declared, so temp_ must stay first:
// folder_ and ini_ are built from it.
class ProfileFile : public ::testing::Test {
protected:
    testsupport::TempFolder temp_{"orvane-ini"};
    fs::path folder_ = temp_.path();
    fs::path ini_ = folder_ / "Setting.ini";
};

// One write case: the file's bytes before the write, the section, key and value written, and the
// exact bytes expected afterwards. A before of nullopt means no file at all, which differs from
// "", an empty file that exists.
struct WriteCase {
    const char* name;
    std::optional<std::string> before;  // nullopt: no file yet
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

// Every case writes once and compares whole bytes. For example, in "new key after the section's
// last key", the section "command" matches "[Command]" without regard to case. Open=Yes then goes
// straight after Copy=No, ahead of the blank line and the "; next" comment that come before
// [PDFOUT].
TEST_F(ProfileFile, WriteStoresTheValueAndKeepsEverythingElse) {
    const std::string bom = "\xEF\xBB\xBF";
    const WriteCase cases[] = {
        {"missing file", std::nullopt, "PDFOUT", "Path", "Default", "[PDFOUT]\nPath=Default\n"},
        {"empty file", "", "PDFOUT", "Path", "Default", "[PDFOUT]\nPath=Default\n"},
        {"value replaced whole, up to the line break; the key's spelling and blanks kept",
         "[ pdfout ]\n  PATH = Default  \n[Command]\n", "PDFOUT", "Path", "Select",
         "[ pdfout ]\n  PATH =Select\n[Command]\n"},
        {"new key after the section's last key, before blank lines",
         "[Command]\nCopy=No\n\n; next\n[PDFOUT]\nPath=x\n", "command", "Open", "Yes",
         "[Command]\nCopy=No\nOpen=Yes\n\n; next\n[PDFOUT]\nPath=x\n"},
        {"new key in a section that has none", "[Command]\n\n[PDFOUT]\n", "Command", "Copy", "No",
         "[Command]\nCopy=No\n\n[PDFOUT]\n"},
        {"CRLF: new section takes CRLF", "[PDFOUT]\r\nPath=Default\r\n", "Command", "Copy", "Yes",
         "[PDFOUT]\r\nPath=Default\r\n[Command]\r\nCopy=Yes\r\n"},
        {"CRLF: value replaced, CR kept", "[PDFOUT]\r\nPath=Default\r\n", "PDFOUT", "Path", "/srv/pdf",
         "[PDFOUT]\r\nPath=/srv/pdf\r\n"},
        {"CRLF: new key", "[Command]\r\nCopy=No\r\n\r\n", "Command", "PSKill", "Yes",
         "[Command]\r\nCopy=No\r\nPSKill=Yes\r\n\r\n"},
        {"last line without line ending", "[Command]\nCopy=No", "Command", "Open", "No",
         "[Command]\nCopy=No\nOpen=No\n"},
        {"new section after a last line without line ending", "[Command]\nCopy=No", "PDFOUT", "Path", "Default",
         "[Command]\nCopy=No\n[PDFOUT]\nPath=Default\n"},
        {"byte-order mark kept", bom + "[PDFOUT]\nPath=Default\n", "PDFOUT", "Path", "Select",
         bom + "[PDFOUT]\nPath=Select\n"},
        {"byte-order mark only", bom, "PDFOUT", "Path", "Select", bom + "[PDFOUT]\nPath=Select\n"},
        {"duplicated key: the first is replaced", "[Command]\nCopy=No\ncopy=Yes\n", "Command", "COPY", "Yes",
         "[Command]\nCopy=Yes\ncopy=Yes\n"},
        {"duplicated section: the first gets the key", "[Command]\nCopy=No\n[X]\n[command]\nOpen=No\n",
         "Command", "Open", "Yes", "[Command]\nCopy=No\nOpen=Yes\n[X]\n[command]\nOpen=No\n"},
        {"comments, lines without =, keys before any section kept",
         "Path=top\n; Orvane\n[PDFOUT]\njunk\n;Path=old\n", "PDFOUT", "Path", "D",
         "Path=top\n; Orvane\n[PDFOUT]\nPath=D\njunk\n;Path=old\n"},
        {"not text in another section kept", "[Bin]\nk=\0\xff\xfe\x80\n[PDFOUT]\nPath=a\n"s, "PDFOUT", "Path", "b",
         "[Bin]\nk=\0\xff\xfe\x80\n[PDFOUT]\nPath=b\n"s},
        {"value holding = and Japanese text", "", "PDFOUT", "Path", "/home/u/出力 a=b",
         "[PDFOUT]\nPath=/home/u/出力 a=b\n"},
    };
    // The file is removed first so that one case's result never becomes the next case's starting
    // point; fs::remove of a missing path just returns false.
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(ini_);
        if (c.before) writeFile(ini_, *c.before);
        ASSERT_TRUE(writeProfileValue(ini_.string(), c.section, c.key, c.value));
        EXPECT_EQ(readFile(ini_), c.after);
        // Reading back after each write shows that the written form parses to the same value. That
        // includes values holding "=" or Japanese text, where "=" is split only at its first
        // occurrence.
        EXPECT_EQ(readProfileValue(ini_.string(), c.section, c.key), c.value);
    }
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

// Each row is content, lookup and expected value. In "invalid UTF-8", the bytes after k= are \xfe,
// NUL, v, and the read stops at the NUL, giving "\xfe". In "a key without = hides a later one",
// the bare line k already matches with an empty value, and the first match wins.
TEST_F(ProfileFile, ReadFindsTheValueAsTheWindowsRoutinesDo) {
    struct ReadCase {
        const char* name;
        std::string content;
        const char* section;
        const char* key;
        std::string value;
    };
    const ReadCase cases[] = {
        {"names without regard to case, blanks dropped", "  [ pdfOUT ]  \n\t path\t=  Select \t\n", "PDFOUT",
         "Path", "Select"},
        {"CRLF", "[Command]\r\nCopy=Yes\r\nOpen=No\r\n", "Command", "Copy", "Yes"},
        {"byte-order mark", "\xEF\xBB\xBF[PDFOUT]\nPath=Default\n", "PDFOUT", "Path", "Default"},
        {"duplicated key: the first counts", "[S]\nk=first\nK=second\n", "S", "k", "first"},
        {"duplicated section: the first counts", "[S]\na=1\n[S]\nk=second\n", "S", "k", ""},
        {"key of another section", "[A]\nk=a\n[B]\nk=b\n", "B", "k", "b"},
        {"key before any section", "k=top\n[S]\n", "S", "k", ""},
        {"line without =, comment", "[S]\nk\n;k=c\n", "S", "k", ""},
        {"missing section", "[S]\nk=1\n", "T", "k", ""},
        {"invalid UTF-8, a value ends at its NUL", "\0\xc3\n[S]\xff\nk=\xfe\0v\n"s, "S", "k", "\xfe"},
        {"empty file", "", "S", "k", ""},
        {"one pair of double quotes dropped", "[PDFOUT]\nPath=  \"/srv/out dir\"\t\n", "PDFOUT", "Path",
         "/srv/out dir"},
        {"one pair of single quotes dropped, blanks inside kept", "[S]\nk=' a '\n", "S", "k", " a "},
        {"quotes that do not match stay", "[S]\nk=\"a'\n", "S", "k", "\"a'"},
        {"a quote alone stays", "[S]\nk=\"\n", "S", "k", "\""},
        {"quotes after the NUL do not count", "[S]\nk=\"a\0\"\n"s, "S", "k", "\"a"},
        {"ASCII blanks and Ctrl-Z around the value", "[S]\nk=\v\f\x1a" "a\x1a\f\v\n", "S", "k", "a"},
        {"a no-break space is text", "[S]\nk=\xc2\xa0" "a\n", "S", "k", "\xc2\xa0" "a"},
        {"lone CRs end lines", "[S]\rj=1\rk=2\r", "S", "k", "2"},
        {"a CR inside a line ends it", "[S]\nk=a\rb\n", "S", "k", "a"},
        {"a key without = hides a later one", "[S]\nk\nk=2\n", "S", "k", ""},
        {"a comment is a key of its own name", "[S]\n;k=1\n", "S", ";k", "1"},
        {"keys before any section: the section without a name", "k=top\n[S]\n", "", "k", "top"},
    };
    // Every row writes its own content, even an empty one, so the file is overwritten and needs no
    // removal between cases.
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(ini_, c.content);
        EXPECT_EQ(readProfileValue(ini_.string(), c.section, c.key), c.value);
    }
}

// Storing the same value twice must give identical bytes, so the second write replaces the line
// instead of adding another. In the CRLF case, "Path = \t/old " becomes "Path = /x y ": the key
// and the blank before "=" are kept, and everything after "=" is replaced by " /x y ". The read
// then trims this to "/x y".
TEST_F(ProfileFile, SavingTwiceGivesTheSameFileWithTheValueOnce) {
    struct SaveCase {
        const char* name;
        std::string before;
        std::string after;  // after storing " /x y " once, and after storing it again
        std::string afterDefault;
    };
    const SaveCase cases[] = {
        {"new file", "", "[PDFOUT]\nPath= /x y \n", "[PDFOUT]\nPath=Default\n"},
        {"value with blanks around it", "[PDFOUT]\nPath=  /old  \n", "[PDFOUT]\nPath= /x y \n",
         "[PDFOUT]\nPath=Default\n"},
        {"CRLF, blanks and tabs after =", "[PDFOUT]\r\nPath = \t/old \r\n", "[PDFOUT]\r\nPath = /x y \r\n",
         "[PDFOUT]\r\nPath =Default\r\n"},
        {"key without =", "[PDFOUT]\nPath  \n", "[PDFOUT]\nPath= /x y \n", "[PDFOUT]\nPath=Default\n"},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(ini_);
        // An empty before stands for no file, so these cases start from a missing file rather than
        // an empty one.
        if (!c.before.empty()) writeFile(ini_, c.before);
        ASSERT_TRUE(writeProfileValue(ini_.string(), "PDFOUT", "Path", " /x y "));
        EXPECT_EQ(readFile(ini_), c.after);
        ASSERT_TRUE(writeProfileValue(ini_.string(), "PDFOUT", "Path", " /x y "));
        EXPECT_EQ(readFile(ini_), c.after);
        EXPECT_EQ(readProfileValue(ini_.string(), "PDFOUT", "Path"), "/x y");
        // The original state is put back so that the Default pass starts from the same file as the
        // first pass.
        if (!c.before.empty()) {
            writeFile(ini_, c.before);
        } else {
            fs::remove(ini_);
        }
        ASSERT_TRUE(writeProfileValue(ini_.string(), "PDFOUT", "Path", "Default"));
        ASSERT_TRUE(writeProfileValue(ini_.string(), "PDFOUT", "Path", "Default"));
        EXPECT_EQ(readFile(ini_), c.afterDefault);
    }
}

// The "/end" suffix after 10000 characters shows that the tail of a long value survives both the
// write and the read.
TEST_F(ProfileFile, LongValueIsStoredAndReadWhole) {
    const std::string value(10000, 'x');
    writeFile(ini_, "[PDFOUT]\nPath=Default\n");
    ASSERT_TRUE(writeProfileValue(ini_.string(), "PDFOUT", "Path", value + "/end"));
    EXPECT_EQ(readProfileValue(ini_.string(), "PDFOUT", "Path"), value + "/end");
}

// Mode 0640 is set on purpose: it differs from what a usual umask gives a new file, so the check
// sees that the old bits were carried over.
TEST_F(ProfileFile, WriteKeepsPermissionBits) {
    writeFile(ini_, "[PDFOUT]\nPath=Default\n");
    fs::permissions(ini_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(writeProfileValue(ini_.string(), "PDFOUT", "Path", "Select"));
    EXPECT_EQ(fs::status(ini_).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Each expected mode is 0666 with the umask's bits removed; for example umask 027 leaves 0640.
TEST_F(ProfileFile, NewFileTakesTheModeTheUmaskLeaves) {
    // The umask is read from /proc/self/status, since umask() can only be read by
    // changing it.
    const struct {
        mode_t umask;
        fs::perms mode;
    } cases[] = {
        {022, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read},
        {027, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read},
        {077, fs::perms::owner_read | fs::perms::owner_write},
    };
    // umask(0) returns the previous mask, which is kept so it can be put back after the loop.
    const mode_t before = ::umask(0);
    for (const auto& c : cases) {
        fs::remove(ini_);
        ::umask(c.umask);
        // The write happens under the case's umask. The mask is reset right away so that nothing
        // else in the test runs under, for example, 077.
        const bool written = writeProfileValue(ini_.string(), "PDFOUT", "Path", "Default");
        ::umask(0);
        ASSERT_TRUE(written) << std::oct << c.umask;
        EXPECT_EQ(fs::status(ini_).permissions(), c.mode) << "umask " << std::oct << c.umask;
    }
    ::umask(before);
}

// Each refused input would change the file's structure. A line break in the value would create a
// PSKill key or a [PDFOUT] section, a line break in the section name would create [X], and "=" in
// a key would be read back as key "a" with value "b=Yes".
TEST_F(ProfileFile, ValueThatWouldAddLinesIsRefused) {
    const std::string before = "[Command]\nCopy=No\n";
    writeFile(ini_, before);
    EXPECT_FALSE(writeProfileValue(ini_.string(), "Command", "Copy", "Yes\nPSKill=Yes"));
    EXPECT_FALSE(writeProfileValue(ini_.string(), "Command", "Copy", "Yes\r[PDFOUT]"));
    EXPECT_FALSE(writeProfileValue(ini_.string(), "Command\n[X]", "Copy", "Yes"));
    EXPECT_FALSE(writeProfileValue(ini_.string(), "Command", "PSKill=Yes\nCopy", "Yes"));
    EXPECT_FALSE(writeProfileValue(ini_.string(), "Command", "a=b", "Yes"));
    // The unchanged bytes show that every refusal happens before anything is written.
    EXPECT_EQ(readFile(ini_), before);
}

// A missing file or folder reads as an empty value. A write into a missing folder fails, and the
// check below confirms the folder is not created.
TEST_F(ProfileFile, MissingFileOrFolderReadsEmptyAndCannotBeWritten) {
    EXPECT_EQ(readProfileValue(ini_.string(), "PDFOUT", "Path"), "");
    EXPECT_EQ(readProfileValue((folder_ / "none" / "Setting.ini").string(), "PDFOUT", "Path"), "");
    EXPECT_FALSE(writeProfileValue((folder_ / "none" / "Setting.ini").string(), "PDFOUT", "Path", "x"));
    EXPECT_FALSE(fs::exists(folder_ / "none"));
    // A folder where the file should be.
    fs::create_directory(ini_);
    // With a folder where the file should be, reading gives an empty value and writing fails.
    EXPECT_EQ(readProfileValue(ini_.string(), "PDFOUT", "Path"), "");
    EXPECT_FALSE(writeProfileValue(ini_.string(), "PDFOUT", "Path", "x"));
}

// The write runs in a child process: as root it first becomes "nobody", since root
// writes into a read-only folder regardless of its permission bits.
TEST_F(ProfileFile, ReadOnlyFolderGivesFalseAndKeepsTheOldFile) {
    const fs::path readOnly = folder_ / "ro";
    fs::create_directory(readOnly);
    const fs::path file = readOnly / "Setting.ini";
    const std::string before = "[PDFOUT]\r\nPath=Default\r\n";
    writeFile(file, before);
    // Group and others get execute on the parent folder so that the child, running as nobody, can
    // reach readOnly at all.
    fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    // No one has write permission on readOnly, so nothing can be created or renamed inside it.
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    // The file itself stays writable by its owner, so the expected failure comes from the folder's
    // bits alone.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0) {
            const gid_t nobody = 65534;
            // Supplementary groups and the gid are dropped before the uid, because once the uid is
            // nobody the process can no longer change them. Exit code 3 marks a failed drop.
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(3);
        }
        ::_exit(writeProfileValue(file.string(), "PDFOUT", "Path", "Select") ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Exit code 3 is reserved for a failed privilege drop. Otherwise the child exits with 1 when
    // the write succeeded, so 0 means it was refused.
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot drop root privileges here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write claimed success";
    EXPECT_EQ(readFile(file), before);
    // Exactly one entry is left in readOnly, so a failed write leaves no partial file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(readOnly), fs::directory_iterator()), 1);
}

}  // namespace

namespace {

// The settings file read whole tells a missing file (a folder in its place too) from
// one there but unreadable, with the system's reason. Root reads a file of mode 000
// all the same: that part is left to a user who cannot.
TEST_F(ProfileFile, ReadWholeTellsMissingReadAndUnreadable) {
    using State = orvane::profile::FileText::State;
    // Missing covers both an absent file and an absent parent folder.
    EXPECT_EQ(orvane::profile::readProfileFile(ini_.string()).state, State::Missing);
    EXPECT_EQ(orvane::profile::readProfileFile((folder_ / "none" / "Setting.ini").string()).state, State::Missing);

    testsupport::writeFile(ini_, "\xEF\xBB\xBF[PDFOUT]\nPath=/srv/出力\n");
    const auto read = orvane::profile::readProfileFile(ini_.string());
    EXPECT_EQ(read.state, State::Read);
    // readValue works on text already read, and it skips the byte-order mark just as
    // readProfileValue does.
    EXPECT_EQ(orvane::profile::readValue(read.content, "PDFOUT", "Path"), "/srv/出力");

    fs::permissions(ini_, fs::perms::none);
    if (::geteuid() != 0) {
        const auto unreadable = orvane::profile::readProfileFile(ini_.string());
        EXPECT_EQ(unreadable.state, State::Unreadable);
        // The reason is the system's message text for EACCES, compared as a string.
        EXPECT_EQ(unreadable.reason, std::strerror(EACCES));
        // A file that cannot be read also cannot be written, so its contents are never lost by
        // rewriting it from nothing.
        EXPECT_FALSE(orvane::profile::writeProfileValue(ini_.string(), "PDFOUT", "Path", "x"));
    }
    fs::permissions(ini_, fs::perms::owner_read | fs::perms::owner_write);
    fs::remove(ini_);
    // A folder in place of the file counts as Missing, not Unreadable.
    fs::create_directory(ini_);
    EXPECT_EQ(orvane::profile::readProfileFile(ini_.string()).state, State::Missing);
}

}  // namespace
