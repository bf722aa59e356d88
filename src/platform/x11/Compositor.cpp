/*
 * Decides by the platform name on Wayland and otherwise asks the X server over Qt's connection, in
 * up to two blocking round trips, keeping nothing between calls.
 */
#include "platform/x11/Compositor.h"

#include <QByteArray>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace pictova::Compositor {

bool running() {
    if (!qGuiApp) return false;
    if (QGuiApplication::platformName() == QLatin1String("wayland")) return true;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return false;
    // The manager of screen 0 owns the selection _NET_WM_CM_S0.
    const QByteArray name = "_NET_WM_CM_S0";
    // The 1 asks only for an existing atom. If no client has ever interned the name, XCB_ATOM_NONE
    // comes back and nobody can own the selection.
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(name.size()), name.constData()), nullptr);
    if (!atom) return false;
    const xcb_atom_t a = atom->atom;
    std::free(atom);
    if (a == XCB_ATOM_NONE) return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, a), nullptr);
    const bool on = owner && owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return on;
}

}  // namespace pictova::Compositor
