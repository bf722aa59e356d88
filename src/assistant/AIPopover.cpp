/*
 * Shows one widget in a borderless pop-up window placed against an anchor button. Opening builds
 * the window as a child of the anchor, sizes it from its layout, shows it and then focuses the
 * content. Being a child is also how an open popover is found again from its anchor. Later layout
 * requests run the same sizing and placing again.
 */
#include "assistant/AIPopover.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace pictova {

namespace {

constexpr int kGap = 4;  // between the button and the popover

}  // namespace

AIPopover::AIPopover(QWidget* content, QWidget* anchor) : QWidget(anchor, Qt::Popup), anchor_(anchor), content_(content) {
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    // One pixel on each side stays free for the edge line that paintEvent() draws.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(content);
}

AIPopover* AIPopover::open(QWidget* content, QWidget* anchor) {
    auto* popover = new AIPopover(content, anchor);
    popover->fit();
    popover->show();
    content->setFocus(Qt::PopupFocusReason);
    return popover;
}

AIPopover* AIPopover::shownAt(QWidget* anchor) {
    if (!anchor) return nullptr;
    for (AIPopover* popover : anchor->findChildren<AIPopover*>(QString(), Qt::FindDirectChildrenOnly))
        if (popover->isVisible()) return popover;
    return nullptr;
}

QRect AIPopover::placement() const {
    const QSize size = this->size();
    if (!anchor_) return QRect(pos(), size);
    const QRect button(anchor_->mapToGlobal(QPoint(0, 0)), anchor_->size());
    QScreen* screen = anchor_->screen() ? anchor_->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), QSize(100000, 100000));

    int x = button.center().x() - size.width() / 2;
    // std::clamp needs its upper bound not below the lower one, hence the max: a popover wider
    // than the screen starts at the left edge. On a screen from 0 to 1919, a width of 382 allows x
    // up to 1538.
    x = std::clamp(x, room.left(), std::max(room.left(), room.right() + 1 - size.width()));
    int y = button.bottom() + 1 + kGap;
    // Goes above only when it overruns below and fits whole above; otherwise it stays below.
    if (y + size.height() > room.bottom() + 1 && button.top() - kGap - size.height() >= room.top())
        y = button.top() - kGap - size.height();
    return QRect(QPoint(x, y), size);
}

void AIPopover::fit() {
    const int width = layout()->totalSizeHint().width();
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width)
                                                     : layout()->totalSizeHint().height();
    resize(width, height);
    // The resize must come first, since placement() reads the present size.
    setGeometry(placement());
}

bool AIPopover::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // The content grew or shrank (another tab, a result): follow it.
    if (event->type() == QEvent::LayoutRequest) fit();
    return handled;
}

void AIPopover::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    QColor edge = palette().color(QPalette::WindowText);
    edge.setAlphaF(0.22f);
    p.setPen(edge);
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void AIPopover::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->globalPosition().toPoint();
    // Set before the base handler runs, because that is what closes a pop-up on an outside press.
    if (!rect().contains(mapFromGlobal(at)) && anchor_ &&
        QRect(anchor_->mapToGlobal(QPoint(0, 0)), anchor_->size()).contains(at)) {
        // The press that closes the popover must not reach the button and open it again.
        setAttribute(Qt::WA_NoMouseReplay);
    }
    QWidget::mousePressEvent(event);
}

}  // namespace pictova
