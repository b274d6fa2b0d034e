#pragma once
// The driver's view of the running program: a sandbox folder with its own copy of
// orvane.exe (so Setting.ini is private to the test), the process started as the
// shell starts it on a drop, and the windows it shows, found, read and answered from
// outside as a user would.
//
// The test environment (set by tests/platform/win32/CMakeLists.txt):
//   ORVANE_EXE           Unix path of the orvane.exe under test
//   ORVANE_TEST_TOOLS    Unix folder holding gswin32c.exe (the Ghostscript double, with
//                        its Unix helper) and open_recorder.exe
//   ORVANE_TEST_SCRATCH  Unix folder for the sandboxes
//   XDG_DATA_HOME        where Wine's shell keeps the trash
#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "test_support.h"

namespace driver {

// --- text and paths
using testsupport::environment;
using testsupport::fitsAnsi;
using testsupport::readFile;
using testsupport::utf8;
using testsupport::wide;
using testsupport::writeFile;
// In the system's ANSI code page, as Setting.ini holds text.
std::string ansi(std::wstring_view text);
std::wstring fromAnsi(std::string_view bytes);
std::wstring windowsPath(const std::string& unixPath);
std::string unixPath(const std::wstring& windowsPath);
// The text in double quotes, as the open handler's "%1" receives a target.
std::string inQuotes(std::string_view text);

bool exists(const std::wstring& path);

// --- the test set-up
std::wstring toolsFolder();   // holds gswin32c.exe
std::wstring orvaneExe();
// Registers open_recorder.exe as the program that opens PDF files, folders, "mailto:"
// and web addresses in this Wine prefix.
void registerOpenRecorder();
// The scratch folder and the trash's home, when a clean run removed them.
void makeScratchFolders();

// A fresh folder under the scratch folder, with a copy of orvane.exe in it.
class Sandbox {
public:
    explicit Sandbox(const std::wstring& name);
    const std::wstring& folder() const { return folder_; }  // no trailing backslash
    std::wstring exe() const { return folder_ + L"\\orvane.exe"; }
    std::wstring settingsFile() const { return folder_ + L"\\Setting.ini"; }
    std::wstring openLog() const { return folder_ + L"\\open-requests.log"; }
    std::wstring ghostscriptLog() const { return folder_ + L"\\gswin32c.log"; }
    // Writes Setting.ini in the ANSI code page, as an earlier version left it.
    void writeSettings(const std::wstring& path, const std::wstring& copy, const std::wstring& open,
                       const std::wstring& pdfOpen, const std::wstring& psKill) const;
    // A folder inside the sandbox (created, with its parents); returns its path.
    std::wstring makeFolder(const std::wstring& relative) const;
    // A one-page PostScript file that prints the given ASCII text.
    std::wstring makePostScript(const std::wstring& relative, const std::string& text = "Hello Orvane") const;
    // The requests the open recorder received, one per line, in order.
    std::vector<std::string> openRequests() const;
    std::vector<std::string> ghostscriptCalls() const;

private:
    std::wstring folder_;
};

// --- the program as a process
struct StartOptions {
    std::wstring searchFolder;   // put in front of PATH ("" : none)
    std::wstring workingFolder;  // the current folder ("" : the sandbox's folder)
    std::wstring exe;            // the orvane.exe to start ("" : the sandbox's copy)
};

class Program {
public:
    // Starts orvane.exe as the shell does on a drop: the path as the one argument,
    // quoted when it has blanks. With ghostscript false, gswin32c.exe is not on the path.
    static Program start(const Sandbox& sandbox, const std::wstring& argumentText, bool ghostscript = true);
    // The same with everything chosen; the sandbox keeps the logs of the test doubles.
    static Program start(const Sandbox& sandbox, const std::wstring& argumentText, const StartOptions& options);
    Program(Program&& other) noexcept;
    ~Program();
    DWORD id() const { return process_.dwProcessId; }
    DWORD threadId() const { return process_.dwThreadId; }
    bool running() const;
    // Waits for the end (60 s at most; a hang fails the test instead of blocking it).
    std::optional<DWORD> waitForExit(std::chrono::milliseconds limit = std::chrono::seconds(60)) const;

private:
    Program() = default;
    PROCESS_INFORMATION process_{};
};

// --- windows of a process
std::vector<HWND> topLevelWindows(DWORD processId, const wchar_t* className = nullptr, bool visibleOnly = true);
HWND waitForWindow(DWORD processId, const wchar_t* className, const std::wstring& caption,
                   std::chrono::milliseconds limit = std::chrono::seconds(30));
std::wstring windowText(HWND window);
std::wstring className(HWND window);

struct MessageBoxView {
    HWND window = nullptr;
    std::string caption;
    std::string text;
    std::vector<std::string> buttons;
    bool hasIcon = false;
};
// The next message box (a dialog of the process with an OK button and no Yes button).
std::optional<MessageBoxView> waitForMessageBox(DWORD processId,
                                                std::chrono::milliseconds limit = std::chrono::seconds(30));
void pressOk(const MessageBoxView& box);
// Wine's "send to the Trash?" confirmation, answered Yes or No. False when none came.
bool answerRecycleConfirmation(DWORD processId, bool yes, std::chrono::milliseconds limit = std::chrono::seconds(30));
// The shell's folder dialog of the process.
HWND waitForFolderDialog(DWORD processId, std::chrono::milliseconds limit = std::chrono::seconds(30));
void answerFolderDialog(HWND dialog, bool ok);
// The name the folder dialog shows for its selected folder ("" when none).
std::wstring selectedFolderName(HWND dialog);

// --- the user's hands: real input through the system's input queue. Input is
// handled in the order it was given; what it changes, the caller waits for.
void moveMouseTo(POINT screen);
void moveMouseOver(HWND control);
void click(HWND control, DWORD downFlag = MOUSEEVENTF_LEFTDOWN, DWORD upFlag = MOUSEEVENTF_LEFTUP);
void pressKey(WORD virtualKey);
void bringToFront(HWND window);
HWND focusOf(DWORD threadId);
using testsupport::eventually;

// --- Ghostscript as its installers leave it: the double copied into folders, and the
// registry entries (GS_DLL under SOFTWARE\GPL Ghostscript\<version> and the like).
// Everything made is removed again, also what an earlier broken run left.
class GhostscriptInstalls {
public:
    GhostscriptInstalls();
    ~GhostscriptInstalls();
    GhostscriptInstalls(const GhostscriptInstalls&) = delete;
    GhostscriptInstalls& operator=(const GhostscriptInstalls&) = delete;

