// The Win32 platform's file operations and the core's command-line splitter, under
// Wine on real files: what stands at a path, whether a PDF can be written (a file
// held open without sharing, a read-only file, a folder in the way), the replacing
// rename and the delete, the copy that keeps the file it writes through (a hard link
// included), the read-only attribute as the permission bits, and the longest kept
// name, a part of a file read at an offset; and the splitter against
// CommandLineToArgvW itself.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/command_line_words.h"
#include "platform/contract/file_part_cases.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_text.h"
#include "run/previous_pdf.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using orvane::PathKind;
using orvane::PathStyle;
using orvane::PreviousPdf;
using orvane::splitCommandLineArguments;
using orvane::win32::toUtf8;
using orvane::win32::toWideLossy;
using orvane::win32::Win32Platform;

// What CommandLineToArgvW makes of the text after a program's name.
std::vector<std::string> systemWords(const std::string& text) {
    const std::wstring line = L"orvane.exe " + toWideLossy(text);
    int count = 0;
    wchar_t** words = CommandLineToArgvW(line.c_str(), &count);
    std::vector<std::string> result;
    for (int i = 1; i < count; ++i) result.push_back(toUtf8(words[i]));
    LocalFree(words);
    return result;
}

TEST(CommandLineWords, SplitLikeCommandLineToArgvW) {
    for (const char* text : {"", " \t ", R"("C:\My Files\a b.ps" C:\Work\日本語.ps "D:\x y\表.ps")", "  a \t b  ",
                             R"("" a)", R"(C:\a\\b\ c)", R"(a\\\\"b c")", R"(a\\\"b c)", R"("C:\dir\" x)",
                             R"("a""b" c)", R"("""a""" b)", R"(a"b c"d e)", R"("a b)"})
        EXPECT_EQ(splitCommandLineArguments(text), systemWords(text)) << text;
}

// Every text of up to six characters from the ones the rules look at.
TEST(CommandLineWords, AgreeWithCommandLineToArgvWOnEveryShortText) {
    const std::string alphabet[] = {" ", "\"", "\\", "a", "表"};
    std::vector<std::string> texts{""};
    int differences = 0;
    for (int length = 1; length <= 6; ++length) {
        std::vector<std::string> longer;
        for (const std::string& text : texts)
            for (const std::string& c : alphabet) longer.push_back(text + c);
        for (const std::string& text : longer)
            if (splitCommandLineArguments(text) != systemWords(text) && ++differences <= 5)
                ADD_FAILURE() << "differs on [" << text << "]";
        texts = std::move(longer);
    }
    EXPECT_EQ(differences, 0);
}

class FileOperations : public testing::Test {
protected:
    std::string path(const std::wstring& name) const { return toUtf8((folder_ / name).wstring()); }
    void write(const std::wstring& name, const std::string& bytes) const {
        HANDLE file = CreateFileW((folder_ / name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
    }
    std::vector<std::wstring> names() const {
        std::vector<std::wstring> found;
        for (const auto& entry : fs::directory_iterator(folder_)) found.push_back(entry.path().filename().wstring());
        return found;
    }

    Win32Platform platform_;
    testsupport::TempFolder temp_{L"orvane-files 表ü"};
    fs::path folder_ = temp_.path();
};

TEST_F(FileOperations, TellWhatStandsAtAPath) {
    write(L"a.ps", "%!PS");
    EXPECT_EQ(platform_.pathKind(path(L"a.ps")), PathKind::File);
    EXPECT_EQ(platform_.pathKind(path(L"")), PathKind::Folder);  // with its closing backslash
    EXPECT_EQ(platform_.pathKind(path(L"missing.ps")), PathKind::Missing);
    EXPECT_EQ(platform_.pathKind(path(L"a.ps") + std::string(1, '\0') + "x"), PathKind::Missing);
}

TEST_F(FileOperations, AMissingPdfCanBeWrittenAndTheCheckLeavesNothing) {
    EXPECT_TRUE(platform_.canWriteFile(path(L"new.pdf")));
    EXPECT_TRUE(names().empty());
    EXPECT_FALSE(platform_.canWriteFile(path(L"no folder\\new.pdf")));
}

TEST_F(FileOperations, APdfHeldOpenWithoutSharingCannotBeWritten) {
    write(L"held.pdf", "%PDF");
    EXPECT_TRUE(platform_.canWriteFile(path(L"held.pdf")));
    HANDLE viewer = CreateFileW((folder_ / L"held.pdf").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(viewer, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(platform_.canWriteFile(path(L"held.pdf")));
    CloseHandle(viewer);
    EXPECT_TRUE(platform_.canWriteFile(path(L"held.pdf")));
}

TEST_F(FileOperations, AReadOnlyPdfOrAFolderInTheWayCannotBeWritten) {
    write(L"read-only.pdf", "%PDF");
    SetFileAttributesW((folder_ / L"read-only.pdf").c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(platform_.canWriteFile(path(L"read-only.pdf")));
    fs::create_directory(folder_ / L"folder.pdf");
    EXPECT_FALSE(platform_.canWriteFile(path(L"folder.pdf")));
}

TEST_F(FileOperations, AMoveReplacesItsTargetAndADeleteRemoves) {
    write(L"report.pdf", "old");
    write(L".report.pdf.orvane-kept", "kept");
    ASSERT_TRUE(platform_.moveFile(path(L".report.pdf.orvane-kept"), path(L"report.pdf")));
    EXPECT_EQ(names(), std::vector<std::wstring>{L"report.pdf"});
    EXPECT_EQ(fs::file_size(folder_ / L"report.pdf"), 4u);
    ASSERT_TRUE(platform_.deleteFile(path(L"report.pdf")));
    EXPECT_TRUE(names().empty());
    EXPECT_FALSE(platform_.deleteFile(path(L"report.pdf")));
    EXPECT_FALSE(platform_.moveFile(path(L"missing"), path(L"x")));
}

// The hidden attribute comes and goes alone; the attributes fileFacts read come back
// exactly. (Wine keeps hidden and system in a user.DOSATTRIB extended attribute and
// reports archive for every file.)
TEST_F(FileOperations, HiddenComesAndGoesAndAttributesComeBackAsTheyWere) {
    write(L"report.pdf", "%PDF");
    const std::wstring pdf = (folder_ / L"report.pdf").wstring();
    const DWORD own = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_SYSTEM;
    ASSERT_TRUE(SetFileAttributesW(pdf.c_str(), own));
    ASSERT_EQ(GetFileAttributesW(pdf.c_str()), own) << "the folder keeps no DOS attributes";
    const auto facts = platform_.fileFacts(path(L"report.pdf"));
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->attributes, own);

    ASSERT_TRUE(platform_.setHidden(path(L"report.pdf"), true));
    EXPECT_EQ(GetFileAttributesW(pdf.c_str()), own | FILE_ATTRIBUTE_HIDDEN);
    ASSERT_TRUE(platform_.setHidden(path(L"report.pdf"), false));
    EXPECT_EQ(GetFileAttributesW(pdf.c_str()), own);

    ASSERT_TRUE(platform_.setHidden(path(L"report.pdf"), true));
    ASSERT_TRUE(platform_.setAttributes(path(L"report.pdf"), facts->attributes));
    EXPECT_EQ(GetFileAttributesW(pdf.c_str()), own);
    EXPECT_FALSE(platform_.setHidden(path(L"missing.pdf"), true));
    EXPECT_FALSE(platform_.setAttributes(path(L"missing.pdf"), own));
}

// The file's volume and index: the same for all its names.
std::pair<DWORD, std::uint64_t> identityOf(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    BY_HANDLE_FILE_INFORMATION information{};
    GetFileInformationByHandle(file, &information);
    CloseHandle(file);
    return {information.dwVolumeSerialNumber,
            (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

TEST_F(FileOperations, ACopyWrittenThroughAHardLinkKeepsBothNames) {
    write(L"report.pdf", "old bytes, longer than the new");
    ASSERT_TRUE(CreateHardLinkW((folder_ / L"other name.pdf").c_str(), (folder_ / L"report.pdf").c_str(), nullptr));
    write(L"new.pdf", "new");
    const auto identity = identityOf((folder_ / L"report.pdf").wstring());

    ASSERT_TRUE(platform_.copyFile(path(L"new.pdf"), path(L"report.pdf")));

    EXPECT_EQ(identityOf((folder_ / L"report.pdf").wstring()), identity);
    EXPECT_EQ(identityOf((folder_ / L"other name.pdf").wstring()), identity);
    EXPECT_EQ(fs::file_size(folder_ / L"other name.pdf"), 3u);
    const auto facts = platform_.fileFacts(path(L"other name.pdf"));
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->linkCount, 2u);
}

TEST_F(FileOperations, ANewCopyTakesTheReadOnlyAttributeAndNeverReplacesAFile) {
    write(L"report.pdf", "%PDF");
    ASSERT_TRUE(platform_.copyFile(path(L"report.pdf"), path(L".report.pdf.orvane-kept")));
    EXPECT_EQ(fs::file_size(folder_ / L".report.pdf.orvane-kept"), 4u);
    EXPECT_EQ(platform_.fileFacts(path(L".report.pdf.orvane-kept"))->permissions, 0666u);

    write(L"locked.pdf", "%PDF");
    ASSERT_TRUE(platform_.setPermissions(path(L"locked.pdf"), 0444));
    EXPECT_TRUE(GetFileAttributesW((folder_ / L"locked.pdf").c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(platform_.fileFacts(path(L"locked.pdf"))->permissions, 0444u);
    ASSERT_TRUE(platform_.copyFile(path(L"locked.pdf"), path(L"locked copy.pdf")));
    EXPECT_EQ(platform_.fileFacts(path(L"locked copy.pdf"))->permissions, 0444u);
    ASSERT_TRUE(platform_.setPermissions(path(L"locked.pdf"), 0644));
    EXPECT_EQ(platform_.fileFacts(path(L"locked.pdf"))->permissions, 0666u);

    EXPECT_FALSE(platform_.copyFile(path(L"missing.pdf"), path(L"x.pdf")));
    EXPECT_FALSE(fs::exists(folder_ / L"x.pdf"));
    EXPECT_FALSE(platform_.setPermissions(path(L"missing.pdf"), 0644));
}

TEST_F(FileOperations, FindTheFinalPathAndTheTemporaryFolder) {
    write(L"report.pdf", "%PDF");
    const auto resolved = platform_.finalPath(path(L"report.pdf"));
    ASSERT_TRUE(resolved);
    EXPECT_EQ(platform_.fileFacts(*resolved)->identity, platform_.fileFacts(path(L"report.pdf"))->identity);
    EXPECT_EQ(platform_.finalPath(path(L"missing.pdf")), std::nullopt);

    const auto temporary = platform_.temporaryFolder();
    ASSERT_TRUE(temporary.ok());
    EXPECT_EQ(platform_.pathKind(*temporary), PathKind::Folder);
    EXPECT_NE(temporary->back(), '\\');
    EXPECT_EQ(platform_.existingTemporaryFolder(), *temporary);
}

// The record beside a copy in the temporary folder: made only where nothing stands.
TEST_F(FileOperations, ANewFileNeverReplacesAnything) {
    ASSERT_TRUE(platform_.writeNewFile(path(L".report.pdf.orvane-from"), "C:\\Work\\表.pdf"));
    EXPECT_EQ(testsupport::readFile(folder_ / L".report.pdf.orvane-from"), "C:\\Work\\表.pdf");
    EXPECT_FALSE(platform_.writeNewFile(path(L".report.pdf.orvane-from"), "another"));
    EXPECT_EQ(testsupport::readFile(folder_ / L".report.pdf.orvane-from"), "C:\\Work\\表.pdf");
    EXPECT_FALSE(platform_.writeNewFile(path(L"no such folder\\record"), "x"));
}

// A PDF whose name is as long as a folder takes still has a hidden name beside it.
TEST_F(FileOperations, TheLongestPdfNameHasAKeptNameBesideIt) {
    const std::wstring name = std::wstring(251, L'r') + L".pdf";
    write(name, "%PDF");
    ASSERT_TRUE(fs::exists(folder_ / name)) << "the folder takes 255 characters";
    for (int attempt : {1, 100}) {
        const std::string kept = PreviousPdf::keptName(path(name), PathStyle::Windows, attempt);
        ASSERT_TRUE(platform_.moveFile(path(name), kept)) << kept;
        ASSERT_TRUE(platform_.copyFile(kept, path(name))) << kept;
        ASSERT_TRUE(platform_.deleteFile(kept)) << kept;
    }
    EXPECT_EQ(names(), std::vector<std::wstring>{name});
}

// A part of a file, read as it is (NUL bytes, line ends and all); a part that runs
// past the file's end is cut there, one beyond it is empty.
TEST_F(FileOperations, ReadAPartOfAFileAtAnOffset) {
    const std::string bytes = orvane::contract::filePartBytes();
    write(L"図.eps", bytes);
    const std::vector<orvane::contract::FilePartCase> cases = orvane::contract::filePartCases(bytes);
    for (const auto& c : cases) {
        const orvane::Outcome<std::string> part = platform_.readFilePart(path(L"図.eps"), c.offset, c.count);
        ASSERT_TRUE(part) << c.offset << ": " << part.failure().reason;
        EXPECT_EQ(*part, c.expected) << c.offset << " " << c.count;
    }
    EXPECT_FALSE(platform_.readFilePart(path(L"missing.eps"), 0, 10));
    EXPECT_FALSE(platform_.readFilePart(path(L""), 0, 10)) << "a folder";
    EXPECT_FALSE(platform_.readFilePart(path(L"図.eps") + std::string("\0x", 2), 0, 10));
}

}  // namespace

namespace {

// Two conversions of one PDF meet at one lock, however its path's case is spelt; the
// lock is free again once its holder lets go.
TEST_F(FileOperations, APdfsLockIsOneForEverySpellingAndGoesWithItsHolder) {
    const std::string pdf = path(L"Report.pdf");
    auto held = platform_.lockPdf(pdf);
    ASSERT_TRUE(held) << held.failure().reason;
    ASSERT_TRUE(*held);
    std::string upper = pdf;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (const std::string& spelling : {pdf, upper}) {
        const auto again = platform_.lockPdf(spelling);
        ASSERT_TRUE(again) << again.failure().reason;
        EXPECT_FALSE(*again) << spelling;
    }
    const auto other = platform_.lockPdf(path(L"other.pdf"));
    ASSERT_TRUE(other && *other);

    held = orvane::Outcome<std::unique_ptr<orvane::FileSystem::PdfLock>>(nullptr);
    const auto free = platform_.lockPdf(upper);
    ASSERT_TRUE(free) << free.failure().reason;
    EXPECT_TRUE(*free);
}

}  // namespace
