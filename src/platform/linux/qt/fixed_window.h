#pragma once
// Windows that keep one size, as the program's windows and message boxes do, on X11
// and on Wayland alike.
//
// On X11 a window of a fixed size is enough: the window manager offers no maximise
// for it. A Wayland compositor may still ask any window to take the size of the
// screen (a maximise or full-screen key of the compositor, the maximise button Qt's
// own title bar draws on every window), and Qt answers such a request for a window of
// a fixed size with a size the compositor refuses: the compositor then ends the
// connection, and Qt the program. So on Wayland such a window takes any size it is
// asked for (a size it is given is always answered correctly), asks at once to be
// back at its own size, and puts itself back when it is resized.

#include <QSize>
#include <QWidget>

namespace orvane {

// Whether Qt runs on Wayland.
bool onWayland();

// Keeps the top-level window at `size`, as above.
void keepFixedSize(QWidget& window, QSize size);

// The frame of the program's own windows: a title and a close box, nothing else.
// On Wayland Qt draws its title bar itself and always offers minimise and maximise
// there, so the window is made without a frame and gets a title bar of its own
// (below).
Qt::WindowFlags fixedFrameFlags();

// On Wayland: the window's icon and caption, and a close box, at the top of the
// window, above the `client` area, which is returned: the controls go there.
// Elsewhere the window itself is returned and nothing is added.
QWidget* addOwnTitleBar(QWidget& window, QSize client);

// On Wayland: the same title bar above a window that lays out its own contents (a
// message box), which then start below it; the bar is returned. Elsewhere nothing is
// added and nullptr is returned.
QWidget* addOwnTitleBarAbove(QWidget& window);

}  // namespace orvane
