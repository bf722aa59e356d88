/*
 * Reads the colour that the system tray's owner publishes for its icons. foreground() finds the
 * owner through the tray selection of the screen, reads the colour property from its window and
 * lets foregroundOf() convert the numbers. A missing atom, owner or usable property gives no
 * colour.
 */
#include "platform/x11/TrayColors.h"

#include <QByteArray>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace pictova::TrayColors {

namespace {

// xcb allocates replies with malloc, so they need free() rather than delete.
struct Free {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, Free>;

xcb_atom_t atom(xcb_connection_t* c, const QByteArray& name) {
    Reply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(name.size()), name.constData()), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The screen a display name ("host:display.screen") names; 0 when it names none.
int screenOf(const QByteArray& display) {
    // The dot is searched for after the last colon, as a host name may contain dots: "a.b:0" gives
    // 0 and ":0.1" gives 1.
    const qsizetype colon = display.lastIndexOf(':');
    const qsizetype dot = display.indexOf('.', colon < 0 ? 0 : colon);
    if (dot < 0) return 0;
    bool ok = false;
    const int screen = display.mid(dot + 1).toInt(&ok);
    return ok && screen >= 0 ? screen : 0;
}

}  // namespace

std::optional<QColor> foregroundOf(const quint32* values, int count) {
    if (!values || count < 3) return std::nullopt;
    // Maps 16 bits to 8: 65535 / 257 is 255 and 32896 / 257 is 128. Larger values are capped
    // first.
    const auto channel = [](quint32 v) { return int(std::min<quint32>(v, 65535) / 257); };
    return QColor(channel(values[0]), channel(values[1]), channel(values[2]));
}

std::optional<QColor> foreground() {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return std::nullopt;
    // The application's own display connection where it has one (no new
    // connection to set up); else one of its own for the question.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    int screen = 0;
    const bool own = !c;
    if (own) {
        c = xcb_connect(nullptr, &screen);
        if (!c || xcb_connection_has_error(c)) {
            if (c) xcb_disconnect(c);
            return std::nullopt;
        }
    } else {
        // Qt's connection does not tell its screen number here, so it is taken from the display
        // name.
        screen = screenOf(qgetenv("DISPLAY"));
    }
    std::optional<QColor> colour;
    const xcb_atom_t selection = atom(c, "_NET_SYSTEM_TRAY_S" + QByteArray::number(screen));
    const xcb_atom_t colours = atom(c, "_NET_SYSTEM_TRAY_COLORS");
    if (selection != XCB_ATOM_NONE && colours != XCB_ATOM_NONE) {
        Reply<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
        if (owner && owner->owner != XCB_WINDOW_NONE) {
            // Reads up to 12 values, of which foregroundOf() uses the first three. A property of
            // another type comes back without data, so its count is 0.
            Reply<xcb_get_property_reply_t> property(xcb_get_property_reply(
                c, xcb_get_property(c, 0, owner->owner, colours, XCB_ATOM_CARDINAL, 0, 12), nullptr));
            if (property && property->format == 32)
                colour = foregroundOf(static_cast<const quint32*>(xcb_get_property_value(property.get())),
                                      xcb_get_property_value_length(property.get()) / 4);
        }
    }
    // Only a connection opened here is closed; Qt's stays in use.
    if (own) xcb_disconnect(c);
    return colour;
}

}  // namespace pictova::TrayColors
