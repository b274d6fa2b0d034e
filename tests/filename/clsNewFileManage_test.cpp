/*
 * Tests the file-name record clsNewFileManage against a FakePlatform, which stands in for the
 * executable's folder, the profile file routines and their failures. A fresh record names Data.ini
 * in the executable's folder. Writing FileName strips quotes and splits the text into path, name
 * and extension, and part writes keep those three parts consistent. The INI calls act on the full
 * path from the last FileName write, not on the reassembled name.
 */
#include "filename/clsNewFileManage.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_platform.h"

namespace orvane {
namespace {

TEST(FileNameRecord, FreshRecordNamesDataIniBesideTheExecutable) {
    FakePlatform platform;
    platform.files[R"(C:\Program Files\Orvane\Data.ini)"] = {{"Application", "Name", "stored"}};
    clsNewFileManage record(platform);

    EXPECT_EQ(record.Path(), R"(C:\Program Files\Orvane\)");
    EXPECT_EQ(record.Name(), "Data");
    EXPECT_EQ(record.Extension(), ".ini");
    EXPECT_EQ(record.FileName(), R"(C:\Program Files\Orvane\Data.ini)");
    EXPECT_EQ(record.iniSection(), "Application");
    EXPECT_EQ(record.iniEntry(), "Name");
    EXPECT_EQ(record.ReadINI("Application", "Name"), "stored");  // acts on that same file
}

// One row per FileName write: the text written, then what FullPath, Path, Name, Extension and the
// reassembled FileName must give back.
struct SplitCase {
    const char* written;
    const char* fullPath;
    const char* path;
    const char* name;
    const char* extension;  // starts as ".ini" on a fresh record
    const char* assembled;
};

class FileNameWrite : public testing::TestWithParam<SplitCase> {};

TEST_P(FileNameWrite, RemovesQuotesAndSplits) {
    const SplitCase& c = GetParam();
    FakePlatform platform;
    clsNewFileManage record(platform);
    record.FileName(c.written);
    EXPECT_EQ(record.FullPath(), c.fullPath);
    EXPECT_EQ(record.Path(), c.path);
    EXPECT_EQ(record.Name(), c.name);
    EXPECT_EQ(record.Extension(), c.extension);
    EXPECT_EQ(record.FileName(), c.assembled);
}

// The name splits at the first dot after the last separator, so "C:\work\a.b.ps" gives "a" and
// ".b.ps". The dot in "C:\my.dir\report" lies before the separator, so the extension keeps its
// ".ini". An empty or quote-only write still leaves a path of one separator.
INSTANTIATE_TEST_SUITE_P(
    WindowsPaths, FileNameWrite,
    testing::Values(
        SplitCase{"", "", R"(\)", "", ".ini", R"(\.ini)"},
        SplitCase{"report.ps", "report.ps", R"(\)", "report", ".ps", R"(\report.ps)"},
        SplitCase{R"(C:\work\a.b.ps)", R"(C:\work\a.b.ps)", R"(C:\work\)", "a", ".b.ps", R"(C:\work\a.b.ps)"},
        SplitCase{R"(C:\my.dir\report)", R"(C:\my.dir\report)", R"(C:\my.dir\)", "report", ".ini",
                  R"(C:\my.dir\report.ini)"},
        SplitCase{R"("C:\My Files\x.ps")", R"(C:\My Files\x.ps)", R"(C:\My Files\)", "x", ".ps",
                  R"(C:\My Files\x.ps)"},
        // A leading quote alone still costs the last character.
        SplitCase{R"("C:\a\x.ps)", R"(C:\a\x.p)", R"(C:\a\)", "x", ".p", R"(C:\a\x.p)"},
        SplitCase{R"("")", "", R"(\)", "", ".ini", R"(\.ini)"},
        SplitCase{R"(")", "", R"(\)", "", ".ini", R"(\.ini)"},
        SplitCase{R"(C:\out\)", R"(C:\out\)", R"(C:\out\)", "", ".ini", R"(C:\out\.ini)"},
        SplitCase{R"(C:\Work\.ps)", R"(C:\Work\.ps)", R"(C:\Work\)", "", ".ps", R"(C:\Work\.ps)"},
        // Multi-byte characters are dropped whole, never cut in half.
        SplitCase{"\"D:\\表\\ソフト.ps\"", "D:\\表\\ソフト.ps", "D:\\表\\", "ソフト", ".ps", "D:\\表\\ソフト.ps"},
        SplitCase{"表\"", "", R"(\)", "", ".ini", R"(\.ini)"}));

// A path write adds the separator only when it is missing, so "C:\out" and "C:\out\" store the
// same text, and an empty write becomes a lone "\".
TEST(FileNameRecord, PathWriteEndsWithOneSeparator) {
    FakePlatform platform;
    clsNewFileManage record(platform);
    for (auto [written, stored] : {std::pair{R"(C:\out)", R"(C:\out\)"}, std::pair{R"(C:\out\)", R"(C:\out\)"},
                                   std::pair{"", R"(\)"}}) {
        record.Path(written);
        EXPECT_EQ(record.Path(), stored) << written;
    }
}

// Each Name write runs the first-dot split again, so a dotted name can also replace the extension.
TEST(FileNameRecord, NameWriteSplitsAtTheFirstDot) {
    FakePlatform platform;
    clsNewFileManage record(platform);
    record.Name("archive.tar.gz");
    EXPECT_EQ(record.Name(), "archive");
    EXPECT_EQ(record.Extension(), ".tar.gz");
    record.Name("readme");
    EXPECT_EQ(record.Name(), "readme");
    EXPECT_EQ(record.Extension(), ".tar.gz");  // no dot: the extension stays
    record.Name(".profile");
    EXPECT_EQ(record.Name(), "");
    EXPECT_EQ(record.Extension(), ".profile");
}

// After Path moves to D:\elsewhere, WriteINI still lands in C:\cfg\Setting.ini. Only the assembled
// FileName() follows the part write.
TEST(FileNameRecord, PartWritesLeaveTheIniFileAlone) {
    FakePlatform platform;
    clsNewFileManage record(platform);
    record.FileName(R"(C:\cfg\Setting.ini)");
    record.Path(R"(D:\elsewhere)");
    record.WriteINI("S", "k", "v");
    EXPECT_EQ(platform.profileText(R"(C:\cfg\Setting.ini)"), "[S]\nk=v\n");
    EXPECT_EQ(record.FileName(), R"(D:\elsewhere\Setting.ini)");
}

// Under PathStyle::Posix, '/' is the only separator and the fresh path is the fake's
// "/opt/orvane/".
TEST(FileNameRecord, PosixPathsSplitAtSlash) {
    FakePlatform platform(PathStyle::Posix);
    clsNewFileManage record(platform);
    EXPECT_EQ(record.Path(), "/opt/orvane/");
    EXPECT_EQ(record.iniData(), "");  // nothing stored yet
    record.FileName("/home/user/My Files/a.b.ps");
    EXPECT_EQ(record.Path(), "/home/user/My Files/");
    EXPECT_EQ(record.Name(), "a");
    EXPECT_EQ(record.Extension(), ".b.ps");
    record.FileName(R"(back\slash.ps)");  // a backslash is an ordinary character here
    EXPECT_EQ(record.Path(), "/");
    EXPECT_EQ(record.Name(), R"(back\slash)");
}

// Missing files, sections and keys all read as an empty string rather than failing.
TEST(FileNameRecord, IniOperationsActOnTheFullPath) {
    FakePlatform platform;
    clsNewFileManage record(platform);
    record.FileName(R"(C:\cfg\Setting.ini)");

    EXPECT_EQ(record.ReadINI("Command", "Copy"), "");  // missing file
    EXPECT_TRUE(record.WriteINI("Command", "Copy", "Yes"));
    EXPECT_EQ(record.ReadINI("command", "COPY"), "Yes");  // names match without regard to case
    EXPECT_EQ(record.ReadINI("Command", "Open"), "");     // missing key

    const std::string longValue(5000, 'x');
    record.WriteINI("Long", "Value", longValue);
    EXPECT_EQ(record.ReadINI("Long", "Value"), longValue);  // whole, however long
}

// Setting iniData writes through the platform under iniSection and iniEntry, and reading iniData
// reads the file back each time.
TEST(FileNameRecord, IniDataReadsTheFileNotTheStoredCopy) {
    FakePlatform platform;
    clsNewFileManage record(platform);
    record.FileName(R"(C:\cfg\Setting.ini)");
    record.iniSection("PDFOUT");
    record.iniEntry("Path");

    record.iniData("D:\\PDF");
    EXPECT_EQ(record.iniData(), "D:\\PDF");

    // Once the fake's writeProfileString fails, the set is lost and the read still shows the
    // earlier "D:\PDF".
    platform.fail("writeProfileString");
    record.iniData("lost");
    EXPECT_EQ(record.iniData(), "D:\\PDF");  // what the file holds

    // Here the write leaves nothing in C:\ro\Setting.ini, so the read gives an empty string, not
    // the text last set.
    clsNewFileManage unwritable(platform);
    unwritable.FileName(R"(C:\ro\Setting.ini)");
    unwritable.iniData("lost too");
    EXPECT_EQ(unwritable.iniData(), "");
}

}  // namespace
}  // namespace orvane
