#pragma once
// The words Ghostscript commands are made of, shared by the command that converts one
// file and the one that joins several: each word rendered once as an argument for a
// POSIX spawn and once as text on a command line, where what may hold anything (a
// path, PostScript with brackets and blanks) stands quoted.

#include <string>
#include <vector>

#include "platform/platform.h"
#include "run/ghostscript_command.h"

namespace orvane::command_words {

// A word of the command: fixed text, optionally followed by a text that the command
// line quotes and the argument vector passes as it is.
struct Word {
    std::string text;
    std::string quoted;
    bool hasQuoted = false;
};

inline Word literal(std::string text) { return {std::move(text), {}, false}; }
inline Word withPath(std::string prefix, std::string path) { return {std::move(prefix), std::move(path), true}; }
// PostScript given on the line: one word, quoted as a path is, so that neither a shell
// nor cmd.exe reads its brackets, and Ghostscript gets it as it stands.
inline Word postScript(std::string code) { return withPath({}, std::move(code)); }

// The command's first word: Ghostscript as a prompt finds it, by its bare name when
// the search path found it, else by its full path.
Word programWord(const GhostscriptProgram& ghostscript);
// A word as the command line shows it: its quoted part quoted for the platform.
std::string rendered(PathStyle style, const Word& word);
// Ghostscript reads "%" in the output file name as a page-number pattern; "%%" is
// the percent sign itself.
std::string escapedForOutputFile(const std::string& path);
// A length in points as Ghostscript reads it whatever the locale.
std::string pointsText(double points);
// The words every command starts with: Ghostscript, in its safe mode (-dSAFER stays
// first: a PostScript file is a program, and older Ghostscripts do not sandbox it
// unless told; nothing later on the line turns it off), neither pausing nor waiting.
std::vector<Word> safeStart(const GhostscriptProgram& ghostscript);
// The PDF writer and the file it writes.
std::vector<Word> pdfOutput(const std::string& outputPdf);
// The PostScript every command runs before its files: the threshold of memory use
// before Ghostscript collects garbage, and a save level of its own.
std::vector<Word> prelude();
// The words of the kind of PDF, before the device; and what a PDF/A defines once the
// PDF writer is the device.
std::vector<Word> kindOptions(const PdfKindFiles& kind);
std::vector<Word> kindDefinitions(const PdfKindFiles& kind);

// The call made of the parts' words, in their order.
ProgramCall callOf(PathStyle style, const GhostscriptProgram& ghostscript,
                   const std::vector<std::vector<Word>>& parts);

}  // namespace orvane::command_words
