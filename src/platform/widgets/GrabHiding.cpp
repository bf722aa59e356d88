/*
 * Records why a window is hidden in a dynamic property on the window itself: hide() sets it, and
 * once dismiss() has cleared it, restore() leaves the window hidden.
 */
#include "platform/widgets/GrabHiding.h"

#include <QWidget>

namespace pictova::GrabHiding {

namespace {
constexpr char kMark[] = "pictovaHiddenForGrab";
}  // namespace

void hide(QWidget* window) {
    if (!window) return;
    window->setProperty(kMark, true);
    window->hide();
}

bool restore(QWidget* window) {
    if (!window || !isHidden(window)) return false;
    // An invalid QVariant removes the property.
    window->setProperty(kMark, QVariant());
    window->show();
    return true;
}

bool isHidden(const QWidget* window) { return window && window->property(kMark).toBool(); }

void dismiss(QWidget* window) {
    if (window) window->setProperty(kMark, QVariant());
}

bool shown(const QWidget* window) { return window && (window->isVisible() || isHidden(window)); }

}  // namespace pictova::GrabHiding
