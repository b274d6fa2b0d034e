#pragma once
// The Ghostscript call that joins several files into one PDF in one run. Each file is
// a part of its own, run inside a save and restore, so that nothing one part sets (its
// page size, an operator it redefines, a dictionary it leaves open) reaches the next:
// an EPS figure gets a page the size of its box, with or without a showpage of its
// own; any other file the page size it would get alone. Before each part a bookmark
// to its first page, titled with its file name.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "run/eps_figure.h"
#include "run/ghostscript_command.h"

namespace orvane {

struct MergeInput {
    std::string path;    // as Ghostscript reads it
    EpsFigure figure{};  // a figure with a usable box gets a page of the box's size
};

// The bookmark title of a file: its name without ".ps" or ".eps" (in any case), as a
// UTF-16 string in hex digits with its byte order mark ("<FEFF...>"). No name can
// change what Ghostscript runs, and every script comes out right. Bytes that are no
// UTF-8 become U+FFFD.
std::string bookmarkTitle(PathStyle style, const std::string& path);

// Reads the inputs in their order, writes outputPdf, in the kind of PDF `kind` names,
// in Ghostscript's safe mode.
ProgramCall composeMergeCall(PathStyle style, const GhostscriptProgram& ghostscript, const std::string& outputPdf,
                             const std::vector<MergeInput>& inputs, const PdfKindFiles& kind = {});

// Windows starts no program with a command line of more than 32,767 UTF-16 units, its
// terminating zero included.
inline constexpr std::size_t kWindowsCommandLineLimit = 32767;
bool fitsWindowsCommandLine(const std::string& commandLine);

}  // namespace orvane
