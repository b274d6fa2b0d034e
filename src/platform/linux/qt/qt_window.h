#pragma once
// Renders a window layout with Qt Widgets: controls placed in pixels from their twips
// at the screen's logical DPI, user actions handed back as WindowEvents. The window
// starts hidden; its handle is the native window id. Without a running QApplication
// (no display) the window is kept as data only and its handle is 0, so that a
// conversion run can still name it as an owner.

#include <memory>

#include "platform/platform.h"

namespace orvane {

Outcome<std::unique_ptr<NativeWindow>> createQtWindow(const WindowLayout& layout, WindowEventSink& events);

}  // namespace orvane
