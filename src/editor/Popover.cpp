/*
 * Shows a popup frame under an anchor widget and reports its closing once, however it comes to be
 * hidden. The button makes a new popover for each opening, has its subclass fill it and only then
 * opens it, so that the content is there to be measured. The closed signal clears the button's
 * pointer and its current look, while the popover deletes itself after the close.
 */
#include "editor/Popover.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace pictova {

namespace {
constexpr int kGap = 4;
}

Popover::Popover(QWidget* anchor) : QFrame(anchor, Qt::Popup), anchor_(anchor), layout_(new QVBoxLayout(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    layout_->setContentsMargins(16, 16, 16, 16);
    layout_->setSpacing(12);
    // The frame follows the layout's size hint, so it grows and shrinks with its content even
    // while it is open.
    layout_->setSizeConstraint(QLayout::SetFixedSize);
}

void Popover::open() {
    // The size has to be settled first: centring, clamping and the test for room below all use
    // width() and height().
    adjustSize();
    QPoint at(0, 0);
    QRect screen;
    if (anchor_) {
        const QPoint below = anchor_->mapToGlobal(QPoint(anchor_->width() / 2, anchor_->height() + kGap));
        at = QPoint(below.x() - width() / 2, below.y());
        if (QScreen* s = anchor_->screen()) screen = s->availableGeometry();
    }
    if (screen.isValid()) {
        // The inner max keeps the upper bound from dropping under the lower one, which std::clamp
        // doesn't allow, when the popover is wider than the screen; the left edge then wins. On a
        // screen from 0 to 1919, a popover 300 wide starts between 4 and 1615.
        at.setX(std::clamp(at.x(), screen.left() + kGap, std::max(screen.left() + kGap, screen.right() - width() - kGap)));
        // No room below: open above the anchor instead.
        if (anchor_ && at.y() + height() > screen.bottom())
            at.setY(std::max(screen.top(), anchor_->mapToGlobal(QPoint(0, 0)).y() - height() - kGap));
    }
    move(at);
    show();
    activateWindow();
    setFocus(Qt::PopupFocusReason);
}

void Popover::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        // Return is used up here even when the default button is missing, hidden or disabled.
        if (default_ && default_->isVisible() && default_->isEnabled()) default_->click();
        return;
    }
    QFrame::keyPressEvent(e);
}

void Popover::mousePressEvent(QMouseEvent* e) {
    // A press on the anchor while open closes the popover and stops there;
    // replayed to the button it would open the popover again at once.
    if (!rect().contains(e->position().toPoint()) && anchor_ &&
        anchor_->rect().contains(anchor_->mapFromGlobal(e->globalPosition().toPoint())))
        setAttribute(Qt::WA_NoMouseReplay);
    QFrame::mousePressEvent(e);
}

void Popover::hideEvent(QHideEvent* e) {
    QFrame::hideEvent(e);
    // The flag is not reset, so hiding the same popover a second time sends nothing.
    if (!closedSent_) {
        closedSent_ = true;
        Q_EMIT closed();
    }
}

void Popover::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    QColor edge = palette().color(QPalette::WindowText);
    edge.setAlphaF(0.22f);
    p.setPen(edge);
    // A one-pixel pen draws a rectangle one pixel past its width and height, so both shrink by one
    // to keep the right and bottom edges inside.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---- PopoverButton -----------------------------------------------------------------

PopoverButton::PopoverButton(const QString& symbol, const QString& title, QWidget* parent)
    : BarButton(symbol, title, parent) {
    connect(this, &QAbstractButton::clicked, this, [this] { pressed(); });
}

void PopoverButton::pressed() { openPopover(); }

void PopoverButton::openPopover() {
    if (popover_) return;
    auto* p = new Popover(this);
    popover_ = p;
    connect(p, &Popover::closed, this, [this, p] {
        // Only the popover that is closing clears the pointer, so one opened since then would keep
        // its place.
        if (popover_ == p) popover_ = nullptr;
        setCurrent(false);
        Q_EMIT shownChanged(false);
    });
    fill(*p);
    setCurrent(true);
    Q_EMIT shownChanged(true);
    p->open();
}

void PopoverButton::closePopover() {
    if (popover_) popover_->close();
}

}  // namespace pictova
