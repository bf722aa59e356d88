/*
 * Builds a new popover for each opening and ties the button's highlight and shownChanged to its
 * life.
 */
#include "editor/controls/PopoverButton.h"

namespace pictova {

PopoverButton::PopoverButton(const QString& symbol, const QString& title, QWidget* parent)
    : BarButton(symbol, title, parent) {
    connect(this, &QAbstractButton::clicked, this, [this] { pressed(); });
}

void PopoverButton::pressed() { openPopover(); }

void PopoverButton::openPopover() {
    if (popover_) return;
    auto* p = new Popover(this);
    p->setAnchorPressCloses(toggles_);
    popover_ = p;
    connect(p, &Popover::closed, this, [this, p] {
        // Cleared before the signal, so that shown() is already false for its receivers.
        if (popover_ == p) popover_ = nullptr;
        setCurrent(false);
        Q_EMIT shownChanged(false);
    });
    // Filled before open(), which sizes and places it by its content.
    fill(*p);
    setCurrent(true);
    Q_EMIT shownChanged(true);
    p->open();
}

void PopoverButton::closePopover() {
    if (popover_) popover_->close();
}

}  // namespace pictova
