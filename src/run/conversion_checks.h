#pragma once
// What can be known before Ghostscript starts, checked for every file of the drop
// before the first Ghostscript runs. A file that cannot be converted is said in plain
// words, with the path concerned, and nothing on the disk changes for it.

#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "run/conversion.h"
#include "run/failure_routes.h"

namespace orvane {

// What a check decided for one file.
enum class Verdict {
    Convert,
    Skip,      // the user was told why; the other files go on
    RunEnded,  // telling failed, and the run with it
};

class ConversionChecks {
public:
    ConversionChecks(FileSystem& files, Diagnostics& diagnostics, FailureRoutes& routes, Drop& drop);

    // The file is there to be converted; for a merge, every file it joins, each one
    // refused told in one box, and none converted when one is refused.
    Verdict inputReady(const Conversion& conversion);
    // The folder chosen for all the files (the Select and the fixed mode).
    Verdict outputFolderReady(const std::string& folder);
    // Checks every file and marks those refused. `ownFolders`: each file's PDF goes
    // beside it, so each folder is checked with its file; otherwise the one folder
    // chosen for all was checked already.
    Next checkEach(bool ownFolders);

    // Tells why the file is not converted: the text, the path it is about (bytes that
    // are no UTF-8 shown as U+FFFD) and, with several files, the file when that is
    // another path. `concerning` is null for the folder chosen for all. While a drop
    // of several files is checked, the refusal waits, as a line, for the others.
    Verdict refuse(const char* text, const std::string& path, const Conversion* concerning);

private:
    // What the other files of the drop are, for the check of one of them.
    struct DropPlaces {
        const std::vector<std::string>& inputs;  // the place of every dropped file
        const std::vector<std::string>& own;     // the places of the files the one checked reads
        std::vector<std::string>& pdfsMade;      // where the files that convert put their PDFs
    };
    Verdict check(const Conversion& conversion, bool ownFolder, DropPlaces places);
    Verdict fileReady(const std::string& given, const std::string& input, const Conversion& concerning);
    Verdict mergedFilesReady(const Conversion& merge);
    // What can be known of one of the files a merge joins, beyond what any file needs.
    Verdict mergedFileReady(const MergedFile& file, const Conversion& merge);
    bool isPdf(const std::string& path);
    // The message refusing a name Windows cannot take as written; nullptr when it can,
    // and always on other systems, where such names are ordinary.
    const char* windowsNameFault(const std::string& path) const;
    // Tells the refusals gathered while checking a drop of several files, in one box.
    Next tellRefusals();
    Verdict outputFolderReady(const std::string& folder, const Conversion* concerning);
    Verdict pdfReady(const Conversion& conversion);

    FileSystem& files_;
    Diagnostics& diagnostics_;
    FailureRoutes& routes_;
    Drop& drop_;
    // While a drop of several files is checked: the refusals, a line each, told
    // together once all are checked.
    std::optional<std::vector<std::string>> refusals_;
    const Conversion* inputFoundReady_ = nullptr;  // the latest file inputReady let through
};

}  // namespace orvane
