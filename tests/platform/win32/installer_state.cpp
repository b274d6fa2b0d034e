/*
 * Supplies what the installer tests read and drive from outside the installer's process: the
 * user's shell folders, `.lnk` targets, HKCU values, and child processes run under a time limit.
 * `GhostscriptDouble` changes this process's environment for its scope, so that later children
 * find the tools folder first on PATH. The `Wizard` functions find a window by how its caption
 * begins, take its visible page dialog, and post keys and clicks, polling through
 * `driver::eventually` until the page changes. `ProfileState` takes sorted snapshots of profile
 * files and HKCU\Software entries, and the set differences between two snapshots give what
 * appeared or vanished.
 */
#include "installer_state.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <commctrl.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <stdexcept>

#include "driver.h"

namespace installer {

namespace {

using driver::utf8;

// `std::set_difference` needs both ranges sorted the same way, which `std::set` gives, and the
// result keeps that order; for example, {a,b,c} without {b} gives {a,c}.
std::vector<std::string> difference(const std::set<std::wstring>& of, const std::set<std::wstring>& without) {
    std::vector<std::wstring> found;
    std::set_difference(of.begin(), of.end(), without.begin(), without.end(), std::back_inserter(found));
    std::vector<std::string> result;
    for (const auto& item : found) result.push_back(utf8(item));
    return result;
}

// Two lowercase digits per byte, high half first: byte 0x3A gives "3a", and empty data gives an
// empty string.
std::wstring hex(const BYTE* data, DWORD size) {
    static const wchar_t digits[] = L"0123456789abcdef";
    std::wstring text;
    for (DWORD i = 0; i < size; ++i) {
        text += digits[data[i] >> 4];
        text += digits[data[i] & 15];
    }
    return text;
}

// Each value becomes one string "path | name | type | hex data", so a change in any part makes the
// two snapshots differ. The first call passes no buffer and only learns the data size. Enumeration
// ends at the first failing index, which includes running out of values.
void addValues(HKEY key, const std::wstring& path, std::set<std::wstring>& into) {
    for (DWORD index = 0;; ++index) {
        wchar_t name[16384];
        DWORD nameSize = std::size(name), type = 0, dataSize = 0;
        if (RegEnumValueW(key, index, name, &nameSize, nullptr, &type, nullptr, &dataSize) != ERROR_SUCCESS) break;
        std::vector<BYTE> data(dataSize + 2);
        // The first call replaced `nameSize` with the name's length, so it must be set back to the
        // buffer size, or the second call may report the buffer as too small.
        nameSize = std::size(name);
        // On return `got` holds the bytes actually written, so `hex` covers only those and not the
        // two spare bytes.
        DWORD got = dataSize;
        if (RegEnumValueW(key, index, name, &nameSize, nullptr, &type, data.data(), &got) != ERROR_SUCCESS) break;
        into.insert(path + L" | " + name + L" | " + std::to_wstring(type) + L" | " + hex(data.data(), got));
    }
}

void addKey(HKEY parent, const std::wstring& name, const std::wstring& path, std::set<std::wstring>& into) {
    // Wine's own settings, which Wine itself changes as programs run.
    if (path == L"HKCU\\Software\\Wine") return;
    HKEY key = nullptr;
    // A key that cannot be opened is left out together with everything below it.
    if (RegOpenKeyExW(parent, name.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    into.insert(path);
    addValues(key, path, into);
    std::vector<std::wstring> children;
    for (DWORD index = 0;; ++index) {
        // 256 characters hold the longest key name the registry allows; `size` comes back as the
        // name's length without its terminator.
        wchar_t child[256];
        DWORD size = std::size(child);
        if (RegEnumKeyExW(key, index, child, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        children.emplace_back(child, size);
    }
    // Names are gathered before any recursion starts. Each child is then opened relative to this
    // key and recorded under its full path, so the recursion goes as deep as the registry does.
    for (const auto& child : children) addKey(key, child, path + L"\\" + child, into);
    RegCloseKey(key);
}

std::wstring withoutTrailingSlash(std::wstring path) {
    while (!path.empty() && path.back() == L'\\') path.pop_back();
    return path;
}

}  // namespace

std::span<const InstalledShortcut> installedShortcuts() {
    // The function-local static array lives for the whole program, so the returned span stays
    // valid. Only the merge entry passes arguments.
    static const InstalledShortcut shortcuts[] = {
        {"start_menu", CSIDL_PROGRAMS, L"PDF作成Orvane", L""},
        {"send_to", CSIDL_SENDTO, L"PDF作成Orvane", L""},
        {"send_to_merge", CSIDL_SENDTO, L"PDF作成Orvane（1つのPDFにまとめる）", L"/merge"},
        {"desktop", CSIDL_DESKTOPDIRECTORY, L"PDF作成Orvane", L""},
    };
    return shortcuts;
}

std::wstring linkPath(const InstalledShortcut& shortcut) {
    // For example, the SendTo folder plus "\PDF作成Orvane.lnk".
    return userFolder(shortcut.folder) + L"\\" + shortcut.name + L".lnk";
}

std::wstring programFolder() { return userFolder(CSIDL_LOCAL_APPDATA) + L"\\Programs\\Orvane"; }

std::wstring installed(const std::wstring& name) { return programFolder() + L"\\" + name; }

std::optional<DWORD> uninstallQuietly() {
    // This yields the quoted uninstaller path, then "/S _?=" and the program folder, which is the
    // same shape the registry test expects for QuietUninstallString.
    return runAndWait(quotedIfBlank(installed(L"uninstall.exe")) + L" /S _?=" + programFolder());
}

std::wstring userFolder(int id) {
    // `SHGetFolderPathW` writes at most `MAX_PATH` characters. A failure throws with the CSIDL
    // number, so a test stops instead of building paths from an empty folder.
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, id, nullptr, SHGFP_TYPE_CURRENT, path)))
        throw std::runtime_error("no shell folder " + std::to_string(id));
    return path;
}

std::wstring quotedIfBlank(const std::wstring& text) {
    // Only a blank triggers quoting: "C:\a b\x.exe" becomes "\"C:\a b\x.exe\"", and a path without
    // blanks passes unchanged.
    return text.find(L' ') == std::wstring::npos ? text : L"\"" + text + L"\"";
}

std::optional<DWORD> runAndWait(std::wstring commandLine, std::chrono::milliseconds limit) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // `CreateProcessW` may write into the command-line buffer, so the string is taken by value and
    // handed over through `data()`. A null environment makes the child inherit this process's,
    // including changes made by `GhostscriptDouble`.
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        throw std::runtime_error("cannot start " + utf8(commandLine));
    CloseHandle(process.hThread);
    std::optional<DWORD> code;
    // When the limit runs out, or the wait fails, the process is killed with exit code 99 and
    // `code` stays empty. Callers therefore see "did not end" rather than a status.
    if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0) {
        DWORD status = 0;
        GetExitCodeProcess(process.hProcess, &status);
        code = status;
    } else {
        TerminateProcess(process.hProcess, 99);  // a hang fails the test instead of blocking the run
    }
    CloseHandle(process.hProcess);
    return code;
}

