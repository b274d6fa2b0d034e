#pragma once
// The Ghostscript call: one list of words, rendered both as the argument vector a
// POSIX spawn passes and as the command line Windows passes; and the line the
// clipboard shows, that command line with Ghostscript named by its full path.

#include <string>

#include "platform/platform.h"
#include "run/eps_figure.h"
#include "settings/pdf_kind.h"

namespace orvane {

// Quotes a path for the style's command line: in double quotes on Windows (where a
// file name cannot hold one), in single quotes on POSIX so that a shell reads the
// text back as exactly the path.
std::string quotedPath(PathStyle style, const std::string& path);

// The name of the file that defines a PDF/A's output intent, shipped with the program,
// and the define through which it is told the sRGB profile's path.
inline constexpr const char* kPdfAIntentFile = "pdfa-output-intent.ps";
inline constexpr const char* kPdfAProfileDefine = "OrvaneSRGBProfile";

// The kind of PDF the command makes. A PDF/A also names the file that defines its
// output intent and the sRGB profile that file embeds; the other kinds need neither.
struct PdfKindFiles {
    PdfKind kind = PdfKind::Default;
    std::string intentDefinition{};
    std::string profile{};
};

// Reads inputPs, writes outputPdf, in Ghostscript's safe mode, with the Ghostscript
// the platform found: named by its bare name when the search path found it, else by
// its full path, quoted like any path of the line. An EPS figure with a usable box
// gets a page of the box's size; every other file, the line it has always had. The
// kind's words come before the EPS words; the default kind adds none.
ProgramCall composeGhostscriptCall(PathStyle style, const GhostscriptProgram& ghostscript,
                                   const std::string& outputPdf, const std::string& inputPs,
                                   const EpsFigure& figure = {}, const PdfKindFiles& kind = {});

// The line the clipboard gets for a user to paste at a prompt: the command line that
// ran, with Ghostscript named by the quoted full path of the program that ran wherever
// the platform found one. A Windows prompt looks in its current folder before the
// search path, so the bare name pasted in the dropped file's folder would start a
// gswin32c.exe lying there. Where the process start looked the program up itself (no
// path: Linux's gs, and no POSIX shell searches the current folder) the line is the
// one that ran.
std::string lineToPaste(PathStyle style, const GhostscriptProgram& ghostscript, const std::string& commandLine);

}  // namespace orvane
