#pragma once
// Keeping a window out of the taskbar on X11, which has no window flag for it.

#include <QWidget>

namespace orvane {

// Puts the window states that say "not in the taskbar, not in the pager" on the window
// before it is mapped; Qt merges its own states into them on show. Does nothing
// elsewhere than on X11.
void keepOutOfTaskbar(QWidget& window);

}  // namespace orvane
