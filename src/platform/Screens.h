#pragma once
// Displays and capturable windows, and the one place where rectangles move
// between the coordinate spaces of the capture code:
//
//   native pixels      the X root window: what RandR, EWMH and the grabs speak
//   global points      top-left origin at the primary display, y down; Qt's
//                      logical pixels; screen frames and window frames
//   screen-local       top-left of one display, y down, in points; overlay
//                      views, selections and scrolling rectangles
//   picture pixels     one display's frozen picture: local points × scale
//
// A display keeps its origin in both native pixels and global points and
// scales only its extent, which is how Qt maps a high-DPI screen.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QString>

#include <optional>

namespace pictova {

class DisplayServer;

// One monitor as the X server reports it (RandR), before any conversion.
struct Monitor {
    quint32 id = 0;       // RandR output number; 0 when the server names none
    QString name;         // shown as the display's name
    QRect native;         // position and size in root-window pixels
    double scale = 1;     // device pixels per point
    bool primary = false;

    bool operator==(const Monitor&) const = default;
};

// One display, as the capture code uses it.
struct Screen {
    quint32 displayID = 0;  // the number frozen pictures are keyed by; 0 matches nothing
    QString localizedName;
    QRectF frame;           // global points
    double scale = 1;       // backing scale: picture pixels per point
    QRect nativeRect;       // root-window pixels

    // (0, 0, frame width, frame height)
    QRectF bounds() const;
    // A rectangle in global points to the same rectangle in this display's
    // local space. Not clipped: the result may lie partly or wholly outside.
    QRectF localRect(const QRectF& global) const;
    QPointF localPoint(const QPointF& global) const;
    // A root-window point on this display to global points.
    QPointF globalFromNative(const QPointF& native) const;

    bool operator==(const Screen&) const = default;
};

// One window that can be captured.
struct WindowInfo {
    quint32 id = 0;   // X window id of the client window
    QRectF frame;     // global points, decorations included
    QString app;      // owning application, "" when unknown
    QString title;    // "" when the window has none
    qint32 pid = 0;   // owner process, 0 when the window does not say

    bool operator==(const WindowInfo&) const = default;
};

// One managed top-level window as the window manager lists it, with what the
// capture filters need to know about it.
struct ClientWindow {
    quint32 id = 0;
    QRect nativeFrame;             // root-window pixels, decorations included
    std::optional<qint32> pid;     // _NET_WM_PID
    QString app;                   // WM_CLASS class name
    QString title;                 // _NET_WM_NAME, else WM_NAME
    bool normalLayer = true;       // an ordinary window: not a dock, panel, menu, desktop, kept above or below
    bool onScreen = true;          // mapped, not minimised and on the current desktop
    std::optional<double> opacity; // _NET_WM_WINDOW_OPACITY as 0..1
};

namespace Screens {

// The display list: the primary display first, then the others in the
// server's order. Frames keep the native origin and divide the size by scale.
QList<Screen> fromMonitors(const QList<Monitor>& monitors);

// The display whose native rectangle holds the point, else the first one.
std::optional<Screen> nativeOwner(const QList<Screen>& screens, const QPoint& native);

// A root-window rectangle in global points, mapped by the display that holds
// its centre (or by the primary display when none does).
QRectF globalFromNative(const QList<Screen>& screens, const QRect& native);

// The first display whose frame holds the point, else the primary one; none
// only when the list is empty.
std::optional<Screen> underPoint(const QList<Screen>& screens, const QPointF& global);

// The capturable windows among the window manager's list (given front-most
// first), in the same order: ordinary windows on screen that belong to
// another process, larger than 40 × 40 points and more than 5 % opaque.
QList<WindowInfo> capturable(const QList<ClientWindow>& clients, qint32 ownPid,
                             const QList<Screen>& screens);

// The same, read from the server now.
QList<Screen> list(DisplayServer& server);
std::optional<Screen> underMouse(DisplayServer& server, const QList<Screen>& screens);
QList<WindowInfo> onScreenWindows(DisplayServer& server);

}  // namespace Screens

}  // namespace pictova
