#pragma once
// The folders of the user's own that the Linux platform keeps files in, as the XDG
// base directory rules name them.

#include <string>

namespace orvane {

// $HOME, or, without it (a service, a stripped environment), the account's home
// folder from the user database.
std::string homeFolder();
// $XDG_CONFIG_HOME, or ~/.config when it is unset or not absolute (the XDG base
// directory rules say a relative value is to be ignored).
std::string userConfigFolder();
// $XDG_CACHE_HOME, or ~/.cache when it is unset or not absolute.
std::string userCacheFolder();
// Makes the folders of a path up to its last '/', private to the user as the XDG
// rules ask of the folders they name. A folder that cannot be made shows up when it
// is used.
void makeFolders(const std::string& path);

}  // namespace orvane
