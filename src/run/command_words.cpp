#include "run/command_words.h"

namespace orvane::command_words {

Word programWord(const GhostscriptProgram& ghostscript) {
    return ghostscript.searchName.empty() ? withPath("", ghostscript.path) : literal(ghostscript.searchName);
}

std::string rendered(PathStyle style, const Word& word) {
    return word.hasQuoted ? word.text + quotedPath(style, word.quoted) : word.text;
}

std::string escapedForOutputFile(const std::string& path) {
    std::string escaped;
    escaped.reserve(path.size());
    for (char c : path) {
        escaped += c;
        if (c == '%') escaped += '%';
    }
    return escaped;
}

// A point, no exponent, no trailing zeros, to a ten-thousandth of a point. Rounded by
// hand, half away from zero: std::round would make the program load libm for this
// one call.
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

std::vector<Word> safeStart(const GhostscriptProgram& ghostscript) {
    return {programWord(ghostscript), literal("-dSAFER"), literal("-dNOPAUSE"), literal("-dBATCH")};
}

std::vector<Word> pdfOutput(const std::string& outputPdf) {
    return {literal("-sDEVICE=pdfwrite"), withPath("-sOutputFile=", escapedForOutputFile(outputPdf))};
}

std::vector<Word> prelude() {
    return {literal("-c"), literal("300000"), literal("setvmthreshold"), literal("save"), literal("pop")};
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

ProgramCall callOf(PathStyle style, const GhostscriptProgram& ghostscript,
                   const std::vector<std::vector<Word>>& parts) {
    ProgramCall call;
    call.program = ghostscript.path;
    for (const std::vector<Word>& part : parts) {
        for (const Word& word : part) {
            call.argv.push_back(word.text + word.quoted);
            if (!call.commandLine.empty()) call.commandLine += ' ';
            call.commandLine += rendered(style, word);
        }
    }
    return call;
}

}  // namespace orvane::command_words
