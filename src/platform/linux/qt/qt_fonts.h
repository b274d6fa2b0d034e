#pragma once
// The fonts and the icon of the program's windows under Qt.

#include <QFont>
#include <QIcon>

#include "platform/window_layout.h"

namespace orvane {

// The font a layout row names, its face looked up under a metric-compatible stand-in
// where it is not installed.
QFont toQFont(const FontSpec& wanted);
// What a Japanese Windows gives a window that names no font.
QFont defaultWindowFont();
const QIcon& programIcon();

}  // namespace orvane
