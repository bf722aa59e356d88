#include "capture/OwnWindows.h"

#include "platform/widgets/GrabHiding.h"
#include "platform/x11/Cloak.h"

#include <QApplication>
#include <QGuiApplication>

namespace pictova {

namespace {

// Where a moved dialog waits: X positions are 16-bit, and this is beyond
// every display on either side.
constexpr QPoint kAway(-32000, -32000);

QList<QWidget*> candidates(const std::optional<QRectF>& area, const QList<QWidget*>& keep) {
    QList<QWidget*> out;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->windowType() == Qt::Desktop || keep.contains(w)) continue;
        // The tray icon lives inside the desktop's tray, a part of the screen
        // like any panel; hiding it would take it out of the tray.
        if (w->inherits("QSystemTrayIconSys")) continue;
        if (area && !QRectF(w->frameGeometry()).intersects(*area)) continue;
        out.append(w);
    }
    return out;
}

QList<QWindow*> plainWindows(const std::optional<QRectF>& area) {
    QList<QWindow*> out;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return out;
    for (QWindow* w : QGuiApplication::topLevelWindows()) {
        if (!w->isVisible() || w->modality() != Qt::NonModal || w->inherits("QWidgetWindow")) continue;
        if (area && !QRectF(w->frameGeometry()).intersects(*area)) continue;
        out.append(w);
    }
    return out;
}

}  // namespace

bool OwnWindows::anyToHide(std::optional<QRectF> area, const QList<QWidget*>& keep) {
    return !candidates(area, keep).isEmpty() || !plainWindows(area).isEmpty();
}

int OwnWindows::hide(std::optional<QRectF> area, const QList<QWidget*>& keep) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 0;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) && !active_)
        active_ = QApplication::activeWindow();
    int count = 0;
    for (QWidget* w : candidates(area, keep)) {
        if (w->isModal()) {
            // Hiding would end it: it leaves the screen while staying shown,
            // or where the display can't do that, it is moved out of the way.
            if (w->windowHandle() && Cloak::hide(w->windowHandle())) {
                cloaked_.append(w->windowHandle());
            } else {
                moved_.append({w, w->pos()});
                w->move(kAway);
            }
        } else {
            widgets_.append(w);
            GrabHiding::hide(w);
        }
        ++count;
    }
    // Windows that are not widgets (a QML or plain QWindow surface).
    for (QWindow* w : plainWindows(area)) {
        windows_.append(w);
        w->hide();
        ++count;
    }
    return count;
}

void OwnWindows::restore() {
    for (const QPointer<QWindow>& w : std::as_const(cloaked_))
        if (w) Cloak::show(w);
    for (const Moved& m : std::as_const(moved_))
        if (m.widget) m.widget->move(m.place);
    for (const QPointer<QWidget>& w : std::as_const(widgets_))
        if (w) GrabHiding::restore(w);
    for (const QPointer<QWindow>& w : std::as_const(windows_))
        if (w) w->show();
    if (active_ && active_->isVisible()) active_->activateWindow();
    widgets_.clear();
    moved_.clear();
    cloaked_.clear();
    windows_.clear();
    active_.clear();
}

}  // namespace pictova
