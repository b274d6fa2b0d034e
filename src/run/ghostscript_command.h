#pragma once
// The Ghostscript call: one list of words, rendered both as the argument vector a
// POSIX spawn passes and as the command line Windows passes; and the line the
// clipboard shows, that command line with Ghostscript named by its full path.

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

// The line the clipboard gets for a user to paste at a prompt: the command line that
// ran, with Ghostscript named by the quoted full path of the program that ran wherever
// the platform found one. A Windows prompt looks in its current folder before the
// search path, so the bare name pasted in the dropped file's folder would start a
// gswin32c.exe lying there. Where the process start looked the program up itself (no
// path: Linux's gs, and no POSIX shell searches the current folder) the line is the
// one that ran.
std::string lineToPaste(PathStyle style, const GhostscriptProgram& ghostscript, const std::string& commandLine);

}  // namespace orvane