// Splits on '\n' only, and any '\r' stays in the lines. "a\nb\n" gives {"a","b"} with no empty
// last line, "a\n\nb" keeps the empty middle line, and "" gives none.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    for (size_t start = 0; start < text.size();) {
        // `find` returns npos after the last newline, and `min` clamps it to the text's end.
        size_t end = std::min(text.find('\n', start), text.size());
        result.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

std::set<std::wstring> filesIn(const std::wstring& folder) {
    std::set<std::wstring> names;
    std::error_code failed;
    // With the `error_code` overload, a missing folder yields an empty set instead of throwing.
    // Only bare names are collected, not full paths.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(folder), failed))
        names.insert(entry.path().filename().wstring());
    return names;
}

std::optional<ShortcutTarget> readShortcut(const std::wstring& link) {
    // COM is set up and torn down around each call. The result is set only when loading the link
    // and all three reads succeed; the icon index is read but dropped.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::optional<ShortcutTarget> result;
    IShellLinkW* shellLink = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&shellLink)))) {
        IPersistFile* file = nullptr;
        if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            wchar_t path[MAX_PATH] = {}, arguments[MAX_PATH] = {}, icon[MAX_PATH] = {};
            int iconIndex = 0;
            if (SUCCEEDED(file->Load(link.c_str(), STGM_READ)) &&
                SUCCEEDED(shellLink->GetPath(path, MAX_PATH, nullptr, SLGP_RAWPATH)) &&
                SUCCEEDED(shellLink->GetArguments(arguments, MAX_PATH)) &&
                SUCCEEDED(shellLink->GetIconLocation(icon, MAX_PATH, &iconIndex)))
                result = ShortcutTarget{path, arguments, icon};
            file->Release();
        }
        shellLink->Release();
    }
    CoUninitialize();
    return result;
}

