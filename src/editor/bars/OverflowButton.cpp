/*
 * Lends one lasting shelf widget to each popover in turn. Filling a popover moves the shelf into
 * its layout, which makes it the popover's child; the closed signal then brings it back to the
 * bar, hidden, before the popover's deletion could destroy it.
 */
#include "editor/bars/OverflowButton.h"

#include <QVBoxLayout>

namespace pictova {

OverflowButton::OverflowButton(QWidget* bar)
    : PopoverButton(QStringLiteral("ellipsis"), QStringLiteral("More"), bar), bar_(bar) {
    setObjectName(QStringLiteral("moreButton"));
    setToolTip(QStringLiteral("More controls"));
    shelf_ = new QWidget(bar_);
    shelf_->setObjectName(QStringLiteral("shelf"));
    shelf_->hide();
    shelfLayout_ = new QVBoxLayout(shelf_);
    shelfLayout_->setContentsMargins(0, 0, 0, 0);
    shelfLayout_->setSpacing(12);
}

void OverflowButton::fill(Popover& popover) {
    popover.setInset(12);
    popover.content()->addWidget(shelf_);
    shelf_->show();
    connect(&popover, &Popover::closed, this, &OverflowButton::takeBack);
}

void OverflowButton::takeBack() {
    QWidget* holder = shelf_->parentWidget();
    // Already back on the bar, so there is nothing to take out of a layout.
    if (holder == bar_) return;
    if (holder && holder->layout()) holder->layout()->removeWidget(shelf_);
    shelf_->setParent(bar_);
    shelf_->hide();
}

void OverflowButton::refit(bool anythingShelved) {
    Popover* p = popover();
    if (!p) return;
    if (!anythingShelved) {
        closePopover();
        return;
    }
    // Placed afresh under the button at its new size.
    p->layout()->activate();
    // Calling open on a shown popover only measures and places it again; the shelf isn't filled in
    // anew.
    p->open();
}

}  // namespace pictova
