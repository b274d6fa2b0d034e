#pragma once
// The Ghostscript call: one list of words, rendered both as the argument vector a
// POSIX spawn passes and as the command line Windows passes (and the clipboard shows).

#include <string>

#include "platform/platform.h"
#include "run/eps_figure.h"

namespace orvane {

// Quotes a path for the style's command line: in double quotes on Windows (where a
// file name cannot hold one), in single quotes on POSIX so that a shell reads the
// text back as exactly the path.
std::string quotedPath(PathStyle style, const std::string& path);

// Reads inputPs, writes outputPdf, in Ghostscript's safe mode, with the Ghostscript
// the platform found: named by its bare name when the search path found it, else by
// its full path, quoted like any path of the line. An EPS figure with a usable box
// gets a page of the box's size; every other file, the line it has always had.
ProgramCall composeGhostscriptCall(PathStyle style, const GhostscriptProgram& ghostscript,
                                   const std::string& outputPdf, const std::string& inputPs,
                                   const EpsFigure& figure = {});

}  // namespace orvane
