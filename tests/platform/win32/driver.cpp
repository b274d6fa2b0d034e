#include "driver.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace driver {

namespace {

using WineUnixName = char*(__cdecl*)(const wchar_t*);
using WineDosName = wchar_t*(__cdecl*)(const char*);

template <class Function>
Function wineFunction(const char* name) {
    auto address = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name);
    if (!address) throw std::runtime_error(std::string("not under Wine: ") + name + " is missing");
    return reinterpret_cast<Function>(reinterpret_cast<void*>(address));
}

std::wstring unixEnvironmentFolder(const wchar_t* name) {
    std::wstring value = environment(name);
    if (value.empty()) throw std::runtime_error("the test environment lacks " + utf8(name));
    return windowsPath(utf8(value));
}

void setEnvironment(const wchar_t* name, const std::wstring& value) { SetEnvironmentVariableW(name, value.c_str()); }

std::wstring quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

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

std::vector<HWND> children(HWND parent) {
    std::vector<HWND> found;
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM list) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

bool hasChildWithId(HWND window, int id) { return GetDlgItem(window, id) != nullptr; }

bool isFolderDialog(HWND window) {
    for (HWND child : children(window))
        if (className(child) == L"SysTreeView32") return true;
    return false;
}

}  // namespace

std::string ansi(std::wstring_view text) { return testsupport::narrow(text, CP_ACP); }

std::wstring fromAnsi(std::string_view bytes) { return wide(bytes, CP_ACP); }

std::wstring windowsPath(const std::string& unixPath) {
    static auto convert = wineFunction<WineDosName>("wine_get_dos_file_name");
    wchar_t* dos = convert(unixPath.c_str());
    if (!dos) throw std::runtime_error("no Windows path for " + unixPath);
    std::wstring result = dos;
    HeapFree(GetProcessHeap(), 0, dos);
    if (result.rfind(L"\\\\?\\", 0) == 0) result.erase(0, 4);
    return result;
}

std::string unixPath(const std::wstring& windowsPath) {
    static auto convert = wineFunction<WineUnixName>("wine_get_unix_file_name");
    char* unix = convert(windowsPath.c_str());
    if (!unix) throw std::runtime_error("no Unix path for " + utf8(windowsPath));
    std::string result = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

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
        RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                       static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(handle);
    }
    HKEY pdf = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, L".pdf", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &pdf, nullptr) ==
        ERROR_SUCCESS) {
        const wchar_t progId[] = L"pdffile";
        RegSetValueExW(pdf, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(progId), sizeof progId);
        RegCloseKey(pdf);
    }
}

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
    if (RemoveDirectoryW(folder.c_str())) return true;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

Sandbox::Sandbox(const std::wstring& name) {
    folder_ = unixEnvironmentFolder(L"ORVANE_TEST_SCRATCH") + L"\\" + name;
    if (!removeTree(folder_)) throw std::runtime_error("cannot remove the earlier " + utf8(folder_));
    std::error_code failed;
    if (!std::filesystem::create_directories(std::filesystem::path(folder_), failed))
        throw std::runtime_error("cannot make a fresh " + utf8(folder_) + ": " + failed.message());
    if (!CopyFileW(orvaneExe().c_str(), exe().c_str(), FALSE))
        throw std::runtime_error("cannot copy orvane.exe into " + utf8(folder_));
}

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
    return start(sandbox, argumentText, StartOptions{ghostscript ? toolsFolder() : L"", L"", L""});
}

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
    BOOL started = CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                  folder.c_str(), &startup, &program.process_);
    setEnvironment(L"PATH", path);
    if (!started) throw std::runtime_error("cannot start orvane.exe");
    return program;
}

Program::Program(Program&& other) noexcept : process_(other.process_) { other.process_ = {}; }

Program::~Program() {
    if (!process_.hProcess) return;
    if (running()) TerminateProcess(process_.hProcess, 99);  // a failed test leaves nothing behind
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
}

bool Program::running() const { return WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT; }

std::optional<DWORD> Program::waitForExit(std::chrono::milliseconds limit) const {
    if (WaitForSingleObject(process_.hProcess, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
}

// --- windows

std::vector<HWND> topLevelWindows(DWORD processId, const wchar_t* wantedClass, bool visibleOnly) {
    struct Query {
        DWORD processId;
        const wchar_t* wantedClass;
        bool visibleOnly;
        std::vector<HWND> found;
    } query{processId, wantedClass, visibleOnly, {}};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto& q = *reinterpret_cast<Query*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner != q.processId) return TRUE;
            if (q.visibleOnly && !IsWindowVisible(window)) return TRUE;
            if (q.wantedClass && className(window) != q.wantedClass) return TRUE;
            q.found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&query));
    return query.found;
}

