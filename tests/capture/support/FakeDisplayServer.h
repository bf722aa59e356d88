#pragma once
// A display server made of plain values: monitors, a window list, a pointer
// and one picture of the whole root window that grabs are cut from.

#include "platform/DisplayServer.h"

#include <QHash>
#include <QImage>
#include <QList>

#include <functional>

namespace pictova {

class FakeDisplayServer : public DisplayServer {
public:
    QList<Monitor> monitorList;
    QList<ClientWindow> clients;
    std::optional<QPoint> pointerAt;
    QString active;
    QImage desktop;                    // the root window
    QList<QRect> failing;              // grabs of these rectangles fail
    QHash<quint32, QImage> ownPictures; // what grabWindow gives per window
    bool isUsable = true;
    bool compositor = true;

    // What was asked.
    int syncs = 0;
    QList<bool> grabCursorFlags;
    QList<bool> windowShadowFlags;
    std::function<void()> onGrab;  // runs at every grabArea

    bool usable() const override { return isUsable; }
    Capabilities capabilities() const override {
        return Capability::randr | Capability::shm | Capability::composite | Capability::ewmh;
    }
    bool compositorRunning() override { return compositor; }
    QList<Monitor> monitors() override { return monitorList; }
    QList<ClientWindow> clientWindows() override { return clients; }
    std::optional<QPoint> pointer() override { return pointerAt; }
    QString activeApplication() override { return active; }
    void sync() override { ++syncs; }
    QImage grabArea(const QRect& native, bool withCursor) override {
        if (onGrab) onGrab();
        grabCursorFlags.append(withCursor);
        if (failing.contains(native)) return {};
        return desktop.copy(native);
    }
    QImage grabWindow(quint32 id, bool, bool withShadow) override {
        windowShadowFlags.append(withShadow);
        return ownPictures.value(id);
    }
};

// A picture whose every pixel tells where it is: red and green hold x and y
// modulo 256, blue holds the 256-pixel tiles of both.
QImage coordinatePicture(const QSize& size);
// The root-window position a pixel of such a picture came from, if its
// position is known to within one 256-pixel tile.
QPoint whereFrom(QRgb pixel);

}  // namespace pictova
