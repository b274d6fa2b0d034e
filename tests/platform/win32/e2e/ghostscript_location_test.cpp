// Where orvane.exe finds Ghostscript: the installations a user's Windows has, set up
// for real (the double copied into folders, registry entries in the prefix). Each case
// is a row: what is installed where, what the registry records, the search path and
// the current folder, and the command line's first word ("" when nothing is found);
// the clipboard names the program that ran by its full path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver.h"
#include "e2e_support.h"

namespace {

using namespace driver;
using namespace e2e;

// The places a row names; each test finds them anew.
enum class Place {
    None,             // no folder: a bare name, or a registry text taken as written
    Tools,            // the test's tools, where gswin32c.exe is at home
    OtherPlaces,      // a folder of this test's own
    ProgramFiles,     // the 64-bit one
    ProgramFilesX86,  // the 32-bit one
    InputFolder,      // where the dropped file lies
    ProgramFolder,    // beside orvane.exe
};

struct Folder {
    Place place = Place::None;
    const wchar_t* below = L"";
};

struct Copies {
    Folder folder;
    std::vector<const wchar_t*> names;
};

// GS_DLL of SOFTWARE\<product>\<version>: the DLL in the folder, or (Place::None) the
// text exactly as given.
struct Entry {
    HKEY hive;
    REGSAM view;
    const wchar_t* product;
    const wchar_t* version;
    Folder folder;
    const wchar_t* dll = L"gsdll64.dll";
    DWORD type = REG_SZ;
};

struct LocateCase {
    const char* label;
    std::vector<Copies> copies;
    std::vector<Entry> entries;
    Folder searchFolder{};   // put in front of PATH
    Folder workingFolder{};  // Place::None: the sandbox's folder
    // The command line's first word: a bare name (Place::None), the full path in
    // quotes, or nothing at all (nullptr).
    Folder foundIn{};
    const wchar_t* found = nullptr;
};

struct Places {
    const Sandbox& sandbox;
    const std::wstring& inputFolder;  // ends in a backslash

