/*
 * Helpers for the Win32 tests that run under Wine: they convert between Unix and Windows paths
 * through Wine's kernel32 exports, point the shell's open commands at a recorder, build a fresh
 * scratch sandbox holding a copy of orvane.exe and its Setting.ini, start and reap that program,
 * plant and remove Ghostscript install doubles in folders and the registry, and read results from
 * the clipboard, logs, trash and screen. Test folders come from environment variables that hold
 * Unix paths, each converted with windowsPath. Program::start takes a Sandbox because the log
 * variables it sets for the child name files inside that sandbox. GhostscriptInstalls clears every
 * planted install both when built and when destroyed.
 */
#include "driver.h"

#include <shellapi.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace driver {

namespace {

using WineUnixName = char*(__cdecl*)(const wchar_t*);
using WineDosName = wchar_t*(__cdecl*)(const char*);

// Looks the name up among kernel32.dll's exports and casts it to the requested pointer type
// through void*. A missing export means the process is not under Wine, which throws.
template <class Function>
Function wineFunction(const char* name) {
    auto address = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name);
    if (!address) throw std::runtime_error(std::string("not under Wine: ") + name + " is missing");
    return reinterpret_cast<Function>(reinterpret_cast<void*>(address));
}

// The variable holds a Unix path and the result is its Windows form. An unset or empty variable
// throws before any folder is touched.
std::wstring unixEnvironmentFolder(const wchar_t* name) {
    std::wstring value = environment(name);
    if (value.empty()) throw std::runtime_error("the test environment lacks " + utf8(name));
    return windowsPath(utf8(value));
}

// Changes this process's environment, so programs started afterwards inherit the value.
void setEnvironment(const wchar_t* name, const std::wstring& value) { SetEnvironmentVariableW(name, value.c_str()); }

std::wstring quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

// Splits on '\n' and drops one trailing '\r' per line, so CRLF and LF logs read alike. A final
// newline adds no empty entry: "a\r\nb\n" gives {"a","b"}. "a\n\nb" keeps the empty middle line,
// and empty text gives no lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        result.push_back(line);
        start = end + 1;
    }
    return result;
}

}  // namespace

// Uses CP_ACP, the encoding writeSettings writes Setting.ini in.
std::string ansi(std::wstring_view text) { return testsupport::narrow(text, CP_ACP); }

std::wstring fromAnsi(std::string_view bytes) { return wide(bytes, CP_ACP); }

// The converter is looked up once per process through the function-local static. Wine's buffer is
// on the process heap and is freed after copying. A leading "\\?\" is cut, so "\\?\C:\x" comes
// back as "C:\x".
std::wstring windowsPath(const std::string& unixPath) {
    static auto convert = wineFunction<WineDosName>("wine_get_dos_file_name");
    wchar_t* dos = convert(unixPath.c_str());
    if (!dos) throw std::runtime_error("no Windows path for " + unixPath);
    std::wstring result = dos;
    HeapFree(GetProcessHeap(), 0, dos);
    if (result.rfind(L"\\\\?\\", 0) == 0) result.erase(0, 4);
    return result;
}

