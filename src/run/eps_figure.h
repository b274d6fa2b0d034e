#pragma once
// An EPS figure: a PostScript file whose first line declares it one (`%!PS-Adobe-...
// EPSF-...`), whatever its name, and whose bounding box says how big its page is.
// Only the file's first 64 KB and last 8 KB are read: the header states the box, or
// says `(atend)` and leaves it to the trailer. A DOS EPS file (a binary header, the
// PostScript, a preview picture) is read the same way, within its PostScript.

#include <cstddef>
#include <string>

#include "platform/platform.h"

namespace orvane {

// Where the figure's usable box stands. None for a file that does not declare itself
// an EPS figure, that states no box in what is read of it, or cannot be read; Unusable
// for one whose box cannot make a page (of no width or height, not four numbers, a
// trailer's answer to `(atend)` that is none).
// Trailer whenever the header leaves a box to the trailer (`(atend)`), also when the
// page is then the header's other box because the trailer never gave it.
enum class EpsBoxPlace { None, Unusable, Header, Trailer };

// In PostScript points, lower left and upper right corners.
struct EpsBox {
    double left = 0, bottom = 0, right = 0, top = 0;
    double width() const { return right - left; }
    double height() const { return top - bottom; }
    friend bool operator==(const EpsBox&, const EpsBox&) = default;
};

struct EpsFigure {
    EpsBoxPlace place = EpsBoxPlace::None;
    // The page: the high-resolution box when the file states one, else the box.
    EpsBox box{};
};

// How much of each end is read: a trailer is a few lines; a header may carry many
// comments (fonts, colours, a long title list) before its box.
inline constexpr std::size_t kEpsHeadBytes = 65536;
inline constexpr std::size_t kEpsTailBytes = 8192;

// The figure the two ends describe. Reads shorter than asked are the whole file;
// a full one may have cut a line in two, and that line is not read.
EpsFigure epsFigure(const FileEnds& ends, std::size_t headBytes = kEpsHeadBytes,
                    std::size_t tailBytes = kEpsTailBytes);

// The figure a file on disk holds; of a DOS EPS file, the figure its PostScript holds.
EpsFigure epsFigureOf(FileSystem& files, const std::string& path);

}  // namespace orvane
