#pragma once
// The display server of an X11 session, over its own xcb connection:
// monitors from RandR, windows from the window manager's EWMH lists, grabs
// through MIT-SHM where the server offers it (else GetImage), the pointer's
// picture through XFixes and single windows through XComposite.

#include "platform/DisplayServer.h"

#include <memory>

namespace pictova {

class XcbDisplayServer final : public DisplayServer {
public:
    // Connects to the named display, or to $DISPLAY when none is given.
    explicit XcbDisplayServer(const QByteArray& displayName = {});
    ~XcbDisplayServer() override;
    XcbDisplayServer(const XcbDisplayServer&) = delete;
    XcbDisplayServer& operator=(const XcbDisplayServer&) = delete;

    bool usable() const override;
    Capabilities capabilities() const override;
    bool compositorRunning() override;
    QList<Monitor> monitors() override;
    QList<ClientWindow> clientWindows() override;
    std::optional<QPoint> pointer() override;
    QString activeApplication() override;
    void sync() override;
    QImage grabArea(const QRect& native, bool withCursor) override;
    QImage grabWindow(quint32 id, bool withCursor, bool withShadow) override;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

}  // namespace pictova
