#pragma once
// Keeps the program's own windows out of a screen grab: hides every visible
// top-level window of this process (but the tray icon, which belongs to the
// tray) and shows them again afterwards.

#include <QList>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace pictova {

class OwnWindows {
public:
    OwnWindows() = default;
    ~OwnWindows() { restore(); }
    OwnWindows(const OwnWindows&) = delete;
    OwnWindows& operator=(const OwnWindows&) = delete;

    // Hides them; returns how many were hidden. A modal dialog stays, since
    // hiding it would end it.
    int hide();
    // Shows again what hide() hid (those still alive) and gives the focus
    // back to the window that had it.
    void restore();

private:
    QList<QPointer<QWidget>> widgets_;
    QList<QPointer<QWindow>> windows_;
    QPointer<QWidget> active_;
};

}  // namespace pictova
