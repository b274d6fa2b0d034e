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

// The command's first word: Ghostscript as a prompt finds it, by its bare name when
// the search path found it, else by its full path.
Word programWord(const GhostscriptProgram& ghostscript) {
    return ghostscript.searchName.empty() ? withPath("", ghostscript.path) : literal(ghostscript.searchName);
}

// A word as the command line shows it: its path quoted for the platform.
std::string rendered(PathStyle style, const Word& word) {
    return word.hasPath ? word.text + quotedPath(style, word.path) : word.text;
}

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

// A length in points as Ghostscript reads it whatever the locale: a point, no
// exponent, no trailing zeros, to a ten-thousandth of a point. Rounded by hand, half
// away from zero: std::round would make the program load libm for this one call.
std::string pointsText(double points) {
    constexpr double kLargest = 1e12;  // far beyond any page; keeps the count of units in range
    const double bounded = points > kLargest ? kLargest : points < -kLargest ? -kLargest : points;
    const long long units = static_cast<long long>(bounded * 10000 + (bounded < 0 ? -0.5 : 0.5));
    const unsigned long long magnitude = units < 0 ? 0ULL - static_cast<unsigned long long>(units)
                                                   : static_cast<unsigned long long>(units);
    std::string text = units < 0 ? "-" : "";
    text += std::to_string(magnitude / 10000);
    if (const unsigned long long fraction = magnitude % 10000; fraction != 0) {
        std::string digits = std::to_string(fraction);
        digits.insert(0, 4 - digits.size(), '0');
        while (digits.back() == '0') digits.pop_back();
        text += '.' + digits;
    }
    return text;
}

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

// Ghostscript's own settings for each purpose; a PDF/A-2b besides, that keeps to the
// standard by leaving out what it forbids (policy 1), with its colours in RGB to
// match its sRGB output intent. Ghostscript reads the profile only where the line
// permits it: exactly that file.
std::vector<Word> kindOptions(const PdfKindFiles& kind) {
    switch (kind.kind) {
        case PdfKind::Default:
            return {};
        case PdfKind::Screen:
            return {literal("-dPDFSETTINGS=/screen")};
        case PdfKind::Ebook:
            return {literal("-dPDFSETTINGS=/ebook")};
        case PdfKind::Printer:
            return {literal("-dPDFSETTINGS=/printer")};
        case PdfKind::Prepress:
            return {literal("-dPDFSETTINGS=/prepress")};
        case PdfKind::PdfA:
            return {literal("-dPDFA=2"), literal("-dPDFACompatibilityPolicy=1"),
                    literal("-sColorConversionStrategy=RGB"), withPath("--permit-file-read=", kind.profile),
                    withPath(std::string("-s") + kPdfAProfileDefine + "=", kind.profile)};
    }
    return {};
}

// The output intent's definition runs once the PDF writer is the device: its marks,
// run before, would never reach the PDF.
std::vector<Word> kindDefinitions(const PdfKindFiles& kind) {
    if (kind.kind != PdfKind::PdfA) return {};
    return {withPath("", kind.intentDefinition)};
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
    // -dSAFER stays first: a PostScript file is a program, and older Ghostscripts do
    // not sandbox it unless told. Nothing later on the line turns it off.
    const std::vector<std::vector<Word>> parts{
        {
            programWord(ghostscript),
            literal("-dSAFER"),
            literal("-dNOPAUSE"),
            literal("-dBATCH"),
        },
        kindOptions(kind),
        pageOptions(figure),
        {
            literal("-sDEVICE=pdfwrite"),
            withPath("-sOutputFile=", escapedForOutputFile(outputPdf)),
        },
        kindDefinitions(kind),
        {
            literal("-c"),
            literal("300000"),
            literal("setvmthreshold"),
            literal("save"),
            literal("pop"),
        },
        pagePlacement(figure),
        {
            literal("-f"),
            withPath("", inputPs),
        },
    };
    std::vector<Word> words;
    for (const std::vector<Word>& part : parts) words.insert(words.end(), part.begin(), part.end());

    ProgramCall call;
    call.program = ghostscript.path;
    for (const Word& word : words) {
        call.argv.push_back(word.text + word.path);
        if (!call.commandLine.empty()) call.commandLine += ' ';
        call.commandLine += rendered(style, word);
    }
    return call;
}

std::string lineToPaste(PathStyle style, const GhostscriptProgram& ghostscript, const std::string& commandLine) {
    const std::string ran = rendered(style, programWord(ghostscript));
    if (ghostscript.path.empty() || !commandLine.starts_with(ran)) return commandLine;
    return quotedPath(style, ghostscript.path) + commandLine.substr(ran.size());
}

}  // namespace orvane
