/*
 * Builds string keys that compare paths by what the file system says they are. placeKey uses the
 * file's own volume and index when something exists there; otherwise it falls back to nameKey.
 * nameKey pairs the parent folder's identity with the system's key for the last name, and uses the
 * whole path's key when that fails.
 */
#include "run/file_place.h"

namespace orvane {

namespace {

std::string identityKey(const FileIdentity& identity) {
    return std::to_string(identity.volume) + ':' + std::to_string(identity.index);
}

}  // namespace

std::string placeKey(FileSystem& files, const std::string& path) {
    if (const std::optional<FileFacts> facts = files.fileFacts(path)) return "file " + identityKey(facts->identity);
    return nameKey(files, path);
}

std::string nameKey(FileSystem& files, const std::string& path) {
    const char separator = separatorOf(files.pathStyle());
    const std::size_t cut = path.rfind(separator);
    // A path with no separator, or one ending in it (such as "a.pdf" or "C:\"), skips the folder
    // lookup and gets the whole-path key.
    if (cut != std::string::npos && cut + 1 < path.size()) {
        // A drive's root keeps its separator: "C:" alone is the drive's current folder.
        const std::size_t folderLength = cut == 0 || (cut == 2 && path[1] == ':') ? cut + 1 : cut;
        // For "C:\x.pdf" the cut is 2, so the folder is "C:\"; for "/x" the cut is 0, so the
        // folder is "/".
        if (const std::optional<FileFacts> folder = files.fileFacts(path.substr(0, folderLength)))
            return "in " + identityKey(folder->identity) + ' ' + files.pathKey(path.substr(cut + 1));
    }
    return "path " + files.pathKey(path);
}

}  // namespace orvane
