#pragma once
// The kind of PDF the settings choose: Ghostscript's default, or one of its ready-made
// settings for a purpose (a small file for the screen, a file for mail, one for the
// printer, one for the print shop), or a PDF/A-2b for archiving. Setting.ini keeps it
// as PDFOUT's Kind; the settings window offers it in a drop-down list.

#include <array>
#include <string_view>

namespace orvane {

enum class PdfKind { Default, Screen, Ebook, Printer, Prepress, PdfA };

struct PdfKindInfo {
    PdfKind kind;
    std::string_view iniValue;     // Setting.ini's value, matched exactly as written
    std::string_view name;         // the name in the settings window's list
    std::string_view description;  // shown under the list while the kind is chosen
};

// In the order the list shows them.
inline constexpr std::array<PdfKindInfo, 6> kPdfKinds{{
    {PdfKind::Default, "Default", "標準", "Ghostscript の既定の設定で作成します。"},
    {PdfKind::Screen, "Screen", "小さいファイル（画面表示用）", "画像を72dpiに縮小し、最も小さいファイルにします。"},
    {PdfKind::Ebook, "Ebook", "電子書籍・メール用", "画像を150dpiに縮小し、小さめのファイルにします。"},
    {PdfKind::Printer, "Printer", "印刷用", "画像を300dpiまでに保ち、印刷に向くファイルにします。"},
    {PdfKind::Prepress, "Prepress", "商業印刷用", "画像を300dpiまでに保ち、色とフォントを印刷所向けに残します。"},
    {PdfKind::PdfA, "PDFA", "長期保存用 PDF/A-2b", "長期保存用の PDF/A-2b として作成します。"},
}};

inline constexpr const PdfKindInfo& pdfKindInfo(PdfKind kind) {
    for (const PdfKindInfo& info : kPdfKinds)
        if (info.kind == kind) return info;
    return kPdfKinds[0];
}

// Setting.ini's value as a kind: an absent, empty or unknown value is Default, so a
// Setting.ini of an earlier version converts as it always did.
inline constexpr PdfKind pdfKindFromIni(std::string_view value) {
    for (const PdfKindInfo& info : kPdfKinds)
        if (info.iniValue == value) return info.kind;
    return PdfKind::Default;
}

}  // namespace orvane
