/*
 * Turns the display server's monitors and client windows from native pixels into global points,
 * and finds the display that holds a point. The list built by fromMonitors feeds the other
 * functions, and its order matters: lookups return the first match and otherwise the first entry.
 * Native points are matched to a display before they are converted, because the owner's scale is
 * the one to divide by.
 */
#include "platform/Screens.h"

#include "platform/DisplayServer.h"

#include <unistd.h>


namespace pictova {

QRectF Screen::bounds() const { return {0, 0, frame.width(), frame.height()}; }

QRectF Screen::localRect(const QRectF& global) const {
    // Both spaces run y down, so the display's top-left corner is the only
    // offset between them.
    return global.translated(-frame.topLeft());
}

QPointF Screen::localPoint(const QPointF& global) const { return global - frame.topLeft(); }

QPointF Screen::globalFromNative(const QPointF& native) const {
    const QPointF origin = nativeRect.topLeft();
    // Only the distance from the display's corner shrinks: with the corner at x 1920 and scale 2,
    // native x 2920 becomes 1920 + 1000 / 2 = 2420.
    return origin + (native - origin) / (scale > 0 ? scale : 1.0);
}

namespace Screens {

QList<Screen> fromMonitors(const QList<Monitor>& monitors) {
    QList<Screen> screens;
    bool havePrimary = false;
    for (const Monitor& m : monitors) {
        if (m.native.isEmpty()) continue;
        Screen s;
        s.displayID = m.id;
        s.localizedName = m.name;
        s.scale = m.scale > 0 ? m.scale : 1.0;
        s.nativeRect = m.native;
        // A 3840 × 2160 monitor at (1920, 0) with scale 2 gets a 1920 × 1080 frame still at (1920,
        // 0), so displays that touch in native pixels can have a gap between their frames.
        s.frame = QRectF(QPointF(m.native.topLeft()), QSizeF(m.native.size()) / s.scale);
        // A second monitor flagged primary is appended like the rest; with none flagged, the first
        // non-empty monitor leads.
        if (m.primary && !havePrimary) {
            screens.prepend(s);
            havePrimary = true;
        } else {
            screens.append(s);
        }
    }
    return screens;
}

std::optional<Screen> nativeOwner(const QList<Screen>& screens, const QPoint& native) {
    for (const Screen& s : screens)
        if (s.nativeRect.contains(native)) return s;
    if (screens.isEmpty()) return std::nullopt;
    return screens.first();
}

QRectF globalFromNative(const QList<Screen>& screens, const QRect& native) {
    // A window across two displays is converted whole with one scale, that of the display under
    // its centre.
    const std::optional<Screen> owner = nativeOwner(screens, native.center());
    if (!owner) return QRectF(native);
    const QPointF topLeft = owner->globalFromNative(QPointF(native.topLeft()));
    return QRectF(topLeft, QSizeF(native.size()) / owner->scale);
}

std::optional<Screen> underPoint(const QList<Screen>& screens, const QPointF& global) {
    for (const Screen& s : screens) {
        const QRectF& f = s.frame;
        // Half-open on both axes, so a point on a shared edge belongs to one display.
        if (global.x() >= f.left() && global.x() < f.right() && global.y() >= f.top() &&
            global.y() < f.bottom())
            return s;
    }
    if (screens.isEmpty()) return std::nullopt;
    return screens.first();
}

QList<WindowInfo> capturable(const QList<ClientWindow>& clients, qint32 ownPid,
                             const QList<Screen>& screens) {
    QList<WindowInfo> out;
    for (const ClientWindow& c : clients) {
        if (!c.normalLayer || !c.onScreen) continue;
        // A window that names no process is kept: ours always name theirs.
        if (c.pid && *c.pid == ownPid) continue;
        if (c.id == 0) continue;
        if (c.opacity && *c.opacity <= 0.05) continue;
        const QRectF frame = globalFromNative(screens, c.nativeFrame);
        // The limit is in points: a window 80 pixels wide at scale 2 comes to exactly 40 and is
        // left out.
        if (!(frame.width() > 40) || !(frame.height() > 40)) continue;
        out.append(WindowInfo{c.id, frame, c.app, c.title, c.pid.value_or(0)});
    }
    return out;
}

QList<Screen> list(DisplayServer& server) { return fromMonitors(server.monitors()); }

std::optional<Screen> underMouse(DisplayServer& server, const QList<Screen>& screens) {
    const std::optional<QPoint> native = server.pointer();
    if (!native) return screens.isEmpty() ? std::nullopt : std::optional<Screen>(screens.first());
    const std::optional<Screen> owner = nativeOwner(screens, *native);
    if (!owner) return std::nullopt;
    return underPoint(screens, owner->globalFromNative(QPointF(*native)));
}

QList<WindowInfo> onScreenWindows(DisplayServer& server) {
    return capturable(server.clientWindows(), qint32(::getpid()), list(server));
}

}  // namespace Screens

}  // namespace pictova
