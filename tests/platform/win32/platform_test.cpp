// The Win32 platform's own operations, called in-process under Wine on real files,
// real processes and the real clipboard. The windows, message boxes, shell requests
// and the folder dialog are driven from outside by the driver (e2e_test, ui_test).
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/win32_ghostscript.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_text.h"
#include "test_support.h"
#include "unwatched.h"

namespace {

using orvane::ProgramCall;
using orvane::ProgramExit;
using orvane::win32::argumentTextOf;
using orvane::win32::toUtf8;
using orvane::win32::toWideLossy;
using orvane::win32::Win32Platform;

// Converts UTF-8 text to the bytes the system's ANSI code page gives it. It goes through wide text
// with the usual two calls to WideCharToMultiByte: the first, with no output buffer, returns the
// byte count, and the second fills a string of exactly that size. Tests compare these bytes with
// what a profile write left on disk.
std::string ansiBytes(const std::string& text) {
    std::wstring wide = toWideLossy(text);
    int size = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), out.data(), size, nullptr, nullptr);
    return out;
}

// Lets a test pick data the current code page can hold, so the same test runs under both 932 and
// 1252.
bool fitsAnsi(const std::string& text) { return testsupport::fitsAnsi(toWideLossy(text)); }

using orvane::Platform;
using testsupport::readFile;
using testsupport::wide;
using testsupport::writeFile;

// A fresh folder under the process's temporary folder; its name holds characters of
// both code pages under test, so only a wide file name reaches it.
class ScratchFolder : public testsupport::TempFolder {
public:
    // The given name is kept and the fixed suffix appended, so each test's folder is distinct.
    // utf8() gives the UTF-8 path of a file inside it, the form Win32Platform's operations take.
    explicit ScratchFolder(const std::wstring& name) : TempFolder(L"orvane-platform " + name + L" 表ü") {}
    std::string utf8(const std::wstring& name) const { return toUtf8((path() / name).wstring()); }
};

// A whole command line and the argument text expected from it.
struct ArgumentCase {
    const wchar_t* commandLine;
    const wchar_t* argument;
};

class ArgumentText : public testing::TestWithParam<ArgumentCase> {};

// The cases show the rules: a quoted program name is skipped with its quotes; a quoted argument
// keeps its quotes; spaces and tabs after the name are dropped while blanks between later words
// stay; and an empty or name-only line gives empty text.
TEST_P(ArgumentText, IsWhatFollowsTheProgramsNameAndItsBlanks) {
    EXPECT_EQ(argumentTextOf(GetParam().commandLine), GetParam().argument);
}

// The fourth case needs no blank between a quoted program name and what follows: the argument
// starts right after the closing quote.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, ArgumentText,
    testing::Values(ArgumentCase{L"\"C:\\Program Files\\Orvane\\orvane.exe\" C:\\Work\\a.ps", L"C:\\Work\\a.ps"},
                    ArgumentCase{L"orvane.exe \"C:\\My Files\\x y.ps\"", L"\"C:\\My Files\\x y.ps\""},
                    ArgumentCase{L"orvane.exe \t  C:\\a.ps C:\\b.ps", L"C:\\a.ps C:\\b.ps"},
                    ArgumentCase{L"\"C:\\orvane.exe\"C:\\a.ps", L"C:\\a.ps"},
                    ArgumentCase{L"\"C:\\orvane.exe\"", L""}, ArgumentCase{L"orvane.exe", L""},
                    ArgumentCase{L"orvane.exe   ", L""}, ArgumentCase{L"", L""}));

