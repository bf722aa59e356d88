#pragma once
// What the capture code asks of the display server: monitors, the window
// manager's window list, the pointer, and still pictures of screen areas and
// single windows. One real implementation talks to the X server over xcb
// (XcbDisplayServer); tests give a fake.

#include "platform/Screens.h"

#include <QFlags>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

namespace pictova {

class DisplayServer {
public:
    // What the server behind this connection can do, found out once.
    enum class Capability {
        randr = 0x1,      // monitors from RandR
        shm = 0x2,        // pictures through shared memory
        xfixes = 0x4,     // the pointer's picture
        composite = 0x8,  // a window's own picture (needs a running compositor too)
        ewmh = 0x10,      // a window manager that lists its windows
    };
    Q_DECLARE_FLAGS(Capabilities, Capability)

    virtual ~DisplayServer() = default;

    // True when the session has an X display the capture can read.
    virtual bool usable() const = 0;
    virtual Capabilities capabilities() const = 0;
    // True when a compositing manager owns the screen's compositor selection.
    virtual bool compositorRunning() = 0;

    virtual QList<Monitor> monitors() = 0;
    // The managed top-level windows, front-most first.
    virtual QList<ClientWindow> clientWindows() = 0;
    // The pointer in root-window pixels, none when the server does not say.
    virtual std::optional<QPoint> pointer() = 0;
    // The application name of the active window, "" when there is none.
    virtual QString activeApplication() = 0;

    // Waits until the server has carried out every request this process has
    // sent so far, on every connection it uses.
    virtual void sync() = 0;

    // A still picture of a root-window rectangle, in the server's pixel
    // format (opaque). A null image when the grab fails.
    virtual QImage grabArea(const QRect& native, bool withCursor) = 0;
    // The window's own picture, covered parts included, when a compositor
    // keeps one; transparent corners stay transparent. The window manager's
    // frame is included; a client-drawn shadow only when withShadow is set.
    // A null image when the window cannot be captured on its own.
    virtual QImage grabWindow(quint32 id, bool withCursor, bool withShadow) = 0;

    // The X server of this session, connected at first use.
    static DisplayServer& shared();
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DisplayServer::Capabilities)

}  // namespace pictova
