#pragma once
// Text crossing between the program (UTF-8 in std::string) and Qt (QString), in the
// Qt module only.

#include <QString>

#include <string>
#include <string_view>

namespace orvane {

inline QString toQt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string fromQt(const QString& text) { return text.toStdString(); }

}  // namespace orvane
