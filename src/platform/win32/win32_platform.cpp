#include "platform/win32/win32_platform.h"

// clang-format off: windows.h must come before the shell headers
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
// clang-format on

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/system_text.h"
#include "platform/text_fit.h"
#include "platform/win32/win32_ghostscript.h"
#include "platform/win32/win32_handle.h"
#include "platform/win32/win32_text.h"
#include "platform/win32/win32_window.h"

namespace orvane::win32 {

namespace {

Failure lastError(const char* what) {
    return Failure{std::string("win32: ") + what + " failed (error " + std::to_string(GetLastError()) + ")"};
}

HWND toHwnd(WindowHandle handle) { return reinterpret_cast<HWND>(handle); }

// MessageBox sizes itself to its text, taller and wider than the screen if need be,
// its OK button then out of reach: the text is fitted to the work area first. A column
// is half the message font's height (a wide character takes two); MessageBox breaks a
// line wider than about two thirds of the screen at its blanks, which the fitting
// stays under; the height leaves room for the caption, the margins and the button.
std::string fittedToScreen(const std::string& text) {
    RECT work{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) return text;
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    long fontHeight = 16;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0) && metrics.lfMessageFont.lfHeight != 0)
        fontHeight = std::labs(metrics.lfMessageFont.lfHeight);
    const long column = std::max(1L, fontHeight / 2);
    const long lineHeight = fontHeight + fontHeight / 4;
    const long columns = (work.right - work.left) * 3 / 5 / column;
    const long lines = (work.bottom - work.top - 200) / lineHeight;
    return text_fit::fit(text, static_cast<std::size_t>(std::max(20L, columns)), static_cast<std::size_t>(std::max(2L, lines)));
}

// A window of our own for the clipboard: with a NULL owner EmptyClipboard leaves the
// clipboard without owner, and Windows may then refuse SetClipboardData. It lives as
// long as the program.
HWND clipboardWindow() {
    static HWND window =
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    return window;
}

}  // namespace

std::wstring argumentTextOf(std::wstring_view line) {
    size_t at = 0;
    if (!line.empty() && line[0] == L'"') {
        // A quoted program name runs to the next quote; there is no escaping in it.
        size_t close = line.find(L'"', 1);
        at = close == std::wstring_view::npos ? line.size() : close + 1;
    } else {
        while (at < line.size() && line[at] != L' ' && line[at] != L'\t') ++at;
    }
    while (at < line.size() && (line[at] == L' ' || line[at] == L'\t')) ++at;
    return std::wstring(line.substr(at));
}

Win32Platform::Win32Platform() = default;

Win32Platform::~Win32Platform() {
    if (comReady_) CoUninitialize();
}

void Win32Platform::ensureCom() {
    // The shell's dialogs and ShellExecute expect a single-threaded apartment.
    if (!comReady_) comReady_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
}

std::string Win32Platform::executablePath() const {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD size = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (size == 0) return {};
        if (size < path.size()) {
            path.resize(size);
            return toUtf8(path);
        }
        path.resize(path.size() * 2);  // cut off: a path longer than MAX_PATH
    }
}

namespace {

bool isFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Whether this user may create a file in the folder: tried, since the folder's access
// rules (Program Files, a read-only share) are what decides, not its attributes.
bool canCreateFileIn(const std::wstring& folder) {
    const std::wstring probe = folder + L"\\~orvane-" + std::to_wstring(GetCurrentProcessId()) + L".tmp";
    const UniqueFile file(CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE,
                                      nullptr));
    return static_cast<bool>(file);
}

std::wstring userApplicationData() {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
    return path;
}

}  // namespace

// Beside the executable, where earlier versions kept it, whenever a Setting.ini is
// there or could be made there; otherwise in the user's own application data, since
// a standard user cannot write under Program Files.
std::string Win32Platform::settingsFilePath() const {
    if (settingsFile_.empty()) {
        const std::wstring program = toWideLossy(executablePath());
        const std::wstring folder = program.substr(0, program.rfind(L'\\'));
        settingsFile_ = folder + L"\\Setting.ini";
        if (!isFile(settingsFile_) && !canCreateFileIn(folder)) {
            if (const std::wstring appData = userApplicationData(); !appData.empty()) {
                settingsFolderToMake_ = appData + L"\\Orvane";
                settingsFile_ = settingsFolderToMake_ + L"\\Setting.ini";
            }
        }
    }
    return toUtf8(settingsFile_);
}

std::string Win32Platform::argumentText() const { return toUtf8(argumentTextOf(GetCommandLineW())); }

std::string Win32Platform::absolutePath(const std::string& path) const {
    auto wide = toWide(path);
    if (!wide || wide->empty()) return path;
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        DWORD size = GetFullPathNameW(wide->c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (size == 0) return path;
        if (size < full.size()) {
            full.resize(size);
            return toUtf8(full);
        }
        full.resize(size);  // too small: size is what it needs, the NUL included
    }
}

Outcome<GhostscriptProgram> Win32Platform::findGhostscript() { return locateGhostscript(); }

namespace {

std::string programFolder(const std::string& program) { return program.substr(0, program.rfind('\\')); }

}  // namespace

std::vector<std::string> Win32Platform::programFileFolders() const { return {programFolder(executablePath())}; }

// A freely licensed sRGB profile (zlib licence, from Debian's icc-profiles-free) ships
// beside the program: Windows has no profile of its own at a path one can rely on.
std::string Win32Platform::srgbProfilePath() const { return programFolder(executablePath()) + "\\sRGB.icc"; }

