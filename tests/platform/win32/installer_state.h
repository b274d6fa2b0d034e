#pragma once
// What the installer tests look at, read as Windows shows it to the user: the user's
// shell folders, shortcuts, registry values under HKCU, and a picture of the user's
// profile (files and registry) to compare before and after.
#include <windows.h>

#include <chrono>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace installer {

// The user's shell folder (a CSIDL_ number).
std::wstring userFolder(int id);
// The folder the installer puts the program in, and a file there.
std::wstring programFolder();
std::wstring installed(const std::wstring& name);
// The text in double quotes when it holds a blank, as Wine's own launcher passes it.
std::wstring quotedIfBlank(const std::wstring& text);
// Starts the command line and waits for its end (bounded); its exit status.
std::optional<DWORD> runAndWait(std::wstring commandLine,
                                std::chrono::milliseconds limit = std::chrono::seconds(180));
// Runs the uninstall line the Apps entry keeps for a silent uninstall (in place, with
// _?=, so that it returns only when the uninstall is over); its exit status.
std::optional<DWORD> uninstallQuietly();
std::vector<std::string> lines(const std::string& text);
// The names in a folder (files and folders, not "." and "..").
std::set<std::wstring> filesIn(const std::wstring& folder);

// A shortcut a whole install makes: in which of the user's shell folders (a CSIDL_
// number), under which name (without ".lnk"), and the arguments it gives orvane.exe.
struct InstalledShortcut {
    const char* label;
    int folder;
    const wchar_t* name;
    const wchar_t* arguments;
};
// Every one of them: the Start menu, the two "Send to" entries (one file a PDF each,
// and all the files one PDF), the desktop.
std::span<const InstalledShortcut> installedShortcuts();
std::wstring linkPath(const InstalledShortcut& shortcut);

struct ShortcutTarget {
    std::wstring path;
    std::wstring arguments;
    std::wstring icon;
};
std::optional<ShortcutTarget> readShortcut(const std::wstring& link);

// A value under HKEY_CURRENT_USER ("" names the key's default value).
std::optional<std::wstring> userString(const std::wstring& key, const std::wstring& name);
std::optional<DWORD> userValueType(const std::wstring& key, const std::wstring& name);

// The Ghostscript double on the search path of what this process starts from now on,
// logging its command lines into the given file; undone at the end of the scope.
class GhostscriptDouble {
public:
    explicit GhostscriptDouble(const std::wstring& log);
    ~GhostscriptDouble();
    GhostscriptDouble(const GhostscriptDouble&) = delete;
    GhostscriptDouble& operator=(const GhostscriptDouble&) = delete;

private:
    std::wstring path_;
};

// The installer's or the uninstaller's window, driven as a user does with the keyboard
// and the "次へ" button, from outside its process.
class Wizard {
public:
    // The window of that caption, once it shows (null when none came).
    static HWND waitFor(const std::wstring& caption);
    // Flips the check box of the n-th entry (from 0) of the page's component list.
    static bool toggleComponent(HWND wizard, int index);
    // Presses the button that goes on (once it can be pressed) and waits for the next page.
    static bool next(HWND wizard);
    // The same, page after page, until the window closes.
    static bool nextUntilClosed(HWND wizard);
};

// Every file and folder in the user's profile but the temporary folder (where an
// uninstaller leaves its own copy for the next restart to delete, as on Windows), and
// every key and value under HKEY_CURRENT_USER\Software but Wine's own.
struct ProfileState {
    std::set<std::wstring> files;     // full paths
    std::set<std::wstring> registry;  // "key", and "key | value name | type | data"

    static ProfileState now();
    std::vector<std::string> filesAddedSince(const ProfileState& before) const;
    std::vector<std::string> filesRemovedSince(const ProfileState& before) const;
    std::vector<std::string> registryAddedSince(const ProfileState& before) const;
    std::vector<std::string> registryRemovedSince(const ProfileState& before) const;
};

}  // namespace installer