// Writes two values, then checks the raw file bytes as well as the values read back.
TEST(Profile, ValuesCrossInTheAnsiCodePageAndComeBackWhole) {
    ScratchFolder folder(L"profile");
    Win32Platform platform;
    std::string file = folder.utf8(L"Setting.ini");
    // In the code page under test: Japanese in 932, Western letters in 1252.
    const std::string folderName = fitsAnsi("C:\\ソフト\\表") ? "C:\\ソフト\\表" : "C:\\Müller Ärger";
    const std::string longValue(3000, 'x');  // far beyond the 254 bytes of the old buffer

    ASSERT_TRUE(platform.writeProfileString(file, "PDFOUT", "Path", folderName));
    ASSERT_TRUE(platform.writeProfileString(file, "Command", "Long", longValue));

    std::string bytes = readFile(folder / L"Setting.ini");
    // On disk the value is in the ANSI code page's bytes, not UTF-8, on a line ended by CR LF.
    EXPECT_NE(bytes.find("Path=" + ansiBytes(folderName) + "\r\n"), std::string::npos) << bytes;
    // Section and key are given in another case than they were written in, and still find the
    // value.
    EXPECT_EQ(platform.readProfileString(file, "pdfout", "PATH"), folderName);
    EXPECT_EQ(platform.readProfileString(file, "Command", "Long"), longValue);
    // A missing key and a missing file both read as an empty string, not a failure.
    EXPECT_EQ(platform.readProfileString(file, "Command", "Missing"), "");
    EXPECT_EQ(platform.readProfileString(folder.utf8(L"none.ini"), "Command", "Copy"), "");
}

// Each encoding Setting.ini may have, read as its bytes show it; a UTF-8 file
// written back stays UTF-8, its byte-order mark kept or not, its other bytes as they were.
TEST(Profile, ReadsEveryEncodingAndWritesUtf8BackAsUtf8) {
    ScratchFolder folder(L"profile-encodings");
    Win32Platform platform;
    const std::string japanese = "C:\\出力";
    struct Case {
        const char* name;
        std::string bytes;
        std::string path;
    };
    // The length 30 is passed explicitly because the bytes hold zero bytes; the constructor taking
    // only a C string would stop at the first one.
    const std::string utf16le("\xFF\xFE[\0P\0]\0\r\0\n\0P\0=\0C\0:\0\\\0\xFA\x51\x9B\x52\r\0\n\0", 30);
    const std::string utf16be("\xFE\xFF\0[\0P\0]\0\r\0\n\0P\0=\0C\0:\0\\\x51\xFA\x52\x9B\0\r\0\n", 30);
    const std::vector<Case> cases{
        {"utf8.ini", "[P]\r\nP=" + japanese + "\r\n", japanese},
        {"utf8bom.ini", "\xEF\xBB\xBF[P]\r\nP=" + japanese + "\r\n", japanese},
        {"utf16le.ini", utf16le, japanese},
        {"utf16be.ini", utf16be, japanese},
        {"ascii.ini", "[P]\r\nP=C:\\out\r\n", "C:\\out"},
    };
    // Each file is both read for its value and reported by readProfileFile as Read, so no encoding
    // counts as unreadable.
    for (const Case& c : cases) {
        const std::string file = folder.utf8(wide(c.name));
        ASSERT_TRUE(writeFile(folder / wide(c.name), c.bytes));
        EXPECT_EQ(platform.readProfileString(file, "P", "P"), c.path) << c.name;
        EXPECT_TRUE(platform.readProfileFile(file).state == Platform::ProfileFile::State::Read) << c.name;
    }
    // The code page's own bytes, which are not UTF-8, as before.
    const std::string local = fitsAnsi("C:\\ソフト\\表") ? "C:\\ソフト\\表" : "C:\\Müller Ärger";
    ASSERT_TRUE(writeFile(folder / L"ansi.ini", "[P]\r\nP=" + ansiBytes(local) + "\r\n"));
    EXPECT_EQ(platform.readProfileString(folder.utf8(L"ansi.ini"), "P", "P"), local);

    for (const char* name : {"utf8.ini", "utf8bom.ini"}) {
        const std::string file = folder.utf8(wide(name));
        const std::string before = readFile(folder / wide(name));
        // A UTF-8 file can hold the check mark, which per the ProfileHolds cases neither code page
        // under test can; the file's own encoding decides.
        EXPECT_TRUE(platform.profileCanHold(file, "C:\\出力 für ✓")) << name;
        ASSERT_TRUE(platform.writeProfileString(file, "P", "P", "C:\\出力 für ✓")) << name;
        ASSERT_TRUE(platform.writeProfileString(file, "Q", "K", "Yes")) << name;
        // The mark is expected only where the file had one; the expected text also shows P's value
        // replaced in place and the new section Q appended at the end.
        const std::string mark = before.starts_with("\xEF\xBB\xBF") ? "\xEF\xBB\xBF" : "";
        EXPECT_EQ(readFile(folder / wide(name)), mark + "[P]\r\nP=C:\\出力 für ✓\r\n[Q]\r\nK=Yes\r\n") << name;
        EXPECT_EQ(platform.readProfileString(file, "P", "P"), "C:\\出力 für ✓") << name;
    }
    // A missing file is no unreadable one.
    EXPECT_TRUE(platform.readProfileFile(folder.utf8(L"none.ini")).state == Platform::ProfileFile::State::Missing);
}

