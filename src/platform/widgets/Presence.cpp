/*
 * Keeps the accessory or regular state and brings a window forward on turning regular. An
 * application-wide event filter lists top-level windows as they are shown, and raiseNewestWindow()
 * walks that list backwards. Windows shown before the filter exists are missing from it, so
 * shared() has to be called before them, but after the application object is made.
 */
#include "platform/widgets/Presence.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace pictova {

namespace {

// Remembers the order in which top-level windows were shown.
class ShowOrder : public QObject {
public:
    QList<QPointer<QWidget>> shown;

    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            const Qt::WindowType type = w->windowType();
            if (w->isWindow() && (type == Qt::Window || type == Qt::Dialog)) {
                // A window shown again moves to the end instead of being listed twice, and entries
                // of deleted windows, null by now, are dropped.
                shown.removeAll(w);
                shown.removeAll(nullptr);
                shown.append(w);
            }
        }
        return false;
    }
};

ShowOrder& showOrder() {
    static ShowOrder* order = [] {
        auto* o = new ShowOrder;
        if (qApp) qApp->installEventFilter(o);
        return o;
    }();
    return *order;
}

}  // namespace

Presence::Presence() : activate(&Presence::raiseNewestWindow) { showOrder(); }

Presence& Presence::shared() {
    static Presence presence;
    return presence;
}

bool Presence::apply(Policy wanted) {
    if (wanted == policy_) return false;
    policy_ = wanted;
    if (wanted == Policy::regular && activate) activate();
    return true;
}

void Presence::raiseNewestWindow() {
    const auto& shown = showOrder().shown;
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        QWidget* w = *it;
        if (!w || !w->isVisible()) continue;
        w->raise();
        w->activateWindow();
        return;
    }
}

}  // namespace pictova
