#pragma once
// Keeps the program's own windows out of a screen grab: takes every visible
// top-level window of this process (but the tray icon, which belongs to the
// tray) off the screen and brings them back
// afterwards. A window whose owner closes it meanwhile (a message or a
// preview whose time ran out) stays closed.

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace pictova {

class OwnWindows {
public:
    OwnWindows() = default;
    ~OwnWindows() { restore(); }
    OwnWindows(const OwnWindows&) = delete;
    OwnWindows& operator=(const OwnWindows&) = delete;

    // Takes them off the screen; with `area` (global coordinates) only those
    // that reach into it, and never those in `keep` (the capture's own
    // controls). A modal dialog is not hidden, since hiding would end it: it
    // leaves the screen while staying shown, or where the display can't do
    // that, it is moved out of the way. Returns how many windows were taken off.
    int hide(std::optional<QRectF> area = std::nullopt, const QList<QWidget*>& keep = {});
    // Brings back what hide() took off (those still alive and not closed by
    // their owners meanwhile) and gives the focus back to the window that
    // had it.
    void restore();

    // Whether hide() with these arguments would take any window off.
    static bool anyToHide(std::optional<QRectF> area = std::nullopt, const QList<QWidget*>& keep = {});

private:
    struct Moved {
        QPointer<QWidget> widget;
        QPoint place;
    };
    QList<QPointer<QWidget>> widgets_;
    QList<Moved> moved_;
    QList<QPointer<QWindow>> cloaked_;
    QList<QPointer<QWindow>> windows_;
    QPointer<QWidget> active_;
};

}  // namespace pictova
