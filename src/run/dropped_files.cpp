#include "run/dropped_files.h"

namespace orvane {

std::string asRecordArgument(const std::string& path) {
    return path.find('"') == std::string::npos ? path : '"' + path + '"';
}

std::vector<DroppedFile> droppedFiles(FileSystem& fileSystem, const std::string& given,
                                      const std::vector<std::string>& words) {
    // A relative path names a file in the current folder; taking it absolute now
    // means Ghostscript, the recycle bin and the output folder all see that file.
    const std::string whole = fileSystem.absolutePath(given);
    const std::vector<DroppedFile> single{{asRecordArgument(whole), given}};
    // One look at the disk for a single file: a drop of one file costs nothing more.
    if (fileSystem.pathKind(whole) == PathKind::File) return single;

    if (words.size() < 2) return single;
    // The joined text names no file: it was never one, however its parts look.
    std::vector<DroppedFile> files;
    for (const std::string& name : words)  // "" names nothing
        if (!name.empty()) files.push_back({asRecordArgument(fileSystem.absolutePath(name)), name});
    return files.empty() ? single : files;
}

}  // namespace orvane
