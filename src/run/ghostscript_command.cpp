#include "run/ghostscript_command.h"

#include <vector>

#include "run/command_words.h"

namespace orvane {

namespace {

using namespace command_words;

// The page of an EPS figure is its bounding box. Ghostscript crops to a box it finds
// in the header (-dEPSCrop). A box the header leaves to the trailer, `(atend)`, it
// never reads; and unless quiet, Ghostscript 10.0 fails on that header line. So that
// figure gets its page from the box read here: quiet, the page the box's size
// (before the device opens), and the figure moved onto it (pagePlacement).
std::vector<Word> pageOptions(const EpsFigure& figure) {
    switch (figure.place) {
        case EpsBoxPlace::Header:
            return {literal("-dEPSCrop")};
        case EpsBoxPlace::Trailer:
            return {literal("-dQUIET"), literal("-dDEVICEWIDTHPOINTS=" + pointsText(figure.box.width())),
                    literal("-dDEVICEHEIGHTPOINTS=" + pointsText(figure.box.height()))};
        case EpsBoxPlace::None:
        case EpsBoxPlace::Unusable:  // Ghostscript would fail to crop to it: the file's own page
            break;
    }
    return {};
}

// After "-c", a word that starts with "-" and a digit is still PostScript: the
// negative offsets need no quoting, on the command line or in a shell.
std::vector<Word> pagePlacement(const EpsFigure& figure) {
    if (figure.place != EpsBoxPlace::Trailer) return {};
    return {literal(pointsText(-figure.box.left)), literal(pointsText(-figure.box.bottom)), literal("translate")};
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
                                   const std::string& outputPdf, const std::string& inputPs,
                                   const EpsFigure& figure, const PdfKindFiles& kind) {
    const std::vector<std::vector<Word>> parts{
        safeStart(ghostscript),
        kindOptions(kind),
        pageOptions(figure),
        pdfOutput(outputPdf),
        kindDefinitions(kind),
        prelude(),
        pagePlacement(figure),
        {literal("-f"), withPath("", inputPs)},
    };
    return callOf(style, ghostscript, parts);
}

std::string lineToPaste(PathStyle style, const GhostscriptProgram& ghostscript, const std::string& commandLine) {
    const std::string ran = rendered(style, programWord(ghostscript));
    if (ghostscript.path.empty() || !commandLine.starts_with(ran)) return commandLine;
    return quotedPath(style, ghostscript.path) + commandLine.substr(ran.size());
}

}  // namespace orvane
