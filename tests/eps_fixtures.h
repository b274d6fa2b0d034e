#pragma once
// Small EPS figures (and files that only look like one), shared by the core's table
// of commands, the Linux end-to-end runs with the real Ghostscript and the Windows
// program's runs under Wine. Each figure fills its box with grey, so a page of the
// box's size is full.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace eps_fixtures {

// A DOS EPS header: the mark, then the offset and length of the PostScript, of a
// Windows metafile preview and of a TIFF preview, little-endian, and a checksum
// (FFFF: none), 30 bytes in all.
inline std::string dosHeader(std::uint32_t postScriptAt, std::uint32_t postScriptLength, std::uint32_t wmfAt = 0,
                             std::uint32_t wmfLength = 0, std::uint32_t tiffAt = 0, std::uint32_t tiffLength = 0) {
    std::string header = "\xC5\xD0\xD3\xC6";
    for (std::uint32_t value : {postScriptAt, postScriptLength, wmfAt, wmfLength, tiffAt, tiffLength})
        for (int shift = 0; shift < 32; shift += 8) header += static_cast<char>(value >> shift & 0xFF);
    return header + "\xFF\xFF";
}

// A made-up preview: what a drawing program puts there is a picture, which no one
// here looks at; this one ends in what a file's trailer would say, so that a figure
// read from the file's end instead of its PostScript's gets the wrong page.
inline std::string previewBlock(const char* kind) {
    return std::string(kind) + std::string(40, '\0') + "\n%%Trailer\n%%BoundingBox: 0 0 1 1\n";
}

// A DOS EPS file as drawing programs write one: the header, the PostScript, the preview.
inline std::string dosEps(const std::string& postScript, bool tiff) {
    const std::string preview = previewBlock(tiff ? "II*\0" : "\xD7\xCD\xC6\x9A");
    constexpr std::uint32_t at = 30;
    const auto length = static_cast<std::uint32_t>(postScript.size());
    const auto previewLength = static_cast<std::uint32_t>(preview.size());
    const std::string header = tiff ? dosHeader(at, length, 0, 0, at + length, previewLength)
                                    : dosHeader(at, length, at + length, previewLength);
    return header + postScript + preview;
}

// A header whose comments run past the first 8 KB before they state the box.
inline std::string longHeader() {
    std::string header = "%!PS-Adobe-3.0 EPSF-3.0\n%%DocumentNeededResources: font Font0\n";
    for (int i = 1; i < 600; ++i) header += "%%+ font Font" + std::to_string(i) + "\n";
    return header + "%%BoundingBox: 0 0 144 72\n%%EndComments\n0.5 setgray 0 0 144 72 rectfill\nshowpage\n%%EOF\n";
}

struct PageSize {
    double width = 0;
    double height = 0;
};

struct Fixture {
    const char* label;
    const char* fileName;
    std::string content;
    // The words the command gains after -dBATCH, and after "save pop"; both "" for a
    // file that keeps the plain command.
    const char* options;
    const char* placement;
    // The PDF's pages; empty: Ghostscript's default page, as for any PostScript file.
    std::vector<PageSize> pages;
};