HWND waitForWindow(DWORD processId, const wchar_t* wantedClass, const std::wstring& caption,
                   std::chrono::milliseconds limit) {
    HWND found = nullptr;
    eventually(
        [&] {
            for (HWND window : topLevelWindows(processId, wantedClass))
                if (windowText(window) == caption) found = window;
            return found != nullptr;
        },
        limit);
    return found;
}

std::wstring windowText(HWND window) {
    // WM_GETTEXT crosses processes; GetWindowText would not read another program's
    // controls. With a time limit, since a program blocked in a wait answers nothing.
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return {};
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    DWORD_PTR got = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(text.data()),
                             SMTO_ABORTIFHUNG, 5000, &got))
        return {};
    text.resize(static_cast<size_t>(got));
    return text;
}

std::wstring className(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

std::optional<MessageBoxView> waitForMessageBox(DWORD processId, std::chrono::milliseconds limit) {
    std::optional<MessageBoxView> view;
    eventually(
        [&] {
            for (HWND window : topLevelWindows(processId, L"#32770")) {
                if (hasChildWithId(window, IDYES) || isFolderDialog(window)) continue;
                // A box still being built has no caption or buttons yet; under load the
                // driver can see it in that state. It is read once it is shown.
                if (!IsWindowVisible(window)) continue;
                MessageBoxView box;
                box.window = window;
                box.caption = utf8(windowText(window));
                for (HWND child : children(window)) {
                    std::wstring kind = className(child);
                    LONG style = GetWindowLongW(child, GWL_STYLE);
                    if (kind == L"Button") {
                        box.buttons.push_back(utf8(windowText(child)));
                    } else if (kind == L"Static") {
                        if ((style & SS_TYPEMASK) == SS_ICON) {
                            if (IsWindowVisible(child) && SendMessageW(child, STM_GETICON, 0, 0)) box.hasIcon = true;
                        } else if (std::wstring text = windowText(child); !text.empty()) {
                            box.text = utf8(text);
                        }
                    }
                }
                if (box.caption.empty() || box.buttons.empty()) continue;
                view = box;
                return true;
            }
            return false;
        },
        limit);
    return view;
}

void pressOk(const MessageBoxView& box) {
    PostMessageW(box.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box.window, IDOK)));
    eventually([&] { return !IsWindow(box.window) || !IsWindowVisible(box.window); });
}

bool answerRecycleConfirmation(DWORD processId, bool yes, std::chrono::milliseconds limit) {
    HWND confirmation = nullptr;
    eventually(
        [&] {
            for (HWND window : topLevelWindows(processId, L"#32770"))
                if (hasChildWithId(window, IDYES)) confirmation = window;
            return confirmation != nullptr;
        },
        limit);
    if (!confirmation) return false;
    int answer = yes ? IDYES : IDNO;
    PostMessageW(confirmation, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(confirmation, answer)));
    eventually([&] { return !IsWindow(confirmation) || !IsWindowVisible(confirmation); });
    return true;
}

HWND waitForFolderDialog(DWORD processId, std::chrono::milliseconds limit) {
    HWND dialog = nullptr;
    eventually(
        [&] {
            for (HWND window : topLevelWindows(processId, L"#32770"))
                if (isFolderDialog(window)) dialog = window;
            return dialog != nullptr;
        },
        limit);
    return dialog;
}

void answerFolderDialog(HWND dialog, bool ok) {
    int answer = ok ? IDOK : IDCANCEL;
    settle();
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, answer)));
    eventually([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); });
}

