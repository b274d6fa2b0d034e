#pragma once
// An EPS figure: a PostScript file whose first line declares it one (`%!PS-Adobe-...
// EPSF-...`), whatever its name, and whose bounding box says how big its page is.
// Only the file's first and last few KB are read: the header states the box, or
// says `(atend)` and leaves it to the trailer.

#include <cstddef>
#include <string>

#include "platform/platform.h"

namespace orvane {

// Where the figure's usable box stands; None for every file that is not an EPS with
// one (no EPSF header, no box, a box of no width or height, a file that cannot be read).
enum class EpsBoxPlace { None, Header, Trailer };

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

// How much of each end is read: a header or a trailer is a few lines.
inline constexpr std::size_t kEpsHeadBytes = 8192;
inline constexpr std::size_t kEpsTailBytes = 8192;

// The figure the two ends describe. Reads shorter than asked are the whole file;
// a full one may have cut a line in two, and that line is not read.
EpsFigure epsFigure(const FileEnds& ends, std::size_t headBytes = kEpsHeadBytes,
                    std::size_t tailBytes = kEpsTailBytes);

// The figure a file on disk holds.
EpsFigure epsFigureOf(Platform& platform, const std::string& path);

}  // namespace orvane