// Another program holding the file open without sharing: unreadable, with the
// system's reason, and not written over.
TEST(Profile, AFileHeldWithoutSharingIsUnreadableAndKept) {
    ScratchFolder folder(L"profile-held");
    Win32Platform platform;
    const std::string file = folder.utf8(L"Setting.ini");
    ASSERT_TRUE(writeFile(folder / L"Setting.ini", "[PDFOUT]\r\nPath=C:\\out\r\n"));
    {
        const std::wstring path = (folder / L"Setting.ini").wstring();
        // Share mode 0 denies every other open of the file, read or write, until this handle is
        // closed.
        HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        const Platform::ProfileFile read = platform.readProfileFile(file);
        EXPECT_TRUE(read.state == Platform::ProfileFile::State::Unreadable);
        EXPECT_FALSE(read.reason.empty());
        // The write fails rather than waiting out the holder or replacing the file.
        EXPECT_FALSE(platform.writeProfileString(file, "PDFOUT", "Path", "Default").ok());
        // Closed before the checks below, which open the file themselves.
        CloseHandle(held);
    }
    EXPECT_EQ(readFile(folder / L"Setting.ini"), "[PDFOUT]\r\nPath=C:\\out\r\n");
    EXPECT_EQ(platform.readProfileString(file, "PDFOUT", "Path"), "C:\\out");
}

// A reader that has the file open just as it is saved (the system's profile routines,
// an indexer, a sync tool: they open it sharing reading and writing, not deletion,
// and close it within moments) delays the save; it does not make it fail.
struct BrieflyReadCase {
    const char* label;
    std::string before;
};

class ProfileBrieflyRead : public testing::TestWithParam<BrieflyReadCase> {};

// The reader shares reading and writing but not deletion, and a second thread closes it after 300
// ms while the main thread saves. The save must succeed, so it has to wait for the reader instead
// of failing at once.
TEST_P(ProfileBrieflyRead, SavesOnceTheReaderHasClosedIt) {
    ScratchFolder folder(L"profile-briefly-read");
    Win32Platform platform;
    const std::string file = folder.utf8(L"Setting.ini");
    const std::wstring path = (folder / L"Setting.ini").wstring();
    ASSERT_TRUE(writeFile(path, GetParam().before));
    HANDLE reader = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    // The reader's moment: what it does is read, then close.
    std::thread closing([reader] {
        Sleep(300);
        CloseHandle(reader);
    });
    const orvane::Status saved = platform.writeProfileString(file, "Command", "Open", "Yes");
    closing.join();
    ASSERT_TRUE(saved.ok()) << saved.failure().reason;
    EXPECT_EQ(platform.readProfileString(file, "Command", "Open"), "Yes");
    // The section that was already there survives the save.
    EXPECT_EQ(platform.readProfileString(file, "PDFOUT", "Path"), "C:\\out");
}

// One file in the code page's bytes and one in UTF-8 with a byte-order mark; the label becomes the
// test's name.
INSTANTIATE_TEST_SUITE_P(Files, ProfileBrieflyRead,
                         testing::Values(BrieflyReadCase{"ansi", "[PDFOUT]\r\nPath=C:\\out\r\n"},
                                         BrieflyReadCase{"utf8", "\xEF\xBB\xBF[PDFOUT]\r\nPath=C:\\out\r\n"}),
                         [](const auto& row) { return std::string(row.param.label); });