namespace {

// The shell takes no path of MAX_PATH characters or more: it answers "file not found"
// for a file, and Wine's shell even answers success for a folder it never opens. Such
// a path goes in its short (8.3) form, which names the same file or folder; nothing
// when it has none that fits.
std::optional<std::wstring> formTheShellTakes(const std::wstring& target) {
    if (target.size() < MAX_PATH) return target;
    const DWORD needed = GetShortPathNameW(target.c_str(), nullptr, 0);
    if (needed == 0 || needed > MAX_PATH) return std::nullopt;
    std::wstring shortForm(needed, L'\0');
    const DWORD size = GetShortPathNameW(target.c_str(), shortForm.data(), needed);
    if (size == 0 || size >= needed) return std::nullopt;
    shortForm.resize(size);
    return shortForm;
}

// What ShellExecute's error code says failed: the run's message names a missing file,
// which is not what a missing association is.
FailureKind shellFailureKind(INT_PTR result) {
    switch (result) {
        case SE_ERR_NOASSOC:
        case SE_ERR_ASSOCINCOMPLETE:
            return FailureKind::NoProgramForType;
        case SE_ERR_FNF:
        case SE_ERR_PNF:
            return FailureKind::FileMissing;
        default:
            return FailureKind::Other;
    }
}

}  // namespace

Status Win32Platform::shellOpen(WindowHandle owner, const std::string& target) {
    auto wide = toWide(target);
    if (!wide) return wide.failure();
    const std::optional<std::wstring> form = formTheShellTakes(*wide);
    if (!form)
        return Failure{"win32: ShellExecuteW cannot take a path of " + std::to_string(wide->size()) +
                       " characters, and it has no short form that fits"};
    ensureCom();
    // Above 32 the shell opened it; anything else is its error code (no program for
    // the type, a missing file), about which the shell itself shows nothing.
    const auto result =
        reinterpret_cast<INT_PTR>(ShellExecuteW(toHwnd(owner), L"open", form->c_str(), L"", L"", SW_SHOW));
    if (result <= 32)
        return Failure{"win32: ShellExecuteW could not open it (result " + std::to_string(result) + ")",
                       shellFailureKind(result)};
    return succeeded();
}

Outcome<int> Win32Platform::moveToRecycleBin(WindowHandle owner, const std::string& path) {
    auto wide = toWide(path);
    if (!wide) return wide.failure();
    ensureCom();
    std::wstring from = std::move(wide).value();
    from.push_back(L'\0');  // the list of one path ends with two NULs; c_str() adds the second
    SHFILEOPSTRUCTW operation{};
    operation.hwnd = toHwnd(owner);
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    operation.fFlags = FOF_ALLOWUNDO;  // to the recycle bin, with the shell's own confirmation
    const int result = SHFileOperationW(&operation);
    // Declining the confirmation leaves the file where it was; some shells (Wine's
    // among them) answer 0 for it and only set the aborted flag, others ERROR_CANCELLED.
    if ((result == 0 && operation.fAnyOperationsAborted) || result == ERROR_CANCELLED)
        return Failure{"SHFileOperationW: the confirmation was declined", FailureKind::Declined};
    return result;
}

Status Win32Platform::clearClipboard() {
    const OpenedClipboard clipboard(clipboardWindow());
    if (!clipboard) return lastError("OpenClipboard");
    if (!EmptyClipboard()) return lastError("EmptyClipboard");
    return succeeded();
}

Status Win32Platform::setClipboardText(const std::string& text) {
    auto wide = toWide(text);
    if (!wide) return wide.failure();
    size_t bytes = (wide->size() + 1) * sizeof(wchar_t);
    UniqueGlobal memory(GlobalAlloc(GMEM_MOVEABLE, bytes));
    if (!memory) return lastError("GlobalAlloc");
    void* target = GlobalLock(memory.get());
    if (!target) return lastError("GlobalLock");
    std::memcpy(target, wide->c_str(), bytes);
    GlobalUnlock(memory.get());
    // Closed before the memory is freed, should placing it fail.
    const OpenedClipboard clipboard(clipboardWindow());
    if (!clipboard) return lastError("OpenClipboard");
    if (!SetClipboardData(CF_UNICODETEXT, memory.get())) return lastError("SetClipboardData");
    // Placed, the memory belongs to the clipboard.
    static_cast<void>(memory.release());
    return succeeded();
}

Status Win32Platform::messageBox(const std::string& caption, const std::string& text, WindowHandle owner) {
    auto wideCaption = toWide(caption);
    if (!wideCaption) return wideCaption.failure();
    auto wideText = toWide(fittedToScreen(text));
    if (!wideText) return wideText.failure();
    // With an owner the box is modal to it: the owner is disabled until the box closes.
    if (MessageBoxW(toHwnd(owner), wideText->c_str(), wideCaption->c_str(), MB_OK) == 0)
        return lastError("MessageBoxW");
    return succeeded();
}

void Win32Platform::reportFailure(const std::string& reason) {
    // A program built for the GUI subsystem has no console to print on; a debugger
    // (or DebugView) shows this line.
    OutputDebugStringW(toWideLossy("orvane: " + reason + "\n").c_str());
}

Outcome<std::unique_ptr<NativeWindow>> Win32Platform::createWindow(const WindowLayout& layout,
                                                                    WindowEventSink& events) {
    return createWin32Window(layout, events);
}

int Win32Platform::runEventLoop() { return runWin32EventLoop(); }

void Win32Platform::endProcess(int status) { ExitProcess(static_cast<UINT>(status)); }

}  // namespace orvane::win32
