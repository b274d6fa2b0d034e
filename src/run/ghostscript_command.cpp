#include "run/ghostscript_command.h"

#include <vector>

namespace orvane {

namespace {

// A word of the command: fixed text, optionally followed by a path that the command
// line quotes and the argument vector passes as it is.
struct Word {
    std::string text;
    std::string path;
    bool hasPath = false;
};

Word literal(std::string text) { return {std::move(text), {}, false}; }
Word withPath(std::string prefix, std::string path) { return {std::move(prefix), std::move(path), true}; }

// Ghostscript reads "%" in the output file name as a page-number pattern; "%%" is
// the percent sign itself.
std::string escapedForOutputFile(const std::string& path) {
    std::string escaped;
    escaped.reserve(path.size());
    for (char c : path) {
        escaped += c;
        if (c == '%') escaped += '%';
    }
    return escaped;
}

}  // namespace

std::string quotedPath(PathStyle style, const std::string& path) {
    if (style == PathStyle::Windows) return '"' + path + '"';
    std::string quoted = "'";
    for (char c : path) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

ProgramCall composeGhostscriptCall(PathStyle style, const GhostscriptProgram& ghostscript,
                                   const std::string& outputPdf, const std::string& inputPs) {
    // -dSAFER stays first: a PostScript file is a program, and older Ghostscripts do
    // not sandbox it unless told. Nothing later on the line turns it off.
    const std::vector<Word> words{
        ghostscript.searchName.empty() ? withPath("", ghostscript.path) : literal(ghostscript.searchName),
        literal("-dSAFER"),
        literal("-dNOPAUSE"),
        literal("-dBATCH"),
        literal("-sDEVICE=pdfwrite"),
        withPath("-sOutputFile=", escapedForOutputFile(outputPdf)),
        literal("-c"),
        literal("300000"),
        literal("setvmthreshold"),
        literal("save"),
        literal("pop"),
        literal("-f"),
        withPath("", inputPs),
    };

    ProgramCall call;
    call.program = ghostscript.path;
    for (const Word& word : words) {
        call.argv.push_back(word.text + word.path);
        if (!call.commandLine.empty()) call.commandLine += ' ';
        call.commandLine += word.text;
        if (word.hasPath) call.commandLine += quotedPath(style, word.path);
    }
    return call;
}

}  // namespace orvane