    // Copies the double into the folder (made with its parents) under each name.
    void install(const std::wstring& folder, std::initializer_list<const wchar_t*> names) const;
    // What an installer records for a version whose DLL lies in binFolder.
    void record(HKEY hive, REGSAM view, const wchar_t* product, const wchar_t* version,
                const std::wstring& binFolder) const;
    // The same with GS_DLL exactly as given, of the given type (REG_SZ, REG_EXPAND_SZ).
    void recordDll(HKEY hive, REGSAM view, const wchar_t* product, const wchar_t* version, const std::wstring& dll,
                   DWORD type = REG_SZ) const;

    static std::wstring programFiles();     // the 64-bit one
    static std::wstring programFilesX86();  // the 32-bit one
    static std::wstring otherPlaces();      // a folder of this test's own for other places

private:
    static void removeAll();
};

// --- what the program left behind
std::optional<std::string> clipboardText();
// Waits until no open_recorder.exe runs any more; false when one still runs at the
// limit. Once the program has ended, every request it made has been written then.
bool openRecordersFinished(std::chrono::milliseconds limit = std::chrono::seconds(20));
// The trash's copy of a file of that name, and its .trashinfo, when present.
bool inTrash(const std::wstring& fileName);
void emptyTrash();
// Is a nearly continuous line drawn in the colour across the control's lower part?
bool showsUnderline(HWND control, COLORREF colour);

}  // namespace driver