// Same as windowsPath in the other direction; no prefix is cut here.
std::string unixPath(const std::wstring& windowsPath) {
    static auto convert = wineFunction<WineUnixName>("wine_get_unix_file_name");
    char* unix = convert(windowsPath.c_str());
    if (!unix) throw std::runtime_error("no Unix path for " + utf8(windowsPath));
    std::string result = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

// Inner quotes are not escaped: a b becomes "a b".
std::string inQuotes(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted.push_back('"');
    quoted.append(text);
    quoted.push_back('"');
    return quoted;
}

bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring toolsFolder() { return unixEnvironmentFolder(L"ORVANE_TEST_TOOLS"); }

std::wstring orvaneExe() { return unixEnvironmentFolder(L"ORVANE_EXE"); }

// Sends whatever the program asks the shell to open (PDFs, folders, mailto, http, https) to
// open_recorder.exe with the target as "%1". A key that cannot be created throws.
void registerOpenRecorder() {
    std::wstring command = quoted(toolsFolder() + L"\\open_recorder.exe") + L" \"%1\"";
    // Wine asks its own file manager for folders through DDE first; without that key
    // the shell runs the open command like for any other class.
    RegDeleteTreeW(HKEY_CLASSES_ROOT, L"Folder\\shell\\open\\ddeexec");
    for (const wchar_t* key : {L"pdffile\\shell\\open\\command", L"Folder\\shell\\open\\command",
                               L"Directory\\shell\\open\\command", L"mailto\\shell\\open\\command",
                               L"http\\shell\\open\\command", L"https\\shell\\open\\command"}) {
        HKEY handle = nullptr;
        if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr) !=
            ERROR_SUCCESS)
            throw std::runtime_error("cannot register the open recorder under " + utf8(key));
        // The size counts the terminating null, as a REG_SZ value needs.
        RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                       static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(handle);
    }
    // Maps the .pdf extension to the pdffile class given the recorder above; sizeof progId
    // includes the null.
    HKEY pdf = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, L".pdf", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &pdf, nullptr) ==
        ERROR_SUCCESS) {
        const wchar_t progId[] = L"pdffile";
        RegSetValueExW(pdf, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(progId), sizeof progId);
        RegCloseKey(pdf);
    }
}

// This overload of create_directories throws on failure and succeeds quietly when a folder already
// exists.
void makeScratchFolders() {
    for (const wchar_t* name : {L"ORVANE_TEST_SCRATCH", L"XDG_DATA_HOME"})
        std::filesystem::create_directories(std::filesystem::path(unixEnvironmentFolder(name)));
}

// --- Sandbox

namespace {

// Removes a folder with all it holds through the wide Win32 calls, which take paths
// past MAX_PATH where the C++ library's remove_all fails. A link is removed, never
// followed. True when nothing is left.
bool removeTree(const std::wstring& folder) {
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = folder + L"\\" + name;
            const DWORD attributes = entry.dwFileAttributes;
            // Attributes are cleared first, since DeleteFileW and RemoveDirectoryW refuse
            // read-only entries.
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileW(path.c_str());
            else if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
                RemoveDirectoryW(path.c_str());
            else
                removeTree(path);
        } while (FindNextFileW(search, &entry));
        FindClose(search);
    }
    // A folder that never existed counts as removed, so the first run with no earlier sandbox
    // passes.
    if (RemoveDirectoryW(folder.c_str())) return true;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

// Each Sandbox starts from nothing: its folder under ORVANE_TEST_SCRATCH is removed, made again,
// and orvane.exe is copied in.
Sandbox::Sandbox(const std::wstring& name) {
    folder_ = unixEnvironmentFolder(L"ORVANE_TEST_SCRATCH") + L"\\" + name;
    // Through "\\?\", names as written: an earlier test may have left "report.ps." or
    // "NUL.ps", which the plain path functions would take for other files.
    if (!removeTree(L"\\\\?\\" + folder_))
        throw std::runtime_error("cannot remove the earlier " + utf8(folder_));
    std::error_code failed;
    // removeTree has just emptied the place, so false here means the folder could not be made, not
    // that it was already there.
    if (!std::filesystem::create_directories(std::filesystem::path(folder_), failed))
        throw std::runtime_error("cannot make a fresh " + utf8(folder_) + ": " + failed.message());
    // FALSE lets the copy overwrite an existing file.
    if (!CopyFileW(orvaneExe().c_str(), exe().c_str(), FALSE))
        throw std::runtime_error("cannot copy orvane.exe into " + utf8(folder_));
    // With the files the program ships beside it (a PDF/A's), as far as the build has
    // them: without sRGB.icc (icc-profiles-free missing, which the build warns of) only
    // the PDF/A tests fail, on the program's own message.
    const std::wstring built = orvaneExe().substr(0, orvaneExe().find_last_of(L'\\') + 1);
    // A shipped file missing beside the built program is skipped; one present but not copied
    // throws.
    for (const wchar_t* shipped : {L"pdfa-output-intent.ps", L"sRGB.icc"})
        if (GetFileAttributesW((built + shipped).c_str()) != INVALID_FILE_ATTRIBUTES &&
            !CopyFileW((built + shipped).c_str(), (folder_ + L"\\" + shipped).c_str(), FALSE))
            throw std::runtime_error("cannot copy " + utf8(built + shipped) + " into " + utf8(folder_));
}

