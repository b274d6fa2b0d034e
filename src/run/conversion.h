#pragma once
// The files of one drop and what became of each: the paths a conversion works with
// and, once Ghostscript ran on it, how that went. Whether a file was started and
// whether it was converted are questions asked of that outcome.

#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace orvane {

// How Ghostscript's run on one file went.
struct GhostscriptOutcome {
    // The command line it ran as the clipboard receives it: Ghostscript named by its
    // full path (lineToPaste).
    std::string lineToPaste;
    ProgramExit exit;
    bool pdfComplete = false;  // after a successful exit: the PDF has its end
};

// A file a merge joins with others into one PDF.
struct MergedFile {
    std::string given;  // as the user named it
    std::string input;  // the PostScript file, as Ghostscript reads it
};

// One conversion of the run: a file into its PDF, or several files merged into one.
struct Conversion {
    std::string argument;   // as handed to the file name record
    // As the user named it, before the system took it absolute: Windows' path
    // functions drop a name's closing dots and blanks, which only this text still has.
    std::string given;
    std::string input;      // the PostScript file, as Ghostscript reads it
    std::string name;       // its base name
    std::string outFolder;  // ending in a separator
    // A merge: the files joined, in their order; the fields above are then the first
    // file's, but for the name, which is the joined PDF's. Empty for one file alone.
    std::vector<MergedFile> merged{};
    bool refused = false;   // a check before Ghostscript turned it down
    // Settled without Ghostscript: the PDF there could not be kept aside, or
    // Ghostscript could not be started for it.
    bool pdfNotKept = false;
    std::optional<Failure> startFailure{};
    // Set once Ghostscript ran on the file and ended, however it ended.
    std::optional<GhostscriptOutcome> ghostscript{};

    std::string pdf() const { return outFolder + name + ".pdf"; }
    bool isMerge() const { return !merged.empty(); }
    bool started() const { return ghostscript.has_value(); }
    // Ghostscript reported success, and the PDF it wrote is whole.
    bool converted() const { return ghostscript && ghostscript->exit.succeeded() && ghostscript->pdfComplete; }
    bool failed() const { return started() && !converted(); }
};

// The files of one drop, in the order given, each named once.
struct Drop {
    std::vector<Conversion> files;

    // The file a message about `conversion` names on a line of its own: with one file
    // alone none, so that its messages read as they always did.
    std::string named(const Conversion& conversion) const;
    bool anyStarted() const;
    bool anyConverted() const;
    bool anyFailed() const;
    bool allConverted() const;  // false for a drop of no file
    // The signal to this program that had a conversion stopped; 0 when none did.
    int stopSignal() const;
};

}  // namespace orvane
