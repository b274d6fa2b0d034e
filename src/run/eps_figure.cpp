#include "run/eps_figure.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace orvane {

namespace {

// What one box comment says.
struct StatedBox {
    enum class Kind { Absent, Numbers, AtEnd, Invalid };
    Kind kind = Kind::Absent;
    EpsBox box{};
};

// The two box comments of a section, the first of each (a later one changes nothing
// for Ghostscript either).
struct StatedBoxes {
    StatedBox box;
    StatedBox hiRes;
};

constexpr std::string_view kBoxComment = "%%BoundingBox:";
constexpr std::string_view kHiResComment = "%%HiResBoundingBox:";

// DSC lines end in CR, LF or both: files from older Macs end them in CR alone.
std::vector<std::string_view> linesOf(std::string_view text, bool cutAtStart, bool cutAtEnd) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    bool first = true;
    for (std::size_t at = 0; at <= text.size(); ++at) {
        const bool atEnd = at == text.size();
        if (!atEnd && text[at] != '\r' && text[at] != '\n') continue;
        if (atEnd && cutAtEnd) break;  // the rest of that line lies beyond what was read
        if (!(first && cutAtStart)) lines.push_back(text.substr(start, at - start));
        first = false;
        start = at + 1;
    }
    return lines;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// A PostScript number as box comments write them: a sign, digits, at most one point.
// A decimal number as DSC comments write it: an optional sign, digits, at most one
// point. Read digit by digit: a library conversion of a double would make the
// program load libm at every start, for the rounding mode it sets.
std::optional<double> numberOf(std::string_view word) {
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    const bool negative = !word.empty() && word.front() == '-';
    if (negative) word.remove_prefix(1);
    double value = 0;
    double scale = 0;  // 0 before the point, then the worth of the next digit
    int figures = 0;
    for (char c : word) {
        if (c == '.' && scale == 0) {
            scale = 0.1;
        } else if (c >= '0' && c <= '9') {
            ++figures;
            if (scale == 0) {
                value = value * 10 + (c - '0');
            } else {
                value += (c - '0') * scale;
                scale /= 10;
            }
        } else {
            return std::nullopt;
        }
    }
    if (figures == 0) return std::nullopt;
    return negative ? -value : value;
}

StatedBox statedBox(std::string_view value) {
    value = trimmed(value);
    if (value == "(atend)") return {StatedBox::Kind::AtEnd, {}};
    std::array<double, 4> corners{};
    std::size_t count = 0;
    while (!value.empty()) {
        std::size_t end = 0;
        while (end < value.size() && !isBlank(value[end])) ++end;
        const std::optional<double> number = numberOf(value.substr(0, end));
        if (!number || count == corners.size()) return {StatedBox::Kind::Invalid, {}};
        corners[count++] = *number;
        value = trimmed(value.substr(end));
    }
    if (count != corners.size()) return {StatedBox::Kind::Invalid, {}};
    return {StatedBox::Kind::Numbers, {corners[0], corners[1], corners[2], corners[3]}};
}

void take(StatedBoxes& boxes, std::string_view line) {
    for (auto [comment, slot] : {std::pair{kBoxComment, &boxes.box}, std::pair{kHiResComment, &boxes.hiRes}})
        if (line.starts_with(comment) && slot->kind == StatedBox::Kind::Absent)
            *slot = statedBox(line.substr(comment.size()));
}

bool declaresEps(std::string_view firstLine) {
    return firstLine.starts_with("%!PS-Adobe-") && firstLine.find(" EPSF-") != std::string_view::npos;
}

// The header's comments reach as far as Ghostscript reads boxes in them.
bool endsHeader(std::string_view line) {
    return line.starts_with("%%EndComments") || line.starts_with("%%BeginProlog") ||
           line.starts_with("%%BeginSetup");
}

std::optional<StatedBoxes> headerBoxes(const std::vector<std::string_view>& lines) {
    if (lines.empty() || !declaresEps(lines.front())) return std::nullopt;
    StatedBoxes boxes;
    for (std::size_t i = 1; i < lines.size() && !endsHeader(lines[i]); ++i) take(boxes, lines[i]);
    return boxes;
}

// The file's own trailer is its last; an embedded figure's trailer comes before it.
StatedBoxes trailerBoxes(const std::vector<std::string_view>& lines) {
    StatedBoxes boxes;
    std::size_t start = lines.size();
    for (std::size_t i = lines.size(); i-- > 0;) {
        if (lines[i].starts_with("%%Trailer")) {
            start = i + 1;
            break;
        }
    }
    for (std::size_t i = start; i < lines.size(); ++i) take(boxes, lines[i]);
    return boxes;
}

// An `(atend)` the trailer leaves unanswered is as if never written: the other box
// makes the page. One the trailer answers with anything but a box spoils the figure.
StatedBox resolved(const StatedBox& header, const StatedBox& trailer) {
    if (header.kind != StatedBox::Kind::AtEnd) return header;
    switch (trailer.kind) {
        case StatedBox::Kind::Numbers:
        case StatedBox::Kind::Absent:
            return trailer;
        case StatedBox::Kind::AtEnd:
        case StatedBox::Kind::Invalid:
            break;
    }
    return {StatedBox::Kind::Invalid, {}};
}

// Ghostscript crops to each box it meets, so each one stated has to make a page.
bool usable(const StatedBox& stated) {
    return stated.kind == StatedBox::Kind::Absent ||
           (stated.kind == StatedBox::Kind::Numbers && stated.box.width() > 0 && stated.box.height() > 0);
}

// A DOS EPS file begins with a binary header: its mark, then the offset and length of
// the PostScript, of a Windows metafile preview, of a TIFF preview (little-endian, 32
// bits each), and a checksum. The previews are for programs that cannot draw
// PostScript; Ghostscript reads the PostScript alone, and so does the figure.
constexpr std::string_view kDosMark = "\xC5\xD0\xD3\xC6";
constexpr std::size_t kDosHeaderBytes = 30;

std::uint64_t littleEndian32(std::string_view bytes, std::size_t at) {
    std::uint64_t value = 0;
    for (std::size_t i = 4; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The ends of the PostScript a DOS header points to, read as the ends of a whole file
// are: a few kilobytes each, never the part between. Nothing when the header is cut
// short or points into itself or beyond the file's end.
std::optional<FileEnds> dosPostScriptEnds(FileSystem& files, const std::string& path, std::string_view header) {
    if (header.size() < kDosHeaderBytes) return std::nullopt;
    const std::uint64_t offset = littleEndian32(header, 4);
    const std::uint64_t length = littleEndian32(header, 8);
    if (offset < kDosHeaderBytes) return std::nullopt;
    const std::size_t headBytes = static_cast<std::size_t>(std::min<std::uint64_t>(length, kEpsHeadBytes));
    const std::size_t tailBytes = static_cast<std::size_t>(std::min<std::uint64_t>(length, kEpsTailBytes));
    const Outcome<std::string> head = files.readFilePart(path, offset, headBytes);
    if (!head || head->size() != headBytes) return std::nullopt;
    const Outcome<std::string> tail = files.readFilePart(path, offset + length - tailBytes, tailBytes);
    if (!tail || tail->size() != tailBytes) return std::nullopt;
    return FileEnds{*head, *tail};
}

}  // namespace

EpsFigure epsFigure(const FileEnds& ends, std::size_t headBytes, std::size_t tailBytes) {
    const std::optional<StatedBoxes> header = headerBoxes(linesOf(ends.head, false, ends.head.size() >= headBytes));
    if (!header) return {};
    const bool atEnd = header->box.kind == StatedBox::Kind::AtEnd || header->hiRes.kind == StatedBox::Kind::AtEnd;
    StatedBoxes boxes = *header;
    if (atEnd) {
        const StatedBoxes trailer = trailerBoxes(linesOf(ends.tail, ends.tail.size() >= tailBytes, false));
        boxes = {resolved(header->box, trailer.box), resolved(header->hiRes, trailer.hiRes)};
    }
    if (!usable(boxes.box) || !usable(boxes.hiRes)) return {EpsBoxPlace::Unusable, {}};
    const StatedBox& page = boxes.hiRes.kind == StatedBox::Kind::Numbers ? boxes.hiRes : boxes.box;
    if (page.kind != StatedBox::Kind::Numbers) return {};  // no box read: the file's own page
    return {atEnd ? EpsBoxPlace::Trailer : EpsBoxPlace::Header, page.box};
}

EpsFigure epsFigureOf(FileSystem& files, const std::string& path) {
    // A file that cannot be read here is the concern of the checks and of Ghostscript.
    const Outcome<FileEnds> ends = files.readFileEnds(path, kEpsHeadBytes, kEpsTailBytes);
    if (!ends) return {};
    if (!ends->head.starts_with(kDosMark)) return epsFigure(*ends);
    const std::optional<FileEnds> postScript = dosPostScriptEnds(files, path, ends->head);
    return postScript ? epsFigure(*postScript) : EpsFigure{};
}

}  // namespace orvane