// Writes the [PDFOUT] and [Command] sections with CRLF lines in the ANSI code page, each value as
// given. For example, path C:\out gives the line "Path=C:\out".
void Sandbox::writeSettings(const std::wstring& path, const std::wstring& copy, const std::wstring& open,
                            const std::wstring& pdfOpen, const std::wstring& psKill) const {
    std::wstring text = L"[PDFOUT]\r\nPath=" + path + L"\r\n[Command]\r\nCopy=" + copy + L"\r\nOpen=" + open +
                        L"\r\nPDFOpen=" + pdfOpen + L"\r\nPSKill=" + psKill + L"\r\n";
    if (!writeFile(settingsFile(), ansi(text))) throw std::runtime_error("cannot write Setting.ini");
}

std::wstring Sandbox::makeFolder(const std::wstring& relative) const {
    std::wstring path = folder_ + L"\\" + relative;
    std::filesystem::create_directories(std::filesystem::path(path));
    return path;
}

// Makes the parent folders, then writes a one-page PostScript program that shows text in 24-point
// Helvetica at 72,700. The text goes between PostScript parentheses as it is.
std::wstring Sandbox::makePostScript(const std::wstring& relative, const std::string& text) const {
    std::wstring path = folder_ + L"\\" + relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::string program = "%!PS\n/Helvetica findfont 24 scalefont setfont\n72 700 moveto (" + text + ") show\nshowpage\n";
    if (!writeFile(path, program)) throw std::runtime_error("cannot write " + utf8(path));
    return path;
}

std::vector<std::string> Sandbox::openRequests() const { return lines(readFile(openLog())); }

std::vector<std::string> Sandbox::ghostscriptCalls() const { return lines(readFile(ghostscriptLog())); }

// --- Program

Program Program::start(const Sandbox& sandbox, const std::wstring& argumentText, bool ghostscript) {
    // When Ghostscript is wanted, the tools folder is searched first so the gswin32c.exe double
    // there is found. Otherwise PATH stays as it is.
    return start(sandbox, argumentText, StartOptions{ghostscript ? toolsFolder() : L"", L"", L""});
}

// The variables are set in this process before CreateProcessW so the child inherits them. PATH is
// put back right after, whether or not the start succeeded. The log and helper variables stay set.
Program Program::start(const Sandbox& sandbox, const std::wstring& argumentText, const StartOptions& options) {
    std::wstring path = environment(L"PATH");
    // The started program inherits these: where Ghostscript is found, and where the
    // test doubles it reaches write down what they were asked.
    setEnvironment(L"PATH", options.searchFolder.empty() ? path : options.searchFolder + L";" + path);
    setEnvironment(L"ORVANE_OPEN_LOG", sandbox.openLog());
    setEnvironment(L"ORVANE_GS_LOG", sandbox.ghostscriptLog());
    setEnvironment(L"ORVANE_GS_HELPER", toolsFolder() + L"\\gswin32c_helper.sh");
    const std::wstring exe = options.exe.empty() ? sandbox.exe() : options.exe;
    const std::wstring folder = options.workingFolder.empty() ? sandbox.folder() : options.workingFolder;
    std::wstring commandLine = quoted(exe);
    if (!argumentText.empty()) commandLine += L" " + argumentText;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    Program program;
    // The command line goes in as a writable buffer, which CreateProcessW requires. No handles are
    // inherited, and the environment is this process's, just changed.
    BOOL started = CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                  folder.c_str(), &startup, &program.process_);
    // Read before setEnvironment, which may overwrite the last error.
    const DWORD error = started ? 0 : GetLastError();
    setEnvironment(L"PATH", path);
    if (!started) throw std::runtime_error("cannot start orvane.exe: error " + std::to_string(error));
    return program;
}

