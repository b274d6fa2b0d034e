#include "platform/font_substitutions.h"

#include <algorithm>
#include <optional>

namespace orvane {

namespace {

constexpr std::string_view kSubstituting = "Substituting font ";
constexpr std::string_view kFor = " for ";
// A PostScript name has at most 127 bytes: a longer line is not the one looked for.
constexpr std::size_t kLineStartBytes = kSubstituting.size() + kFor.size() + 2 * 127 + 2;

// A composite font's name ends with its CMap's, and every CMap's name ends with its
// writing direction: -H (across) or -V (down). A Latin font's name does not.
bool namesACMap(std::string_view font) {
    return font.size() > 2 && font[font.size() - 2] == '-' && (font.back() == 'H' || font.back() == 'V');
}

// "Substituting font <used> for <wanted>." as Ghostscript writes it; nothing for any
// other line, or a Latin font in place of another.
std::optional<FontSubstitution> substitutionIn(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.substr(0, kSubstituting.size()) != kSubstituting || line.back() != '.') return {};
    line.remove_prefix(kSubstituting.size());
    line.remove_suffix(1);
    const std::size_t separator = line.find(kFor);
    if (separator == std::string_view::npos) return {};
    const std::string_view used = line.substr(0, separator);
    const std::string_view wanted = line.substr(separator + kFor.size());
    if (used.empty() || !namesACMap(wanted)) return {};
    return FontSubstitution{std::string(wanted), std::string(used)};
}

}  // namespace

void SubstitutedJapaneseFonts::add(int stream, std::string_view piece) {
    std::string& start = start_[stream];
    for (;;) {
        const std::size_t end = piece.find('\n');
        const std::size_t room = kLineStartBytes + 1 - std::min(start.size(), kLineStartBytes + 1);
        start += piece.substr(0, std::min(end, room));
        if (end == std::string_view::npos) return;
        lineEnded(stream);
        piece.remove_prefix(end + 1);
    }
}

void SubstitutedJapaneseFonts::lineEnded(int stream) {
    std::string& line = start_[stream];
    const std::optional<FontSubstitution> found = line.size() <= kLineStartBytes ? substitutionIn(line) : std::nullopt;
    line.clear();
    if (!found) return;
    const bool known = std::any_of(found_.begin(), found_.end(),
                                   [&](const FontSubstitution& earlier) { return earlier.wanted == found->wanted; });
    if (!known) found_.push_back(*found);
}

std::string substitutionNotice(const std::string& file, const FontSubstitution& substitution) {
    return "orvane: " + file + ": 日本語のフォント " + substitution.wanted + " の代わりに " + substitution.used +
           " が使われました。PDFの日本語は文字化けしています（日本語のフォントを入れてください: "
           "fonts-ipafont-mincho, fonts-ipafont-gothic）";
}

}  // namespace orvane
