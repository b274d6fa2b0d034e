#include "platform/linux/qt/qt_fonts.h"

#include <QFontDatabase>
#include <QString>
#include <QStringList>

#include "platform/linux/qt/qt_text.h"

namespace orvane {

namespace {

// Japanese fonts that Debian ships with the same metrics as the Windows faces, in
// order of preference.
const QStringList kPGothicStandIns{QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック"),
                                   QStringLiteral("VL PGothic"), QStringLiteral("Noto Sans CJK JP")};
const QString kDefaultFace = QStringLiteral("ＭＳ Ｐゴシック");
constexpr double kDefaultPoints = 9.0;

// Where a named face is not installed (everywhere but on a system with the Windows
// fonts), Qt looks it up under a metric-compatible stand-in instead.
void substituteMissingFaces(const QString& face) {
    if (QFontDatabase::hasFamily(face) || !QFont::substitutes(face).isEmpty()) return;
    QFont::insertSubstitutions(face, kPGothicStandIns);
}

}  // namespace

QFont toQFont(const FontSpec& wanted) {
    const QString face = toQt(wanted.face);
    substituteMissingFaces(face);
    QFont font(face);
    font.setPointSizeF(wanted.points);
    font.setWeight(wanted.weight >= 700 ? QFont::Bold : QFont::Normal);
    font.setItalic(wanted.italic);
    font.setUnderline(wanted.underline);
    return font;
}

QFont defaultWindowFont() {
    substituteMissingFaces(kDefaultFace);
    QFont font(kDefaultFace);
    font.setPointSizeF(kDefaultPoints);
    return font;
}

const QIcon& programIcon() {
    static const QIcon icon(QStringLiteral(":/orvane.ico"));
    return icon;
}

}  // namespace orvane
