#pragma once
// Ghostscript's word that it drew a Japanese font's text with a Latin font.
//
// PostScript from a Japanese printer driver names the printer's resident fonts with a
// CMap (Ryumin-Light-RKSJ-H, HeiseiMin-W3-UniJIS-UCS2-H). Debian's Ghostscript maps
// them to fonts that exist only when a font package provides them; without one it
// says "Substituting font Courier for Ryumin-Light-RKSJ-H.", draws Courier, and exits
// 0 all the same. The PDF's Japanese text is then garbage, and that line is lost among
// Ghostscript's others: the program repeats it where the person looks.

#include <string>
#include <string_view>
#include <vector>

namespace orvane {

struct FontSubstitution {
    std::string wanted;  // the Japanese font the file asked for
    std::string used;    // the Latin font Ghostscript drew instead
};

// Watches a program's output as it arrives, in pieces that end anywhere. Only the
// start of each line is kept, so a program that writes megabytes without a line break
// costs no more than one that writes short lines.
class SubstitutedJapaneseFonts {
public:
    // A piece of a stream (0 or 1); a line ends at '\n', and a '\r' before it is dropped.
    void add(int stream, std::string_view piece);
    // Each Japanese font substituted so far, once, in the order Ghostscript said them.
    const std::vector<FontSubstitution>& found() const { return found_; }

private:
    void lineEnded(int stream);

    std::string start_[2];  // the start of each stream's line in progress
    std::vector<FontSubstitution> found_;
};

// What the program says on standard error about one, without the line's end.
std::string substitutionNotice(const std::string& file, const FontSubstitution& substitution);

}  // namespace orvane