std::wstring selectedFolderName(HWND dialog) {
    HWND tree = nullptr;
    for (HWND child : children(dialog))
        if (className(child) == L"SysTreeView32") tree = child;
    if (!tree) return {};
    auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    if (!item) return {};
    // The item's text lives in the dialog's process: the request and its buffer go there.
    DWORD processId = 0;
    GetWindowThreadProcessId(tree, &processId);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (!process) return {};
    constexpr int kChars = 520;
    SIZE_T size = sizeof(TVITEMW) + kChars * sizeof(wchar_t);
    auto* remote = static_cast<char*>(VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE));
    std::wstring name;
    if (remote) {
        TVITEMW request{};
        request.mask = TVIF_TEXT;
        request.hItem = item;
        request.pszText = reinterpret_cast<wchar_t*>(remote + sizeof(TVITEMW));
        request.cchTextMax = kChars;
        wchar_t text[kChars] = {};
        if (WriteProcessMemory(process, remote, &request, sizeof request, nullptr) &&
            SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(remote)) &&
            ReadProcessMemory(process, remote + sizeof(TVITEMW), text, sizeof text, nullptr)) {
            text[kChars - 1] = L'\0';
            name = text;
        }
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    }
    CloseHandle(process);
    return name;
}

// --- input

void moveMouseTo(POINT screen) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = MulDiv(screen.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = MulDiv(screen.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof input);
    settle(std::chrono::milliseconds(80));
}

void moveMouseOver(HWND control) {
    RECT rect;
    GetWindowRect(control, &rect);
    moveMouseTo(POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
}

void click(HWND control, DWORD downFlag, DWORD upFlag) {
    moveMouseOver(control);
    INPUT input[2]{};
    input[0].type = input[1].type = INPUT_MOUSE;
    input[0].mi.dwFlags = downFlag;
    input[1].mi.dwFlags = upFlag;
    if (downFlag == MOUSEEVENTF_XDOWN) input[0].mi.mouseData = input[1].mi.mouseData = XBUTTON1;
    SendInput(2, input, sizeof(INPUT));
    settle();
}

void pressKey(WORD virtualKey) {
    INPUT input[2]{};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = virtualKey;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
    settle();
}

void bringToFront(HWND window) {
    SetForegroundWindow(window);
    eventually([&] { return GetForegroundWindow() == window; }, std::chrono::seconds(5));
}

HWND focusOf(DWORD threadId) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(threadId, &info)) return nullptr;
    return info.hwndFocus;
}

void settle(std::chrono::milliseconds time) { Sleep(static_cast<DWORD>(time.count())); }

// --- Ghostscript installations

namespace {

constexpr const wchar_t* kGhostscriptProducts[] = {L"GPL Ghostscript", L"Artifex Ghostscript"};

std::wstring shellFolder(int id) {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, id, nullptr, SHGFP_TYPE_CURRENT, path)))
        throw std::runtime_error("no shell folder " + std::to_string(id));
    return path;
}

}  // namespace

GhostscriptInstalls::GhostscriptInstalls() { removeAll(); }

GhostscriptInstalls::~GhostscriptInstalls() { removeAll(); }

std::wstring GhostscriptInstalls::programFiles() { return shellFolder(CSIDL_PROGRAM_FILES); }

std::wstring GhostscriptInstalls::programFilesX86() { return shellFolder(CSIDL_PROGRAM_FILESX86); }

std::wstring GhostscriptInstalls::otherPlaces() { return L"C:\\Orvane test installs"; }

void GhostscriptInstalls::install(const std::wstring& folder, std::initializer_list<const wchar_t*> names) const {
    std::filesystem::create_directories(std::filesystem::path(folder));
    for (const wchar_t* name : names)
        if (!CopyFileW((toolsFolder() + L"\\gswin32c.exe").c_str(), (folder + L"\\" + name).c_str(), FALSE))
            throw std::runtime_error("cannot install the double as " + utf8(folder + L"\\" + name));
}

void GhostscriptInstalls::record(HKEY hive, REGSAM view, const wchar_t* product, const wchar_t* version,
                                 const std::wstring& binFolder) const {
    recordDll(hive, view, product, version, binFolder + L"\\gsdll64.dll");
}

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
std::wstring trashFolder() { return unixEnvironmentFolder(L"XDG_DATA_HOME") + L"\\Trash"; }
}  // namespace

bool inTrash(const std::wstring& fileName) {
    return exists(trashFolder() + L"\\files\\" + fileName) &&
           exists(trashFolder() + L"\\info\\" + fileName + L".trashinfo");
}

void emptyTrash() {
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(trashFolder()), ignored);
}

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
    GdiFlush();
    const auto* pixels = static_cast<const DWORD*>(bits);
    bool found = false;
    // Glyphs never fill a row; an underline does, across nearly the whole text.
    for (int row = height / 2; row < height && !found; ++row) {
        int matching = 0;
        for (int column = 0; column < width; ++column) {
            DWORD pixel = pixels[row * width + column];  // 0x00RRGGBB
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