std::optional<std::wstring> userString(const std::wstring& key, const std::wstring& name) {
    DWORD size = 0;
    // The first call reports the size in bytes, terminator included. `RRF_RT_REG_SZ` makes a value
    // of any other type fail, which gives nullopt.
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    // One spare character beyond the reported size: "abc" reports 8 bytes, so the buffer holds 5
    // characters. The resize then trims it at the first null.
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, value.data(), &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    value.resize(wcsnlen(value.c_str(), value.size()));
    return value;
}

std::optional<DWORD> userValueType(const std::wstring& key, const std::wstring& name) {
    DWORD type = 0;
    // With no data buffer, only the type is asked for, so a REG_NONE value, which holds no string,
    // can still be checked.
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), RRF_RT_ANY, &type, nullptr, nullptr) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return type;
}

GhostscriptDouble::GhostscriptDouble(const std::wstring& log) : path_(driver::environment(L"PATH")) {
    const std::wstring tools = driver::toolsFolder();
    // Prepending the tools folder means any process started after this finds the double before
    // anything else on PATH.
    SetEnvironmentVariableW(L"PATH", (tools + L";" + path_).c_str());
    SetEnvironmentVariableW(L"ORVANE_GS_HELPER", (tools + L"\\gswin32c_helper.sh").c_str());
    SetEnvironmentVariableW(L"ORVANE_GS_LOG", log.c_str());
}

GhostscriptDouble::~GhostscriptDouble() {
    SetEnvironmentVariableW(L"PATH", path_.c_str());
    // A null value deletes the variable rather than setting it empty.
    SetEnvironmentVariableW(L"ORVANE_GS_LOG", nullptr);
}

namespace {

// The page inside the wizard: a dialog of its own, made anew for each page.
HWND currentPage(HWND wizard) {
    for (HWND child = FindWindowExW(wizard, nullptr, L"#32770", nullptr); child;
         child = FindWindowExW(wizard, child, L"#32770", nullptr))
        if (IsWindowVisible(child)) return child;
    return nullptr;
}

// `EnumChildWindows` visits every descendant, not just direct children. The callback stops it at
// the first case-insensitive class match and returns null when none matches.
HWND findDescendant(HWND parent, const wchar_t* className) {
    struct Query {
        const wchar_t* className;
        HWND found;
    } query{className, nullptr};
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM data) -> BOOL {
            auto& q = *reinterpret_cast<Query*>(data);
            wchar_t name[64] = {};
            GetClassNameW(child, name, 64);
            if (_wcsicmp(name, q.className) != 0) return TRUE;
            q.found = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&query));
    return query.found;
}

void key(HWND window, WORD virtualKey) {
    PostMessageW(window, WM_KEYDOWN, virtualKey, 1);
    // The repeat count is 1, and the key-up message also sets the previous-state and transition
    // bits. Posting queues both messages in the target window's thread.
    PostMessageW(window, WM_KEYUP, virtualKey, 0xC0000001);
}

}  // namespace

// NSIS adds the page's name to the caption, so the window is found by how its caption
// begins.
HWND Wizard::waitFor(const std::wstring& caption) {
    struct Query {
        const std::wstring& caption;
        HWND found;
    } query{caption, nullptr};
    // The window counts as found only once a visible page is inside it, so the caller gets it with
    // its first page showing.
    driver::eventually(
        [&] {
            EnumWindows(
                [](HWND window, LPARAM data) -> BOOL {
                    auto& q = *reinterpret_cast<Query*>(data);
                    // `rfind(q.caption, 0)` matches only at position 0, which makes it a "begins
                    // with" test.
                    if (!IsWindowVisible(window) || driver::windowText(window).rfind(q.caption, 0) != 0) return TRUE;
                    q.found = window;
                    return FALSE;
                },
                reinterpret_cast<LPARAM>(&query));
            return query.found && currentPage(query.found);
        },
        std::chrono::seconds(60));
    return query.found;
}