// The value has a blank at each end. Saving it twice must give the identical file with the value
// in it once, and reading it back gives it without those blanks.
TEST(Profile, SavingTwiceGivesTheSameFileWithTheValueOnce) {
    ScratchFolder folder(L"profile-twice");
    Win32Platform platform;
    const std::string file = folder.utf8(L"Setting.ini");
    ASSERT_TRUE(platform.writeProfileString(file, "PDFOUT", "Path", " /x y "));
    const std::string once = readFile(folder / L"Setting.ini");
    ASSERT_TRUE(platform.writeProfileString(file, "PDFOUT", "Path", " /x y "));
    EXPECT_EQ(readFile(folder / L"Setting.ini"), once);
    EXPECT_EQ(once.find("/x y"), once.rfind("/x y")) << once;
    EXPECT_EQ(platform.readProfileString(file, "PDFOUT", "Path"), "/x y");
    // A later value replaces the earlier one on the same key's line.
    ASSERT_TRUE(platform.writeProfileString(file, "PDFOUT", "Path", "Default"));
    EXPECT_NE(readFile(folder / L"Setting.ini").find("Path=Default\r\n"), std::string::npos);
}

// The read grows its buffer while the value may have been cut. Wine cuts a quoted
// value one character shorter than an unquoted one, so the lengths either side of
// each buffer size come back whole too.
TEST(Profile, LongValuesComeBackWholeQuotedOrNot) {
    ScratchFolder folder(L"profile-long");
    Win32Platform platform;
    const std::string file = folder.utf8(L"Setting.ini");
    // The lengths sit either side of 256, 512 and 1024 characters, where a buffer that doubles
    // would be cut.
    for (size_t length : {253u, 254u, 255u, 256u, 257u, 510u, 511u, 512u, 1022u, 1023u, 1024u}) {
        std::string value(length, 'x');
        value.front() = '/';
        for (const char* quote : {"", "\"", "'"}) {
            SCOPED_TRACE(std::to_string(length) + " characters, quoted by [" + quote + "]");
            // Written straight to the file, not through writeProfileString, so the quotes reach
            // the disk exactly as given. For 255 characters quoted by ["], the line holds 257
            // characters after "Path=", and the read must return the 255 without the quotes.
            if (FILE* f = _wfopen((folder / L"Setting.ini").c_str(), L"wb")) {
                fprintf(f, "[PDFOUT]\r\nPath=%s%s%s\r\n", quote, value.c_str(), quote);
                fclose(f);
            }
            EXPECT_EQ(platform.readProfileString(file, "PDFOUT", "Path").size(), length);
        }
    }
}

// Which texts the file can hold depends on the system's code page; a text it cannot
// hold is refused whole, never stored as look-alikes or "?".
struct HoldCase {
    const char* label;
    const char* text;
    bool in932;
    bool in1252;
};

class ProfileHolds : public testing::TestWithParam<HoldCase> {};

// Runs only under code page 932 or 1252; the case's column for the current one gives the expected
// answer.
TEST_P(ProfileHolds, ExactlyWhatTheCodePageHolds) {
    const HoldCase& c = GetParam();
    const UINT codePage = GetACP();
    ASSERT_TRUE(codePage == 932 || codePage == 1252) << "runs under code page 932 or 1252, not " << codePage;
    const bool expected = codePage == 932 ? c.in932 : c.in1252;
    ScratchFolder folder(L"profile-holds");
    Win32Platform platform;
    std::string file = folder.utf8(L"Setting.ini");
    // "Old" is written first so that a refused write can be seen to leave the earlier value in
    // place.
    ASSERT_TRUE(platform.writeProfileString(file, "PDFOUT", "Path", "Old"));

    EXPECT_EQ(platform.profileCanHold(file, c.text), expected);
    // profileCanHold and the write must agree: a write of text the file cannot hold fails, and a
    // write of text it can hold succeeds.
    EXPECT_EQ(platform.writeProfileString(file, "PDFOUT", "Path", c.text).ok(), expected);
    EXPECT_EQ(platform.readProfileString(file, "PDFOUT", "Path"), expected ? c.text : "Old");
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ProfileHolds,
    testing::Values(HoldCase{"ascii", "Z:\\tmp\\out dir", true, true},
                    HoldCase{"japanese", "Z:\\tmp\\出力", true, false},
                    HoldCase{"sjis_backslash", "C:\\ソフト\\表", true, false},
                    HoldCase{"accent", "Z:\\tmp\\café", false, true},  // no look-alike "e" in 932
                    HoldCase{"check_mark", "Z:\\tmp\\café✓", false, false},
                    HoldCase{"halfwidth_katakana", "Z:\\ﾊﾞｰｼﾞｮﾝ", true, false},
                    HoldCase{"euro", "Z:\\€", false, true}),
    [](const auto& row) { return std::string(row.param.label); });