// The moved-from Program keeps null handles, so its destructor returns at once.
Program::Program(Program&& other) noexcept : process_(other.process_) { other.process_ = {}; }

// A still-running process is killed with status 99 before both handles are closed.
Program::~Program() {
    if (!process_.hProcess) return;
    if (running()) TerminateProcess(process_.hProcess, 99);  // a failed test leaves nothing behind
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
}

bool Program::running() const { return WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT; }

std::optional<DWORD> Program::waitForExit(std::chrono::milliseconds limit) const {
    // The limit goes to WaitForSingleObject in milliseconds. A timeout or a failed wait gives
    // nullopt; otherwise the process has ended and its exit code is read.
    if (WaitForSingleObject(process_.hProcess, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
}

// --- Ghostscript installations

namespace {

constexpr const wchar_t* kGhostscriptProducts[] = {L"GPL Ghostscript", L"Artifex Ghostscript"};

// Failure throws with the CSIDL number.
std::wstring shellFolder(int id) {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, id, nullptr, SHGFP_TYPE_CURRENT, path)))
        throw std::runtime_error("no shell folder " + std::to_string(id));
    return path;
}

}  // namespace

// Clearing at both ends means no test sees or leaves doubles from another.
GhostscriptInstalls::GhostscriptInstalls() { removeAll(); }

GhostscriptInstalls::~GhostscriptInstalls() { removeAll(); }

std::wstring GhostscriptInstalls::programFiles() { return shellFolder(CSIDL_PROGRAM_FILES); }

std::wstring GhostscriptInstalls::programFilesX86() { return shellFolder(CSIDL_PROGRAM_FILESX86); }

std::wstring GhostscriptInstalls::otherPlaces() { return L"C:\\Orvane test installs"; }

// Makes the folder, then copies the gswin32c.exe double into it under each given name.
void GhostscriptInstalls::install(const std::wstring& folder, std::initializer_list<const wchar_t*> names) const {
    std::filesystem::create_directories(std::filesystem::path(folder));
    for (const wchar_t* name : names)
        if (!CopyFileW((toolsFolder() + L"\\gswin32c.exe").c_str(), (folder + L"\\" + name).c_str(), FALSE))
            throw std::runtime_error("cannot install the double as " + utf8(folder + L"\\" + name));
}

// Only the registry entry is written; no gsdll64.dll is created in binFolder.
void GhostscriptInstalls::record(HKEY hive, REGSAM view, const wchar_t* product, const wchar_t* version,
                                 const std::wstring& binFolder) const {
    recordDll(hive, view, product, version, binFolder + L"\\gsdll64.dll");
}