inline const std::vector<Fixture>& all() {
    static const std::vector<Fixture> fixtures{
        {"boxAtStart", "logo.eps",
         "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: a drawing program\n%%BoundingBox: 0 0 96 96\n%%EndComments\n"
         "0.5 setgray 0 0 96 96 rectfill\nshowpage\n%%EOF\n",
         "-dEPSCrop", "", {{96, 96}}},
        {"hiResFractions", "plot.eps",
         "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 97 49\n%%HiResBoundingBox: 0.25 0.5 96.75 48.3\n"
         "%%EndComments\n0.5 setgray 0.25 0.5 96.5 47.8 rectfill\n%%EOF\n",
         "-dEPSCrop", "", {{96.5, 47.8}}},
        {"atEnd", "diagram.eps",
         "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: (atend)\n%%EndComments\n"
         "0.5 setgray 10 20 100 50 rectfill\nshowpage\n%%Trailer\n%%BoundingBox: 10 20 110 70\n%%EOF\n",
         "-dQUIET -dDEVICEWIDTHPOINTS=100 -dDEVICEHEIGHTPOINTS=50", "-10 -20 translate", {{100, 50}}},
        {"atEndHiRes", "chart.eps",
         "%!PS-Adobe-3.0 EPSF-3.0\r\n%%BoundingBox: (atend)\r\n%%HiResBoundingBox: (atend)\r\n%%EndComments\r\n"
         "0.5 setgray 251.5 331.25 120 181.5 rectfill\r\n%%Trailer\r\n%%BoundingBox: 251 331 372 513\r\n"
         "%%HiResBoundingBox: 251.5 331.25 371.5 512.75\r\n%%EOF\r\n",
         "-dQUIET -dDEVICEWIDTHPOINTS=120 -dDEVICEHEIGHTPOINTS=181.5", "-251.5 -331.25 translate", {{120, 181.5}}},
        {"zeroBox", "empty box.eps",
         "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 0 0\n%%EndComments\n0.5 setgray 10 10 50 50 rectfill\n"
         "showpage\n%%EOF\n",
         "", "", {}},
        {"noBox", "nobox.eps",
         "%!PS-Adobe-3.0 EPSF-3.0\n%%Title: no box\n%%EndComments\n0.5 setgray 10 10 50 50 rectfill\nshowpage\n",
         "", "", {}},
        {"offOrigin", "corner.eps",
         "%!PS-Adobe-2.0 EPSF-2.0\n%%BoundingBox: 251 331 371 512\n%%EndComments\n"
         "0.5 setgray 251 331 120 181 rectfill\nshowpage\n",
         "-dEPSCrop", "", {{120, 181}}},
        {"macLineEnds", "mac.eps",
         "%!PS-Adobe-3.0 EPSF-3.0\r%%BoundingBox: 5 5 55 65\r%%EndComments\r0.5 setgray 5 5 50 60 rectfill\r",
         "-dEPSCrop", "", {{50, 60}}},
        {"psThatIsEps", "figure.ps",
         "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 200 100\n%%EndComments\n0.5 setgray 0 0 200 100 rectfill\n"
         "showpage\n",
         "-dEPSCrop", "", {{200, 100}}},
        {"epsThatIsNot", "letter.eps",
         "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 96 96\n%%Pages: 1\n%%EndComments\n%%Page: 1 1\n"
         "0.5 setgray 0 0 96 96 rectfill\nshowpage\n%%EOF\n",
         "", "", {}},
        {"pagesOfTheirOwn", "slides.eps",
         "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n%%Pages: 2\n%%EndComments\n"
         "%%Page: 1 1\n<< /PageSize [300 400] >> setpagedevice 0.5 setgray 0 0 300 400 rectfill showpage\n"
         "%%Page: 2 2\n<< /PageSize [500 200] >> setpagedevice 0.5 setgray 0 0 500 200 rectfill showpage\n%%EOF\n",
         "-dEPSCrop", "", {{300, 400}, {500, 200}}},
        {"dosWithTiff", "drawing.eps",
         dosEps("%!PS-Adobe-3.0 EPSF-3.0\r\n%%BoundingBox: 10 20 110 70\r\n%%EndComments\r\n"
                "0.5 setgray 10 20 100 50 rectfill\r\nshowpage\r\n%%EOF\r\n",
                true),
         "-dEPSCrop", "", {{100, 50}}},
        {"dosWithWmfAtEnd", "scan.eps",
         dosEps("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: (atend)\n%%EndComments\n"
                "0.5 setgray 30 40 80 120 rectfill\nshowpage\n%%Trailer\n%%BoundingBox: 30 40 110 160\n%%EOF\n",
                false),
         "-dQUIET -dDEVICEWIDTHPOINTS=80 -dDEVICEHEIGHTPOINTS=120", "-30 -40 translate", {{80, 120}}},
        {"dosThatIsNoFigure", "page.eps",
         dosEps("%!PS-Adobe-3.0\n%%BoundingBox: 0 0 96 96\n%%EndComments\n0.5 setgray 0 0 96 96 rectfill\n"
                "showpage\n",
                true),
         "", "", {}},
        {"hiResNeverAtEnd", "sketch.eps",
         "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 10 20 110 70\n%%HiResBoundingBox: (atend)\n%%EndComments\n"
         "0.5 setgray 10 20 100 50 rectfill\nshowpage\n%%Trailer\n%%EOF\n",
         "-dQUIET -dDEVICEWIDTHPOINTS=100 -dDEVICEHEIGHTPOINTS=50", "-10 -20 translate", {{100, 50}}},
        {"longHeader", "fonts.eps", longHeader(), "-dEPSCrop", "", {{144, 72}}},
    };
    return fixtures;
}

}  // namespace eps_fixtures