// The folder inside the scratch folder does not exist, and the write does not create it.
TEST(Profile, AWriteThatCannotBeStoredIsAFailure) {
    ScratchFolder folder(L"profile-fail");
    Win32Platform platform;
    EXPECT_FALSE(platform.writeProfileString(folder.utf8(L"missing folder\\Setting.ini"), "PDFOUT", "Path", "Default"));
}

// cmd.exe ends with each given status. Statuses 1 and 3 still count as a successful run whose exit
// kind is Exited; only the code differs.
TEST(Program, ExitStatusComesBackThroughTheProcessHandle) {
    Win32Platform platform;
    Unwatched unwatched;
    for (int status : {0, 1, 3}) {
        auto exit = platform.runProgram(ProgramCall{{}, "cmd.exe /c exit " + std::to_string(status), ""}, unwatched);
        ASSERT_TRUE(exit) << exit.failure().reason;
        EXPECT_EQ(exit->kind, ProgramExit::Kind::Exited);
        EXPECT_EQ(exit->exitCode, status);
    }
}

// A program that cannot be started is a failure of runProgram itself, not an exit with some code.
TEST(Program, AProgramNotOnTheSearchPathIsAFailure) {
    Win32Platform platform;
    Unwatched unwatched;
    auto exit = platform.runProgram(ProgramCall{{}, "gswin32c-missing.exe -dBATCH", ""}, unwatched);
    ASSERT_FALSE(exit);
    EXPECT_NE(exit.failure().reason.find("win32"), std::string::npos) << "names the backend";
}

// --- where Ghostscript is looked for (the installations themselves are tried end to end)

struct VersionCase {
    const wchar_t* newer;
    const wchar_t* older;
};

class GhostscriptVersions : public testing::TestWithParam<VersionCase> {};

// Both directions are checked, so equal or unordered versions cannot pass.
TEST_P(GhostscriptVersions, CompareByTheirNumbers) {
    using orvane::win32::isNewer;
    using orvane::win32::versionNumbers;
    EXPECT_TRUE(isNewer(versionNumbers(GetParam().newer), versionNumbers(GetParam().older)));
    EXPECT_FALSE(isNewer(versionNumbers(GetParam().older), versionNumbers(GetParam().newer)));
}

// The cases need numeric comparison of each part: 10 beats 9 though "1" sorts before "9" as text,
// and 56 beats 9. Leading zeros do not count (10.4.1 over 10.04.0), an extra part beats none
// (10.0.1 over 10), and text after the numbers is ignored.
INSTANTIATE_TEST_SUITE_P(Versions, GhostscriptVersions,
                         testing::Values(VersionCase{L"10.04.0", L"9.56.1"}, VersionCase{L"10.04.0", L"10.03.1"},
                                         VersionCase{L"10.4.1", L"10.04.0"}, VersionCase{L"9.56", L"9.9.9"},
                                         VersionCase{L"10.0.1", L"10"}, VersionCase{L"10.02.0 beta", L"10.01.9"}));

