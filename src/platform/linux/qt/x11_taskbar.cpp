/*
 * Writes the window's _NET_WM_STATE property through the X connection Qt already holds, looking up
 * the two state atoms by name first.
 */
#include "platform/linux/qt/x11_taskbar.h"

#include <QGuiApplication>

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace orvane {

void keepOutOfTaskbar(QWidget& window) {
    // Null on Wayland and other platforms, so the function returns without doing anything.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) return;
    xcb_connection_t* connection = x11->connection();
    const auto intern = [connection](const char* name) {
        // Each lookup waits for the server's reply; a failed lookup gives XCB_ATOM_NONE.
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return atom;
    };
    const xcb_atom_t state = intern("_NET_WM_STATE");
    const xcb_atom_t states[] = {intern("_NET_WM_STATE_SKIP_TASKBAR"), intern("_NET_WM_STATE_SKIP_PAGER")};
    // Replace mode with 32-bit items and a count of 2 leaves exactly these two states in the
    // property.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()), state,
                        XCB_ATOM_ATOM, 32, 2, states);
    xcb_flush(connection);
}

}  // namespace orvane
