#include "run/dropped_files.h"

namespace orvane {

std::string asRecordArgument(const std::string& path) {
    return path.find('"') == std::string::npos ? path : '"' + path + '"';
}

std::vector<std::string> droppedFiles(FileSystem& fileSystem, const std::string& whole,
                                      const std::vector<std::string>& words) {
    const std::vector<std::string> single{asRecordArgument(whole)};
    // One look at the disk for a single file: a drop of one file costs nothing more.
    if (fileSystem.pathKind(whole) == PathKind::File) return single;

    if (words.size() < 2) return single;
    // The joined text names no file: it was never one, however its parts look.
    std::vector<std::string> files;
    for (const std::string& name : words)
        if (!name.empty()) files.push_back(asRecordArgument(fileSystem.absolutePath(name)));  // "" names nothing
    return files.empty() ? single : files;
}

}  // namespace orvane
