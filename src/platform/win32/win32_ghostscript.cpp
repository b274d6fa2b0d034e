#include "platform/win32/win32_ghostscript.h"

// clang-format off: windows.h must come before the shell headers
#include <windows.h>
#include <shlobj.h>
// clang-format on

#include <algorithm>
#include <optional>

#include "platform/win32/win32_handle.h"
#include "platform/win32/win32_text.h"

namespace orvane::win32 {

namespace {

// Looked up by bare name on the search path, in this order: the program name
// the program has always called first, so that its command line stays the same.
constexpr const wchar_t* kSearchNames[] = {L"gswin32c.exe", L"gswin64c.exe"};
// Inside an installation's bin folder: the 64-bit program where both are.
constexpr const wchar_t* kInstalledNames[] = {L"gswin64c.exe", L"gswin32c.exe"};
// The keys Ghostscript's installers write, one subkey per installed version.
constexpr const wchar_t* kRegistryKeys[] = {L"SOFTWARE\\GPL Ghostscript", L"SOFTWARE\\Artifex Ghostscript"};

struct Installation {
    std::vector<unsigned> version;
    std::wstring binFolder;
};

bool isFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring joined(const std::wstring& folder, std::wstring_view name) {
    if (folder.empty() || folder.back() == L'\\' || folder.back() == L'/') return folder + std::wstring(name);
    return folder + L'\\' + std::wstring(name);
}

std::wstring folderOf(const std::wstring& path) {
    const size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
}

// "C:\x" or "\\server\share": a folder that does not depend on the current one.
bool isAbsolute(std::wstring_view folder) {
    const bool drive = folder.size() >= 3 && folder[1] == L':' && (folder[2] == L'\\' || folder[2] == L'/');
    return drive || folder.starts_with(L"\\\\");
}

// A folder read from the registry or asked of the shell: absolute, with no "%" (a
// variable nobody defined) and no quote (no part of a name) left in it. Anything else
// would be looked up from the current folder, where a dropped file may lie beside
// anything, so it is passed over as a relative PATH entry is.
bool isSettledFolder(std::wstring_view folder) {
    return isAbsolute(folder) && folder.find_first_of(L"%\"") == std::wstring_view::npos;
}

// Calls a routine that fills a buffer and answers the length, growing the buffer as asked.
template <class Fill>
std::wstring filled(Fill fill) {
    std::wstring text(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = fill(text.data(), static_cast<DWORD>(text.size()));
        if (size == 0) return {};
        if (size < text.size()) {
            text.resize(size);
            return text;
        }
        text.resize(size + 1);
    }
}

std::wstring ownFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (size == 0) return {};
        if (size < path.size()) return folderOf(path.substr(0, size));
        path.resize(path.size() * 2);
    }
}

std::optional<std::wstring> onSearchPath(const std::vector<std::wstring>& folders, std::wstring_view name) {
    for (const std::wstring& folder : folders)
        if (std::wstring path = joined(folder, name); isFile(path)) return path;
    return std::nullopt;
}

// GS_DLL of a version's subkey: the DLL in the installation's bin folder.
std::wstring dllOf(HKEY products, const wchar_t* version) {
    DWORD bytes = 0;
    if (RegGetValueW(products, version, L"GS_DLL", RRF_RT_REG_SZ, nullptr, nullptr, &bytes) != ERROR_SUCCESS)
        return {};
    std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
    if (RegGetValueW(products, version, L"GS_DLL", RRF_RT_REG_SZ, nullptr, value.data(), &bytes) != ERROR_SUCCESS)
        return {};
    value.resize(wcsnlen(value.c_str(), value.size()));
    return value;
}

