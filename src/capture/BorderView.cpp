#include "capture/BorderView.h"

#include <QBitmap>
#include <QImage>
#include <QPainter>
#include <QPen>

namespace pictova {

namespace {
const QColor kAmber = QColor::fromRgbF(1, 0.76f, 0.29f, 1);
constexpr double kLineWidth = 3;
constexpr double kInset = 2;
constexpr double kRadius = 4;
}  // namespace

BorderView::BorderView() {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                   Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
                   Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Opaque: the window's shape, not its alpha, leaves the rest of the
    // screen visible, which works with and without a compositor.
    QPalette p = palette();
    p.setColor(QPalette::Window, kAmber);
    setPalette(p);
    setAutoFillBackground(true);
}

void BorderView::draw(QPainter& painter, const QSize& size) {
    // Drawn without antialiasing so that the painted pixels and the window's
    // shape are the same pixels.
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(kAmber, kLineWidth);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    // 10 on, 6 off; Qt counts dashes in line widths.
    pen.setDashPattern({10 / kLineWidth, 6 / kLineWidth});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRectF bounds = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(kInset, kInset, -kInset, -kInset);
    painter.drawRoundedRect(bounds, kRadius, kRadius);
}

QRegion BorderView::dashRegion(const QSize& size) {
    if (size.width() <= 2 * kOutset || size.height() <= 2 * kOutset)
        return {};
    QImage shape(size, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        QPainter painter(&shape);
        draw(painter, size);
    }
    const QRegion dashes(QBitmap::fromImage(shape.createAlphaMask()));
    const QRect window(QPoint(0, 0), size);
    const QRect area = window.adjusted(kOutset, kOutset, -kOutset, -kOutset);
    return dashes.intersected(QRegion(window).subtracted(QRegion(area)));
}

void BorderView::cover(const QRect& area) {
    const QRect frame = area.adjusted(-kOutset, -kOutset, kOutset, kOutset);
    setGeometry(frame);
    setMask(dashRegion(frame.size()));
}

void BorderView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    draw(painter, size());
}

}  // namespace pictova
