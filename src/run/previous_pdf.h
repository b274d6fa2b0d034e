#pragma once
// The PDF that was there before a conversion, kept until the new one is complete.
//
// Ghostscript opens its output file before it reads the first line of PostScript, so
// a failed run would leave half a PDF where a good one was. Before Ghostscript starts,
// an existing PDF is renamed to a hidden name in the same folder; after a successful
// run that copy is deleted, after a failed one it is renamed back over whatever
// Ghostscript left. The previous PDF is never deleted before the new one is complete:
// a run killed in between leaves it under the hidden name, which the README names.

#include <string>

#include "platform/platform.h"

namespace orvane {

class PreviousPdf {
public:
    PreviousPdf(Platform& platform, std::string pdf);

    // Moves an existing PDF aside; false when it is there and cannot be moved (the
    // conversion must then not start). Nothing to keep is no failure.
    bool keep();
    // The conversion succeeded: the kept copy goes.
    void discard();
    // The conversion failed: the path holds again what it held before, the kept PDF
    // or no file at all.
    void restore();

    // The hidden name beside the PDF: "." + the PDF's file name + ".orvane-kept",
    // with "-2", "-3"... after it when an earlier, interrupted run left one behind.
    static std::string keptName(const std::string& pdf, char separator, int attempt);

private:
    Platform& platform_;
    std::string pdf_;
    std::string kept_;  // "" when nothing was kept
};

}  // namespace orvane