void addRegistered(HKEY hive, REGSAM view, const wchar_t* productKey, std::vector<Installation>& found) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(hive, productKey, 0, KEY_READ | view, &opened) != ERROR_SUCCESS) return;
    const UniqueRegKey products(opened);
    wchar_t version[256];
    for (DWORD index = 0;; ++index) {
        DWORD length = static_cast<DWORD>(std::size(version));
        if (RegEnumKeyExW(products.get(), index, version, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        const std::wstring bin = folderOf(dllOf(products.get(), version));
        if (isSettledFolder(bin)) found.push_back({versionNumbers(version), bin});
    }
}

// Both hives, both views of the registry: a 32-bit installer writes under WOW6432Node.
std::vector<Installation> registeredInstallations() {
    std::vector<Installation> found;
    for (HKEY hive : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
        for (REGSAM view : {REGSAM{KEY_WOW64_64KEY}, REGSAM{KEY_WOW64_32KEY}})
            for (const wchar_t* productKey : kRegistryKeys) addRegistered(hive, view, productKey, found);
    return found;
}

std::wstring shellFolder(int id) {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, id, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
    return path;
}

// gs\gs<version>\bin under the 64-bit and the 32-bit program files folders.
std::vector<Installation> installationsInProgramFiles() {
    std::vector<Installation> found;
    std::vector<std::wstring> roots;
    for (int id : {CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILESX86}) {
        std::wstring root = shellFolder(id);
        if (isSettledFolder(root) && std::find(roots.begin(), roots.end(), root) == roots.end())
            roots.push_back(root);
    }
    for (const std::wstring& root : roots) {
        const std::wstring gs = joined(root, L"gs");
        WIN32_FIND_DATAW entry;
        const UniqueFind search(FindFirstFileW(joined(gs, L"gs*").c_str(), &entry));
        if (!search) continue;
        do {
            const std::wstring_view name = entry.cFileName;
            const bool numbered = name.size() > 2 && name[2] >= L'0' && name[2] <= L'9';
            if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && numbered)
                found.push_back({versionNumbers(name.substr(2)), joined(joined(gs, name), L"bin")});
        } while (FindNextFileW(search.get(), &entry));
    }
    return found;
}

// The highest version whose console program is there; an entry whose files are gone
// is passed over.
std::optional<std::wstring> newestProgram(std::vector<Installation> installations) {
    std::stable_sort(installations.begin(), installations.end(),
                     [](const Installation& a, const Installation& b) { return isNewer(a.version, b.version); });
    for (const Installation& installation : installations)
        for (const wchar_t* name : kInstalledNames)
            if (std::wstring path = joined(installation.binFolder, name); isFile(path)) return path;
    return std::nullopt;
}

}  // namespace

std::vector<unsigned> versionNumbers(std::wstring_view text) {
    std::vector<unsigned> numbers;
    unsigned number = 0;
    for (wchar_t c : text) {
        if (c == L'.') {
            numbers.push_back(number);
            number = 0;
        } else if (c >= L'0' && c <= L'9') {
            number = number * 10 + static_cast<unsigned>(c - L'0');
        } else {
            break;  // "10.04.0 beta": the numbers end here
        }
    }
    numbers.push_back(number);
    return numbers;
}

bool isNewer(const std::vector<unsigned>& a, const std::vector<unsigned>& b) {
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const unsigned left = i < a.size() ? a[i] : 0;
        const unsigned right = i < b.size() ? b[i] : 0;
        if (left != right) return left > right;
    }
    return false;
}

std::vector<std::wstring> foldersReachedByName() {
    std::vector<std::wstring> folders;
    auto add = [&](const std::wstring& folder) {
        if (isAbsolute(folder)) folders.push_back(folder);
    };
    add(filled([](wchar_t* buffer, DWORD size) { return GetSystemDirectoryW(buffer, size); }));
    add(filled([](wchar_t* buffer, DWORD size) { return GetWindowsDirectoryW(buffer, size); }));
    const std::wstring path =
        filled([](wchar_t* buffer, DWORD size) { return GetEnvironmentVariableW(L"PATH", buffer, size); });
    // Entries end at ";"; one in double quotes may hold a ";" ("C:\a;b").
    std::wstring entry;
    bool quoted = false;
    for (wchar_t c : path + L';') {
        if (c == L'"') {
            quoted = !quoted;
        } else if (c == L';' && !quoted) {
            add(entry);
            entry.clear();
        } else {
            entry += c;
        }
    }
    return folders;
}

std::vector<std::wstring> searchFolders() {
    std::vector<std::wstring> folders;
    if (const std::wstring own = ownFolder(); isAbsolute(own)) folders.push_back(own);
    for (std::wstring& folder : foldersReachedByName()) folders.push_back(std::move(folder));
    return folders;
}

Outcome<GhostscriptProgram> locateGhostscript() {
    const std::vector<std::wstring> folders = searchFolders();
    const std::vector<std::wstring> reached = foldersReachedByName();
    for (const wchar_t* name : kSearchNames) {
        const auto path = onSearchPath(folders, name);
        if (!path) continue;
        // A pasted command line finds the same program by its bare name only when a
        // prompt's search comes to this very file first; beside orvane.exe alone, it
        // does not.
        const auto byName = onSearchPath(reached, name);
        const bool sameByName =
            byName && CompareStringOrdinal(byName->c_str(), -1, path->c_str(), -1, TRUE) == CSTR_EQUAL;
        return GhostscriptProgram{toUtf8(*path), sameByName ? toUtf8(name) : ""};
    }
    if (auto path = newestProgram(registeredInstallations())) return GhostscriptProgram{toUtf8(*path), ""};
    if (auto path = newestProgram(installationsInProgramFiles())) return GhostscriptProgram{toUtf8(*path), ""};
    return Failure{"win32: no gswin32c.exe or gswin64c.exe on the search path, in the registry or in Program Files",
                   FailureKind::GhostscriptNotFound};
}

}  // namespace orvane::win32