// The current folder and PATH are changed only around the search and restored before any
// assertion, so a failed check leaves the process as it was.
TEST(GhostscriptSearch, NeverTheCurrentFolderNorARelativePathEntry) {
    ScratchFolder elsewhere(L"current");
    wchar_t before[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, before);
    // Appending an empty name gives the folder with a trailing backslash; the loop below compares
    // with and without it.
    const std::wstring current = (elsewhere / L"").wstring();
    SetCurrentDirectoryW(current.c_str());
    // 32767 characters is the largest an environment variable can be. The call returns the length
    // without the terminator, which becomes the string's size; an unset PATH gives an empty
    // string.
    std::wstring saved(32767, L'\0');
    saved.resize(GetEnvironmentVariableW(L"PATH", saved.data(), static_cast<DWORD>(saved.size())));
    // Prepends the current folder ".", a relative entry, an empty entry and a quoted entry with a
    // semicolon inside.
    SetEnvironmentVariableW(L"PATH", (L".;bin;;\"C:\\quoted;folder\";" + saved).c_str());
    const std::vector<std::wstring> folders = orvane::win32::searchFolders();
    SetEnvironmentVariableW(L"PATH", saved.c_str());
    SetCurrentDirectoryW(before);

    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    ASSERT_GE(folders.size(), 3u);
    EXPECT_EQ(Win32Platform().executablePath(), toUtf8(folders[0]) + "\\win32_platform_tests.exe")
        << "its own folder first";
    EXPECT_EQ(folders[1], system);
    EXPECT_EQ(folders[3], L"C:\\quoted;folder") << "a quoted entry keeps its semicolon";
    for (const std::wstring& folder : folders) {
        EXPECT_NE(folder + L"\\", current);
        EXPECT_NE(folder, current);
        EXPECT_NE(folder, L".");
        EXPECT_NE(folder, L"bin");
        EXPECT_FALSE(folder.empty());
    }
}

// A relative path is joined to the current folder with one backslash between; the backslash is
// added only when the folder does not already end in one, as a drive's root does. An absolute path
// comes back unchanged.
TEST(Process, ExecutableAndAbsolutePaths) {
    Win32Platform platform;
    EXPECT_TRUE(platform.executablePath().ends_with("\\win32_platform_tests.exe")) << platform.executablePath();
    wchar_t current[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, current);
    std::string folder = toUtf8(current);
    if (folder.back() != '\\') folder += '\\';
    EXPECT_EQ(platform.absolutePath("表 ü.ps"), folder + "表 ü.ps");
    EXPECT_EQ(platform.absolutePath("C:\\Work\\a.ps"), "C:\\Work\\a.ps");
}

// The two bytes are not valid UTF-8, so the write fails and its reason names the backend.
TEST(Text, InvalidUtf8IsAFailureNamingTheBackend) {
    Win32Platform platform;
    auto status = platform.writeProfileString("C:\\x.ini", "A", "B", std::string("\xff\xfe", 2));
    ASSERT_FALSE(status);
    EXPECT_NE(status.failure().reason.find("win32"), std::string::npos);
}

