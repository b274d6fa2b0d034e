/*
 * Finds the user's home, config and cache folders from the environment, with the account database
 * as the last resort, and makes the folders of a path.
 */
#include "platform/linux/user_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace orvane {

namespace {

// $<variable> when it is an absolute path, else the home folder's <fallback>.
std::string xdgFolder(const char* variable, const char* fallback) {
    const char* named = std::getenv(variable);
    // A relative or empty value falls back to the home folder.
    if (named != nullptr && named[0] == '/') return named;
    const std::string home = homeFolder();
    // A home of "/" gets no second slash: "/" with ".cache" gives "/.cache".
    return (home.ends_with('/') ? home : home + '/') + fallback;
}

}  // namespace

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return home;
    const passwd* account = ::getpwuid(::getuid());
    return account != nullptr && account->pw_dir != nullptr ? account->pw_dir : "/";
}

std::string userConfigFolder() { return xdgFolder("XDG_CONFIG_HOME", ".config"); }

std::string userCacheFolder() { return xdgFolder("XDG_CACHE_HOME", ".cache"); }

void makeFolders(const std::string& path) {
    // Skips the leading '/', then makes each prefix up to a '/' in turn, ignoring errors: "/a/b/c"
    // makes "/a", then "/a/b".
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0700);
}

}  // namespace orvane
