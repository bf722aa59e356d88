#include "capture/OwnWindows.h"

#include <QApplication>
#include <QGuiApplication>

namespace pictova {

int OwnWindows::hide() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 0;
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        active_ = QApplication::activeWindow();
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || w->isModal() || w->windowType() == Qt::Desktop) continue;
            // The tray icon lives inside the desktop's tray, a part of the
            // screen like any panel; hiding it would take it out of the tray.
            if (w->inherits("QSystemTrayIconSys")) continue;
            widgets_.append(w);
        }
        for (const QPointer<QWidget>& w : widgets_) w->hide();
    }
    // Windows that are not widgets (a QML or plain QWindow surface).
    for (QWindow* w : QGuiApplication::topLevelWindows()) {
        if (!w->isVisible() || w->modality() != Qt::NonModal) continue;
        if (w->inherits("QWidgetWindow")) continue;
        windows_.append(w);
        w->hide();
    }
    return int(widgets_.size() + windows_.size());
}

void OwnWindows::restore() {
    for (const QPointer<QWidget>& w : widgets_)
        if (w) w->show();
    for (const QPointer<QWindow>& w : windows_)
        if (w) w->show();
    if (active_ && active_->isVisible()) active_->activateWindow();
    widgets_.clear();
    windows_.clear();
    active_.clear();
}

}  // namespace pictova