// Returns the clipboard's Unicode text, or nothing when the clipboard cannot be opened or holds no
// such text. The text is copied into the string while the memory is locked, since the pointer is
// only valid until GlobalUnlock.
std::optional<std::wstring> clipboardText() {
    if (!OpenClipboard(nullptr)) return std::nullopt;
    std::optional<std::wstring> text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        text = static_cast<const wchar_t*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

// Clearing first means any text found afterwards can only be the one set here. After the second
// clear no Unicode text remains.
TEST(Clipboard, HoldsUnicodeTextAndClears) {
    Win32Platform platform;
    const std::string command = "gswin32c.exe -sOutputFile=\"C:\\表 ü\\a.pdf\"";
    ASSERT_TRUE(platform.clearClipboard());
    ASSERT_TRUE(platform.setClipboardText(command));
    EXPECT_EQ(clipboardText(), toWideLossy(command));
    ASSERT_TRUE(platform.clearClipboard());
    EXPECT_EQ(clipboardText(), std::nullopt);
}

// A text holding a NUL byte would reach the system cut short at it, naming another
// file than the one meant: every operation refuses such a text, and nothing happens.
bool refusedForNul(const orvane::Failure& failure) { return failure.reason.find("NUL") != std::string::npos; }

// The count 5 is needed because the literal starts with a NUL; without it append would add
// nothing. "a.ps" becomes 9 bytes: the text, a NUL, then "more".
std::string withNul(std::string text) { return text.append("\0more", 5); }

TEST(TextWithNul, IsRefusedBeforeItReachesTheSystem) {
    ScratchFolder folder(L"nul");
    Win32Platform platform;
    const std::string settings = folder.utf8(L"Setting.ini");
    ASSERT_TRUE(platform.writeProfileString(settings, "PDFOUT", "Path", "C:\\x"));

    // A NUL in the file name or in the section makes the read return an empty string, even though
    // the cut text names an existing file and section.
    EXPECT_EQ(platform.readProfileString(withNul(settings), "PDFOUT", "Path"), "");
    EXPECT_EQ(platform.readProfileString(settings, withNul("PDFOUT"), "Path"), "");
    const auto written = platform.writeProfileString(withNul(folder.utf8(L"new.ini")), "PDFOUT", "Path", "x");
    ASSERT_FALSE(written);
    EXPECT_TRUE(refusedForNul(written.failure())) << written.failure().reason;
    // The cut name, new.ini, exists on its own and would have been created had the name got
    // through.
    EXPECT_FALSE(std::filesystem::exists(folder / L"new.ini"));
    const auto cut = platform.writeProfileString(settings, "PDFOUT", "Path", withNul("C:\\y"));
    ASSERT_FALSE(cut);
    // The earlier value stays; the cut value "C:\y" was not stored.
    EXPECT_EQ(platform.readProfileString(settings, "PDFOUT", "Path"), "C:\\x");

    Unwatched unwatched;
    // The command cut at the NUL would still make the folder, so its absence shows the program was
    // never started.
    const auto ran = platform.runProgram(ProgramCall{{}, withNul("cmd.exe /c mkdir \"" + folder.utf8(L"made") + "\"")}, unwatched);
    ASSERT_FALSE(ran);
    EXPECT_TRUE(refusedForNul(ran.failure())) << ran.failure().reason;
    EXPECT_FALSE(std::filesystem::exists(folder / L"made"));

    const auto copied = platform.setClipboardText(withNul("gswin32c.exe"));
    ASSERT_FALSE(copied);
    EXPECT_TRUE(refusedForNul(copied.failure())) << copied.failure().reason;
    EXPECT_EQ(platform.absolutePath(withNul("a.ps")), withNul("a.ps")) << "left as it is, for the next step to refuse";
}

// The shell's own answer decides: what it cannot open is a failure the run tells the
// user about, naming the backend and the shell's result.
TEST(ShellOpen, WhatTheShellCannotOpenIsAFailure) {
    ScratchFolder folder(L"shell-open");
    Win32Platform platform;
    // A file that does not exist: the failure's reason carries both the backend's name and the
    // shell call's name.
    const auto opened = platform.shellOpen(0, folder.utf8(L"missing.pdf"));
    ASSERT_FALSE(opened);
    EXPECT_NE(opened.failure().reason.find("win32"), std::string::npos) << opened.failure().reason;
    EXPECT_NE(opened.failure().reason.find("ShellExecuteW"), std::string::npos) << opened.failure().reason;
}

// Each of these would show something (a confirmation, a box, a dialog) if the text got through.
TEST(TextWithNul, ShowsNothing) {
    ScratchFolder folder(L"nul-shown");
    Win32Platform platform;
    const std::string kept = folder.utf8(L"kept.ps");
    // An empty file is made, so the move to the Recycle Bin has something real to move; it must
    // still be there afterwards.
    if (FILE* f = _wfopen((folder / L"kept.ps").c_str(), L"wb")) fclose(f);

    const auto trashed = platform.moveToRecycleBin(0, withNul(kept));
    ASSERT_FALSE(trashed);
    EXPECT_TRUE(refusedForNul(trashed.failure())) << trashed.failure().reason;
    EXPECT_TRUE(std::filesystem::exists(folder / L"kept.ps"));
    const auto opened = platform.shellOpen(0, withNul(kept));
    ASSERT_FALSE(opened);
    EXPECT_TRUE(refusedForNul(opened.failure())) << opened.failure().reason;
    // Only the message text holds the NUL; the title is ordinary, so the refusal comes from the
    // text alone.
    const auto shown = platform.messageBox("PDF作成Orvane", withNul("text"));
    ASSERT_FALSE(shown);
    EXPECT_TRUE(refusedForNul(shown.failure())) << shown.failure().reason;
    // Only the title holds the NUL; the starting folder is an existing root.
    const auto chosen = platform.chooseFolder(0, withNul("title"), "C:\\");
    ASSERT_FALSE(chosen);
    EXPECT_TRUE(refusedForNul(chosen.failure())) << chosen.failure().reason;
}

}  // namespace