// Writes GS_DLL under SOFTWARE\<product>\<version> in the given hive; view picks the 64-bit or
// 32-bit registry. type lets a test store a value kind other than REG_SZ.
void GhostscriptInstalls::recordDll(HKEY hive, REGSAM view, const wchar_t* product, const wchar_t* version,
                                    const std::wstring& dll, DWORD type) const {
    const std::wstring key = std::wstring(L"SOFTWARE\\") + product + L"\\" + version;
    HKEY handle = nullptr;
    if (RegCreateKeyExW(hive, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE | view, nullptr, &handle, nullptr) !=
        ERROR_SUCCESS)
        throw std::runtime_error("cannot write the registry key " + utf8(key));
    RegSetValueExW(handle, L"GS_DLL", 0, type, reinterpret_cast<const BYTE*>(dll.c_str()),
                   static_cast<DWORD>((dll.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
}

// Clears both Program Files gs folders, the other-places folder, and both product keys in HKLM and
// HKCU under both registry views. Errors are ignored, so anything already absent is fine.
void GhostscriptInstalls::removeAll() {
    std::error_code ignored;
    for (const std::wstring& root : {programFiles(), programFilesX86()})
        std::filesystem::remove_all(std::filesystem::path(root + L"\\gs"), ignored);
    std::filesystem::remove_all(std::filesystem::path(otherPlaces()), ignored);
    for (HKEY hive : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        for (REGSAM view : {REGSAM{KEY_WOW64_64KEY}, REGSAM{KEY_WOW64_32KEY}}) {
            HKEY software = nullptr;
            if (RegOpenKeyExW(hive, L"SOFTWARE", 0, KEY_ALL_ACCESS | view, &software) != ERROR_SUCCESS) continue;
            for (const wchar_t* product : kGhostscriptProducts) RegDeleteTreeW(software, product);
            RegCloseKey(software);
        }
    }
}

// --- results

std::optional<std::string> clipboardText() {
    // Tries up to 100 times, 30 ms apart (about three seconds), since another process may hold the
    // clipboard. An open clipboard without Unicode text also gives nullopt.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (OpenClipboard(nullptr)) {
            std::optional<std::string> text;
            if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
                if (auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
                    text = utf8(chars);
                    GlobalUnlock(data);
                }
            }
            CloseClipboard();
            return text;
        }
        Sleep(30);
    }
    return std::nullopt;
}

// Polls until the limit for a process snapshot with no open_recorder.exe, matched
// case-insensitively. A failed snapshot counts as still running.
bool openRecordersFinished(std::chrono::milliseconds limit) {
    return eventually(
        [] {
            HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
            if (snapshot == INVALID_HANDLE_VALUE) return false;
            bool running = false;
            PROCESSENTRY32W process{};
            process.dwSize = sizeof process;
            for (BOOL more = Process32FirstW(snapshot, &process); more && !running;
                 more = Process32NextW(snapshot, &process))
                running = lstrcmpiW(process.szExeFile, L"open_recorder.exe") == 0;
            CloseHandle(snapshot);
            return !running;
        },
        limit);
}

namespace {
// The freedesktop trash under XDG_DATA_HOME keeps each file in files/ and its record in
// info/<name>.trashinfo.
std::wstring trashFolder() { return unixEnvironmentFolder(L"XDG_DATA_HOME") + L"\\Trash"; }
}  // namespace

// True only when both the file and its .trashinfo record are there.
bool inTrash(const std::wstring& fileName) {
    return exists(trashFolder() + L"\\files\\" + fileName) &&
           exists(trashFolder() + L"\\info\\" + fileName + L".trashinfo");
}

void emptyTrash() {
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(trashFolder()), ignored);
}

// Copies the control's screen area into a 32-bit top-down DIB, then scans the lower half of the
// rows. It returns true at the first row where at least 80% of pixels exactly match colour; for a
// width of 200 that is 160 pixels.
bool showsUnderline(HWND control, COLORREF colour) {
    RECT rect;
    GetWindowRect(control, &rect);
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return false;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    // Makes sure BitBlt has finished drawing before the bits are read.
    GdiFlush();
    const auto* pixels = static_cast<const DWORD*>(bits);
    bool found = false;
    // Glyphs never fill a row; an underline does, across nearly the whole text.
    for (int row = height / 2; row < height && !found; ++row) {
        int matching = 0;
        for (int column = 0; column < width; ++column) {
            DWORD pixel = pixels[row * width + column];  // 0x00RRGGBB
            // RGB rebuilds the pixel in COLORREF's 0x00BBGGRR order, so it compares directly with
            // colour.
            COLORREF seen = RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
            if (seen == colour) ++matching;
        }
        found = matching * 10 >= width * 8;
    }
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return found;
}

}  // namespace driver
