#include "run/dropped_files.h"

namespace orvane {

std::string asRecordArgument(const std::string& path) {
    return path.find('"') == std::string::npos ? path : '"' + path + '"';
}

std::vector<std::string> droppedFiles(Platform& platform, const std::string& whole, bool wholeHasName) {
    const std::vector<std::string> single{asRecordArgument(whole)};
    // One look at the disk for a single file: a drop of one file costs nothing more.
    if (platform.pathKind(whole) == PathKind::File) return single;

    const std::vector<std::string> names = platform.argumentList();
    if (names.size() < 2) return single;
    std::vector<std::string> files;
    bool allThere = true;
    for (const std::string& name : names) {
        if (name.empty()) {  // an empty argument ("") names nothing
            allThere = false;
            continue;
        }
        const std::string path = platform.absolutePath(name);
        allThere = allThere && platform.pathKind(path) == PathKind::File;
        files.push_back(asRecordArgument(path));
    }
    if (allThere) return files;
    // A whole text without a name can never be the one file: its separate names are
    // all it can mean, and the run tells what is wrong with each.
    return wholeHasName || files.empty() ? single : files;
}

}  // namespace orvane
