// The Windows platform's folder dialog: the shell's own (SHBrowseForFolderW), opened
// on the start folder, answering the chosen folder's path.
// clang-format off: windows.h must come before the shell headers
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
// clang-format on

#include <optional>
#include <vector>

#include "platform/system_text.h"
#include "platform/win32/win32_handle.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_text.h"

namespace orvane::win32 {

namespace {

// The start folder as the dialog's callback selects it; nothing for a text no file
// system can name, which leaves the dialog where it opens by itself.
struct BrowseStart {
    std::optional<std::wstring> folder;
};

// The shell calls this with the dialog's messages; once the dialog is up, it selects
// the start folder (wParam TRUE: lParam is a path, not an item list).
int CALLBACK selectStartFolder(HWND dialog, UINT message, LPARAM, LPARAM data) {
    const auto* start = reinterpret_cast<const BrowseStart*>(data);
    if (message != BFFM_INITIALIZED || !start->folder) return 0;
    const LPARAM folder = reinterpret_cast<LPARAM>(start->folder->c_str());
    SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, folder);
    // Wine's dialog may not list a folder made just before it opened when it reports
    // itself initialised, and then selects nothing. The same request once more, taken
    // up when the dialog runs its own loop, finds it; selecting twice does no harm.
    // The text lives until the dialog has closed, after which nothing reads it.
    PostMessageW(dialog, BFFM_SETSELECTIONW, TRUE, folder);
    return 0;
}

// The item's file-system path, or nothing when it has none (such as "This PC").
std::optional<std::string> pathOf(const UniqueItemList& items) {
    // Room for long paths: the Ex form takes the buffer's size instead of assuming MAX_PATH.
    std::vector<wchar_t> buffer(32768);
    if (!SHGetPathFromIDListEx(items.get(), buffer.data(), static_cast<DWORD>(buffer.size()), GPFIDL_DEFAULT))
        return std::nullopt;
    return toUtf8(buffer.data());
}

}  // namespace

Outcome<std::optional<std::string>> Win32Platform::chooseFolder(WindowHandle owner, const std::string& title,
                                                                const std::string& startFolder) {
    auto wideTitle = toWide(title);
    if (!wideTitle) return wideTitle.failure();
    ensureCom();
    BrowseStart start;
    if (!holdsNul(startFolder)) start.folder = toWideLossy(startFolder);

    wchar_t displayName[MAX_PATH] = {};
    BROWSEINFOW browse{};
    browse.hwndOwner = reinterpret_cast<HWND>(owner);
    browse.pidlRoot = nullptr;  // browsing starts at the desktop
    browse.pszDisplayName = displayName;
    browse.lpszTitle = wideTitle->c_str();
    browse.ulFlags = BIF_RETURNONLYFSDIRS;
    browse.lpfn = selectStartFolder;
    browse.lParam = reinterpret_cast<LPARAM>(&start);
    // The shell hands the chosen folder over as an item list its receiver frees,
    // whether or not it has a path.
    const UniqueItemList chosen(SHBrowseForFolderW(&browse));
    if (!chosen) return std::optional<std::string>();  // cancelled
    return pathOf(chosen);
}

}  // namespace orvane::win32
