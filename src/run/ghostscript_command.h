#pragma once
// The Ghostscript call: one list of words, rendered both as the argument vector a
// POSIX spawn passes and as the command line Windows passes (and the clipboard shows).

#include <string>

#include "platform/platform.h"

namespace orvane {

// Ghostscript's console program as the platform finds it on its search path.
std::string ghostscriptProgram(PathStyle style);

// Quotes a path for the style's command line: in double quotes on Windows (where a
// file name cannot hold one), in single quotes on POSIX so that a shell reads the
// text back as exactly the path.
std::string quotedPath(PathStyle style, const std::string& path);

// Reads inputPs, writes outputPdf, in Ghostscript's safe mode.
ProgramCall composeGhostscriptCall(PathStyle style, const std::string& outputPdf, const std::string& inputPs);

}  // namespace orvane