// Tree items are handles the list gives back by value, and their check box is their
// state picture: all read from outside without sharing memory with the process.
bool Wizard::toggleComponent(HWND wizard, int index) {
    HWND list = nullptr;
    HTREEITEM item = nullptr;
    bool found = driver::eventually([&] {
        list = findDescendant(wizard, L"SysTreeView32");
        if (!list) return false;
        item = reinterpret_cast<HTREEITEM>(SendMessageW(list, TVM_GETNEXTITEM, TVGN_ROOT, 0));
        // Walks the root-level siblings only: index 1 means the root item and then one
        // `TVGN_NEXT`.
        for (int i = 0; item && i < index; ++i)
            item = reinterpret_cast<HTREEITEM>(SendMessageW(list, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)));
        return item != nullptr;
    });
    if (!found) return false;
    auto checkBox = [&] {
        return SendMessageW(list, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_STATEIMAGEMASK);
    };
    const LRESULT before = checkBox();
    // The space key toggles the check box of the selected item, so the item is selected first.
    // Success means the state picture differs from before.
    SendMessageW(list, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    key(list, VK_SPACE);
    return driver::eventually([&] { return checkBox() != before; });
}

bool Wizard::next(HWND wizard) {
    HWND button = GetDlgItem(wizard, IDOK);
    // Waits up to 60 seconds for the IDOK button to become enabled. A window that closed in the
    // meantime counts as success without a click.
    if (!driver::eventually([&] { return !IsWindow(wizard) || IsWindowEnabled(button); }, std::chrono::seconds(60)))
        return false;
    if (!IsWindow(wizard)) return true;
    // The page is recorded before the click so the wait below can tell when a different page has
    // replaced it.
    HWND shown = currentPage(wizard);
    PostMessageW(button, BM_CLICK, 0, 0);
    return driver::eventually([&] { return !IsWindow(wizard) || currentPage(wizard) != shown; },
                              std::chrono::seconds(60));
}

bool Wizard::nextUntilClosed(HWND wizard) {
    // At most 10 pages are clicked through. The result is true only if the window is gone after
    // that.
    for (int page = 0; page < 10 && IsWindow(wizard); ++page)
        if (!next(wizard)) return false;
    return !IsWindow(wizard);
}

ProfileState ProfileState::now() {
    ProfileState state;
    const std::filesystem::path profile(userFolder(CSIDL_PROFILE));
    wchar_t tempBuffer[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, tempBuffer);
    const std::wstring temp = withoutTrailingSlash(tempBuffer);
    // The profile folder itself is recorded too, so `filesAddedSince` can list the folders a kept
    // file lies in up to an existing one.
    state.files.insert(profile.wstring());
    std::error_code failed;
    auto options = std::filesystem::directory_options::skip_permission_denied;
    for (auto it = std::filesystem::recursive_directory_iterator(profile, options, failed);
         !failed && it != std::filesystem::recursive_directory_iterator(); it.increment(failed)) {
        std::wstring path = it->path().wstring();
        // Compared case-insensitively, as Windows paths are. The temporary folder is neither
        // recorded nor entered.
        if (_wcsicmp(path.c_str(), temp.c_str()) == 0) {
            it.disable_recursion_pending();
            continue;
        }
        state.files.insert(path);
    }
    addKey(HKEY_CURRENT_USER, L"Software", L"HKCU\\Software", state.registry);
    return state;
}

std::vector<std::string> ProfileState::filesAddedSince(const ProfileState& before) const {
    // Added means present now but not before; the "removed" functions swap the two operands.
    return difference(files, before.files);
}
std::vector<std::string> ProfileState::filesRemovedSince(const ProfileState& before) const {
    return difference(before.files, files);
}
std::vector<std::string> ProfileState::registryAddedSince(const ProfileState& before) const {
    return difference(registry, before.registry);
}
std::vector<std::string> ProfileState::registryRemovedSince(const ProfileState& before) const {
    return difference(before.registry, registry);
}

}  // namespace installer
