#include "editor/controls/Popover.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace pictova {

namespace {
constexpr int kGap = 2;
constexpr int kArrow = 8;
constexpr double kRadius = 8;
}

Popover::Popover(QWidget* anchor) : QFrame(anchor, Qt::Popup), anchor_(anchor), layout_(new QVBoxLayout(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    setInset(16);
    layout_->setSpacing(12);
    layout_->setSizeConstraint(QLayout::SetFixedSize);
}

Popover::~Popover() {
    // Dialogs may outlive the popover; they must not call back into it.
    for (QObject* d : std::as_const(holders_)) {
        d->removeEventFilter(this);
        disconnect(d, nullptr, this, nullptr);
    }
}

Popover* Popover::of(QWidget* w) {
    for (QWidget* at = w; at; at = at->parentWidget())
        if (auto* p = qobject_cast<Popover*>(at)) return p;
    return nullptr;
}

QWidget* Popover::dialogParent(QWidget* w) {
    QWidget* top = w ? w->window() : nullptr;
    while (auto* p = qobject_cast<Popover*>(top)) {
        if (!p->anchor()) break;
        top = p->anchor()->window();
    }
    return top;
}

void Popover::keepOpenWhile(QWidget* dialog) {
    if (!dialog || holders_.contains(dialog)) return;
    holders_.append(dialog);
    dialog->installEventFilter(this);
    connect(dialog, &QObject::destroyed, this, [this](QObject* d) { letGo(d); });
    hold();
}

void Popover::letGo(QObject* dialog) {
    if (!holders_.removeOne(dialog)) return;
    dialog->removeEventFilter(this);
    disconnect(dialog, nullptr, this, nullptr);
    release();
}

bool Popover::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::Hide && holders_.contains(watched)) letGo(watched);
    return QFrame::eventFilter(watched, e);
}

Popover::Hold::Hold(QWidget* inside) : popover_(Popover::of(inside)) {
    if (popover_) popover_->hold();
}

Popover::Hold::~Hold() {
    if (popover_) popover_->release();
}

void Popover::hold() {
    if (holds_++ == 0 && isVisible()) setHeldLook(true);
}

void Popover::release() {
    if (holds_ == 0 || --holds_ > 0) return;
    // A popover closed meanwhile stays closed.
    if (heldLook_ && isVisible()) setHeldLook(false);
}

void Popover::setHeldLook(bool held) {
    heldLook_ = held;
    const QPoint at = pos();
    // Changing the kind of window hides it for a moment: that is no closing.
    // It gets a new native window too: the window manager may still be
    // letting go of the old one, which then stays unmapped.
    switching_ = true;
    setWindowFlags(held ? Qt::Tool | Qt::FramelessWindowHint : Qt::Popup);
    if (QWindow* w = windowHandle()) w->destroy();
    switching_ = false;
    // The new native window takes the shape afresh.
    clearMask();
    if (held) {
        move(at);
        setMask(QRegion(outline().toFillPolygon().toPolygon()));
        show();
    } else {
        open();
    }
}

void Popover::setInset(int inset) { layout_->setContentsMargins(inset, inset + kArrow, inset, inset); }

QPainterPath Popover::outline() const {
    QPainterPath path;
    const QRectF body(0.5, kArrow + 0.5, width() - 1.0, height() - kArrow - 1.0);
    path.addRoundedRect(body, kRadius, kRadius);
    if (arrowX_ >= 0) {
        QPainterPath arrow;
        arrow.moveTo(arrowX_ - kArrow - 1, kArrow + 1.5);
        arrow.lineTo(arrowX_, 0.5);
        arrow.lineTo(arrowX_ + kArrow + 1, kArrow + 1.5);
        arrow.closeSubpath();
        path = path.united(arrow);
    }
    return path;
}

void Popover::pointAt(int x) {
    arrowX_ = x;
    setMask(QRegion(outline().toFillPolygon().toPolygon()));
    update();
}

void Popover::resizeEvent(QResizeEvent* e) {
    QFrame::resizeEvent(e);
    // Shaped by a mask, which needs no compositor.
    setMask(QRegion(outline().toFillPolygon().toPolygon()));
}

void Popover::open() {
    adjustSize();
    QPoint at(0, 0);
    QRect screen;
    if (anchor_) {
        const QPoint below = anchor_->mapToGlobal(QPoint(anchor_->width() / 2, anchor_->height() + kGap));
        at = QPoint(below.x() - width() / 2, below.y());
        if (QScreen* s = anchor_->screen()) screen = s->availableGeometry();
    }
    arrowX_ = -1;
    if (screen.isValid()) {
        at.setX(std::clamp(at.x(), screen.left() + kGap, std::max(screen.left() + kGap, screen.right() - width() - kGap)));
        // No room below: open above the anchor instead.
        if (anchor_ && at.y() + height() > screen.bottom())
            at.setY(std::max(screen.top(), anchor_->mapToGlobal(QPoint(0, 0)).y() - height() - kGap));
    }
    if (anchor_ && at.y() > anchor_->mapToGlobal(QPoint(0, 0)).y())
        arrowX_ = std::clamp(anchor_->mapToGlobal(QPoint(anchor_->width() / 2, 0)).x() - at.x(), int(kRadius) + kArrow + 2,
                             std::max(int(kRadius) + kArrow + 2, width() - int(kRadius) - kArrow - 2));
    move(at);
    setMask(QRegion(outline().toFillPolygon().toPolygon()));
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
        if (default_ && default_->isVisible() && default_->isEnabled()) default_->click();
        return;
    }
    QFrame::keyPressEvent(e);
}

void Popover::mousePressEvent(QMouseEvent* e) {
    // A press on the anchor while open closes the popover and stops there;
    // replayed to the button it would open the popover again at once. A
    // popover whose button only opens it stays as it is. Any other press
    // outside closes it as usual.
    if (!rect().contains(e->position().toPoint()) && anchor_ && anchor_->isVisible() &&
        anchor_->rect().contains(anchor_->mapFromGlobal(e->globalPosition().toPoint()))) {
        if (!anchorPressCloses_) {
            e->accept();
            return;
        }
        setAttribute(Qt::WA_NoMouseReplay);
    }
    QFrame::mousePressEvent(e);
}

void Popover::hideEvent(QHideEvent* e) {
    QFrame::hideEvent(e);
    if (!switching_ && !closedSent_) {
        closedSent_ = true;
        Q_EMIT closed();
    }
}

void Popover::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor edge = palette().color(QPalette::WindowText);
    edge.setAlphaF(0.28f);
    p.fillRect(rect(), edge);  // what the mask's jagged edge lets through
    p.setPen(QPen(edge, 1));
    p.setBrush(palette().color(QPalette::Window));
    p.drawPath(outline());
}

}  // namespace pictova