    std::wstring base(Place place) const {
        switch (place) {
            case Place::None: return L"";
            case Place::Tools: return toolsFolder();
            case Place::OtherPlaces: return GhostscriptInstalls::otherPlaces();
            case Place::ProgramFiles: return GhostscriptInstalls::programFiles();
            case Place::ProgramFilesX86: return GhostscriptInstalls::programFilesX86();
            case Place::InputFolder: return inputFolder;
            case Place::ProgramFolder: return sandbox.folder();
        }
        return L"";
    }
    std::wstring operator()(const Folder& folder, const wchar_t* name = L"") const {
        std::wstring path = base(folder.place);
        for (const wchar_t* part : {folder.below, name}) {
            if (*part == L'\0') continue;
            if (!path.empty() && path.back() != L'\\') path += L'\\';
            path += part;
        }
        return path;
    }
};

constexpr Folder kNone{};
constexpr Folder kInput{Place::InputFolder};
constexpr Folder kBesideProgram{Place::ProgramFolder};
const HKEY kMachine = HKEY_LOCAL_MACHINE;
const HKEY kUser = HKEY_CURRENT_USER;
constexpr REGSAM k64 = KEY_WOW64_64KEY;
constexpr REGSAM k32 = KEY_WOW64_32KEY;
const wchar_t* const kGpl = L"GPL Ghostscript";
const Folder kOld{Place::ProgramFilesX86, L"gs\\gs9.56.1\\bin"};
const Folder kTen{Place::ProgramFiles, L"gs\\gs10.04.0\\bin"};
const Folder kGs9{Place::OtherPlaces, L"gs9\\bin"};

// A registry entry whose GS_DLL names no absolute folder (relative, an undefined
// variable left in it, in quotes) would lead into the current folder, where the
// dropped file lies: a program planted there by its name must not run.
LocateCase plantedForAnEntry(const char* label, const wchar_t* folder, const wchar_t* dll, DWORD type) {
    return {label, {{{Place::InputFolder, folder}, {L"gswin64c.exe", L"gswin32c.exe"}}},
            {{kMachine, k64, kGpl, L"11.0", kNone, dll, type}}, kNone, kInput};
}

const LocateCase kLocateCases[] = {
    {"searchPath", {}, {}, {Place::Tools}, kNone, kNone, L"gswin32c.exe"},
    // The folder a file is dropped from may hold anything: a program planted there must not run.
    {"plantedInTheCurrentFolder", {{kInput, {L"gswin32c.exe", L"gswin64c.exe"}}}, {}, kNone, kInput},
    {"gswin64cOnSearchPath", {{{Place::OtherPlaces, L"bin64"}, {L"gswin64c.exe"}}}, {},
     {Place::OtherPlaces, L"bin64"}, kNone, kNone, L"gswin64c.exe"},
    {"registry64", {{{Place::OtherPlaces, L"Ghostscript 10.04.0\\bin"}, {L"gswin64c.exe", L"gswin32c.exe"}}},
     {{kMachine, k64, kGpl, L"10.04.0", {Place::OtherPlaces, L"Ghostscript 10.04.0\\bin"}}}, kNone, kNone,
     {Place::OtherPlaces, L"Ghostscript 10.04.0\\bin"}, L"gswin64c.exe"},
    {"registry32", {{kGs9, {L"gswin32c.exe"}}}, {{kMachine, k32, kGpl, L"9.56.1", kGs9}}, kNone, kNone, kGs9,
     L"gswin32c.exe"},
    {"registryUser", {{{Place::OtherPlaces, L"Artifex\\bin"}, {L"gswin64c.exe"}}},
     {{kUser, k64, L"Artifex Ghostscript", L"10.05.1", {Place::OtherPlaces, L"Artifex\\bin"}}}, kNone, kNone,
     {Place::OtherPlaces, L"Artifex\\bin"}, L"gswin64c.exe"},
    // Compared as text, "9.56.1" would come after "10.04.0".
    {"twoVersions", {{kOld, {L"gswin32c.exe"}}, {kTen, {L"gswin64c.exe"}}},
     {{kMachine, k32, kGpl, L"9.56.1", kOld}, {kMachine, k64, kGpl, L"10.04.0", kTen}}, kNone, kNone, kTen,
     L"gswin64c.exe"},
    {"staleEntry", {{kGs9, {L"gswin32c.exe"}}},
     {{kMachine, k64, kGpl, L"10.04.0", {Place::OtherPlaces, L"removed\\bin"}}, {kMachine, k32, kGpl, L"9.56.1", kGs9}},
     kNone, kNone, kGs9, L"gswin32c.exe"},
    {"programFiles", {{kOld, {L"gswin32c.exe"}}, {kTen, {L"gswin64c.exe", L"gswin32c.exe"}}}, {}, kNone, kNone, kTen,
     L"gswin64c.exe"},
    {"nowhere", {}, {}, kNone, kNone},
    plantedForAnEntry("dllBareName", L"", L"gsdll64.dll", REG_SZ),
    plantedForAnEntry("dllRelativeFolder", L"bin", L"bin\\gsdll64.dll", REG_SZ),
    plantedForAnEntry("dllUndefinedVariable", L"%GSHOME%\\bin", L"%GSHOME%\\bin\\gsdll64.dll", REG_EXPAND_SZ),
    plantedForAnEntry("dllQuoted", L"", L"\"gsdll64.dll\"", REG_SZ),
    // Beside orvane.exe: found there, but a prompt would not find it by its bare name.
    {"besideTheProgram", {{kBesideProgram, {L"gswin32c.exe"}}}, {}, kNone, kInput, kBesideProgram, L"gswin32c.exe"},
    // The same folder on PATH: a prompt finds it there.
    {"besideTheProgramAndOnPath", {{kBesideProgram, {L"gswin32c.exe"}}}, {}, kBesideProgram, kInput, kNone,
     L"gswin32c.exe"},
};

// Sets the row up; the command line's first word it expects ("" when nothing is found).
std::wstring install(const LocateCase& c, const Places& at, const GhostscriptInstalls& installs,
                     StartOptions& options) {
    for (const Copies& copies : c.copies)
        for (const wchar_t* name : copies.names) installs.install(at(copies.folder), {name});
    for (const Entry& entry : c.entries)
        installs.recordDll(entry.hive, entry.view, entry.product, entry.version, at(entry.folder, entry.dll),
                           entry.type);
    if (c.searchFolder.place != Place::None) options.searchFolder = at(c.searchFolder);
    if (c.workingFolder.place != Place::None) options.workingFolder = at(c.workingFolder);
    if (!c.found) return L"";
    if (c.foundIn.place == Place::None) return c.found;
    return L"\"" + at(c.foundIn, c.found) + L"\"";
}

// The clipboard's first word: the full path of the program that ran, in quotes, wherever
// it was found. A prompt in the dropped file's folder looks there before the search
// path, so a bare name pasted there could start another program.
std::wstring pastedFirstWord(const LocateCase& c, const Places& at) {
    const Folder& folder = c.foundIn.place == Place::None ? c.searchFolder : c.foundIn;
    return L"\"" + at(folder, c.found) + L"\"";
}

class GhostscriptLocation : public testing::TestWithParam<LocateCase> {};

TEST_P(GhostscriptLocation, CommandLineClipboardAndPdf) {
    const LocateCase& c = GetParam();
    Sandbox sandbox(std::wstring(L"locate-") + wide(c.label));
    sandbox.writeSettings(L"Default", L"Yes", L"No", L"No", L"No");
    std::wstring input = sandbox.makePostScript(L"in put\\a.ps");
    GhostscriptInstalls installs;
    StartOptions options;
    const std::wstring folder = folderOf(input);
    const Places places{sandbox, folder};
    const std::wstring firstWord = install(c, places, installs, options);

    Program program = Program::start(sandbox, dropped(input), options);

    if (firstWord.empty()) {
        expectMessage(program, kGhostscriptRoute);
        expectNoMoreWindowsAndExit(program, false);
        EXPECT_TRUE(sandbox.ghostscriptCalls().empty()) << "no Ghostscript ran";
        EXPECT_FALSE(exists(folder + L"a.pdf"));
        return;
    }
    const std::string command = expectedCommand(folder, input, firstWord);
    auto box = waitForMessageBox(program.id());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, kClipboardDone);
    EXPECT_EQ(clipboardText(), expectedCommand(folder, input, pastedFirstWord(c, places)))
        << "the line that ran, Ghostscript named by its full path";
    pressOk(*box);
    expectNoMoreWindowsAndExit(program, true);
    EXPECT_EQ(sandbox.ghostscriptCalls(), std::vector<std::string>{command});
    EXPECT_TRUE(isPdf(folder + L"a.pdf"));
}

INSTANTIATE_TEST_SUITE_P(Installations, GhostscriptLocation, testing::ValuesIn(kLocateCases),
                         [](const auto& row) { return std::string(row.param.label); });

}  // namespace
