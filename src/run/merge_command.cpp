#include "run/merge_command.h"

#include <algorithm>
#include <string_view>

#include "platform/utf8.h"
#include "run/command_words.h"

namespace orvane {

namespace {

using namespace command_words;

std::string_view fileNameOf(PathStyle style, std::string_view path) {
    const std::size_t cut = style == PathStyle::Windows ? path.find_last_of("\\/") : path.rfind('/');
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

bool endsWithFolded(std::string_view text, std::string_view ending) {
    if (text.size() < ending.size()) return false;
    return std::equal(ending.begin(), ending.end(), text.end() - static_cast<std::ptrdiff_t>(ending.size()),
                      [](char lower, char c) { return lower == (c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
}

std::string_view withoutExtension(std::string_view name) {
    for (std::string_view extension : {".eps", ".ps"})
        if (endsWithFolded(name, extension)) return name.substr(0, name.size() - extension.size());
    return name;
}

// The code point of the well-formed character at `at`, of `length` bytes.
char32_t codePointAt(std::string_view text, std::size_t at, std::size_t length) {
    static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t code = static_cast<unsigned char>(text[at]) & kLeadBits[length];
    for (std::size_t i = 1; i < length; ++i) code = code << 6 | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    return code;
}

void appendHexUnit(std::string& hex, char32_t unit) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4) hex += kDigits[(unit >> shift) & 0xF];
}

std::string utf16Hex(std::string_view text) {
    std::string hex = "<FEFF";
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8::characterLength(text, at);
        const char32_t code = length == 0 ? U'\uFFFD' : codePointAt(text, at, length);
        at += length == 0 ? 1 : length;
        if (code < 0x10000) {
            appendHexUnit(hex, code);
        } else {
            appendHexUnit(hex, 0xD800 + ((code - 0x10000) >> 10));
            appendHexUnit(hex, 0xDC00 + ((code - 0x10000) & 0x3FF));
        }
    }
    return hex + '>';
}

bool hasPage(const EpsFigure& figure) {
    return figure.place == EpsBoxPlace::Header || figure.place == EpsBoxPlace::Trailer;
}

// Unless quiet, Ghostscript 10.0 fails on a figure whose header leaves its box to the
// trailer; quiet, it runs the figure as it runs any file.
std::vector<Word> quietOption(const std::vector<MergeInput>& inputs) {
    const bool anyAtEnd = std::any_of(inputs.begin(), inputs.end(), [](const MergeInput& input) {
        return input.figure.place == EpsBoxPlace::Trailer;
    });
    return anyAtEnd ? std::vector<Word>{literal("-dQUIET")} : std::vector<Word>{};
}

// The page size every file that is not a figure gets, as it would alone: the one the
// device has before any part runs.
constexpr const char* kDefaultPageSize = "userdict /OrvanePageSize currentpagedevice /PageSize get put";

// The save is kept where no part looks; its restore is the last word of its -c, for
// Ghostscript refuses to restore while text given after the save is still being read.
// A figure's page is the size of its box, the figure moved onto it; its own showpage
// does nothing, and one after it gives the figure exactly one page. A file that shows
// no page at all gets one after it, as Ghostscript writes the marks of such a file
// alone: else they would land on the next file's page.
std::vector<Word> partWords(PathStyle style, const MergeInput& input) {
    std::vector<Word> words{literal("-c"), postScript("[/Title " + bookmarkTitle(style, input.path) + " /OUT pdfmark"),
                            postScript("save userdict /OrvanePart 3 -1 roll put")};
    const EpsFigure& figure = input.figure;
    if (hasPage(figure)) {
        words.push_back(postScript("<</PageSize [" + pointsText(figure.box.width()) + " " +
                                   pointsText(figure.box.height()) + "]>> setpagedevice"));
        words.push_back(literal(pointsText(-figure.box.left)));
        words.push_back(literal(pointsText(-figure.box.bottom)));
        words.push_back(literal("translate"));
        words.push_back(postScript("userdict /showpage {} put"));
    } else {
        words.push_back(postScript("<</PageSize OrvanePageSize>> setpagedevice "
                                   "userdict /OrvanePages currentpagedevice /PageCount get put"));
    }
    words.push_back(literal("-f"));
    words.push_back(withPath("", input.path));
    words.push_back(literal("-c"));
    words.push_back(postScript(hasPage(figure) ? "clear cleardictstack systemdict /showpage get exec "
                                                 "userdict /OrvanePart get restore"
                                               : "clear cleardictstack currentpagedevice /PageCount get "
                                                 "OrvanePages eq {showpage} if userdict /OrvanePart get restore"));
    return words;
}

}  // namespace

std::string bookmarkTitle(PathStyle style, const std::string& path) {
    return utf16Hex(withoutExtension(fileNameOf(style, path)));
}

bool fitsWindowsCommandLine(const std::string& commandLine) {
    std::size_t units = 1;  // the terminating zero
    for (std::size_t at = 0; at < commandLine.size();) {
        const std::size_t length = utf8::characterLength(commandLine, at);
        units += length == 4 ? 2 : 1;  // beyond the basic plane: a surrogate pair
        at += length == 0 ? 1 : length;
    }
    return units <= kWindowsCommandLineLimit;
}

ProgramCall composeMergeCall(PathStyle style, const GhostscriptProgram& ghostscript, const std::string& outputPdf,
                             const std::vector<MergeInput>& inputs, const PdfKindFiles& kind) {
    std::vector<std::vector<Word>> parts{
        safeStart(ghostscript),
        kindOptions(kind),
        quietOption(inputs),
        pdfOutput(outputPdf),
        kindDefinitions(kind),
        prelude(),
        {postScript(kDefaultPageSize)},
    };
    for (const MergeInput& input : inputs) parts.push_back(partWords(style, input));
    return callOf(style, ghostscript, parts);
}

}  // namespace orvane
