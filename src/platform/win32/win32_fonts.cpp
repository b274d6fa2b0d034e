#include "platform/win32/win32_fonts.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <string>

#include "platform/win32/win32_text.h"

namespace orvane::win32 {

namespace {

constexpr double kDefaultPoints = 9.0;

int CALLBACK noteFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool fontInstalled(const std::wstring& face) {
    if (face.empty() || face.size() >= LF_FACESIZE) return false;
    LOGFONTW query{};
    query.lfCharSet = DEFAULT_CHARSET;
    face.copy(query.lfFaceName, face.size());
    bool found = false;
    const WindowDc screen(nullptr);
    EnumFontFamiliesExW(screen.get(), &query, noteFound, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

int CALLBACK noteJapaneseFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM result) {
    auto* face = reinterpret_cast<std::wstring*>(result);
    if (font->lfFaceName[0] == L'@') return 1;  // the vertical-writing variants
    *face = font->lfFaceName;
    return 0;
}

// Any family of the system that covers the Japanese character set.
std::wstring anyJapaneseFace() {
    LOGFONTW query{};
    query.lfCharSet = SHIFTJIS_CHARSET;
    std::wstring face;
    const WindowDc screen(nullptr);
    EnumFontFamiliesExW(screen.get(), &query, noteJapaneseFace, reinterpret_cast<LPARAM>(&face), 0);
    return face;
}

// The first installed face of the list, else any Japanese family, else "".
std::wstring firstInstalled(std::initializer_list<const wchar_t*> faces) {
    for (const wchar_t* face : faces)
        if (fontInstalled(face)) return face;
    return anyJapaneseFace();
}

// The face for a FontSpec: the named one where installed; otherwise a Japanese face
// of the system, metric-compatible ones first.
std::wstring faceFor(const std::wstring& wanted) {
    static std::map<std::wstring, std::wstring> chosen;
    auto known = chosen.find(wanted);
    if (known != chosen.end()) return known->second;
    std::wstring face = fontInstalled(wanted)
                            ? wanted
                            : firstInstalled({L"MS PGothic", L"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF", L"IPAPGothic",
                                              L"MS UI Gothic", L"Meiryo UI", L"Yu Gothic UI", L"IPAGothic"});
    chosen.emplace(wanted, face);
    return face;
}

// The face of controls without a font of their own: the Japanese user-interface
// font of Windows, or whatever Japanese family the system has.
const std::wstring& defaultFace() {
    static const std::wstring face =
        firstInstalled({L"MS UI Gothic", L"Meiryo UI", L"Yu Gothic UI", L"MS PGothic",
                        L"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF", L"IPAPGothic", L"IPAGothic"});
    return face;
}

}  // namespace

FontPair makeFonts(const FontSpec* wanted, int dpi) {
    LOGFONTW font{};
    std::wstring face;
    double points = kDefaultPoints;
    if (wanted) {
        face = faceFor(toWideLossy(wanted->face));
        points = wanted->points;
        font.lfWeight = wanted->weight;
        font.lfCharSet = static_cast<BYTE>(wanted->charset);
        font.lfItalic = wanted->italic;
        font.lfUnderline = wanted->underline;
    } else {
        face = defaultFace();
        font.lfWeight = FW_NORMAL;
        font.lfCharSet = face.empty() ? DEFAULT_CHARSET : SHIFTJIS_CHARSET;
    }
    if (face.empty()) {
        // No Japanese family at all: the system's message font, which Windows links to
        // a Japanese fallback for the characters it lacks.
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
        face = metrics.lfMessageFont.lfFaceName;
        font.lfCharSet = DEFAULT_CHARSET;
    }
    font.lfHeight = -static_cast<LONG>(std::lround(points * dpi / 72.0));
    face.copy(font.lfFaceName, std::min<size_t>(face.size(), LF_FACESIZE - 1));
    FontPair pair;
    pair.plain.reset(CreateFontIndirectW(&font));
    font.lfUnderline = TRUE;
    pair.underlined.reset(CreateFontIndirectW(&font));
    return pair;
}

}  // namespace orvane::win32
