/*
 * Paints onto in-memory images and computes ink boxes from font metrics rather than from pixels,
 * with both text functions using the same font so that their boxes agree.
 */
#include "support/Drawing.h"

#include "platform/Fonts.h"

#include <QFontMetricsF>
#include <QPainter>

namespace pictova::testing {

QImage canvas(int width, int height, QColor paper) {
    QImage picture(width, height, QImage::Format_RGBA8888_Premultiplied);
    // A new QImage holds uninitialised pixels until filled.
    picture.fill(paper);
    return picture;
}

QRectF drawText(QImage& picture, const QString& text, QPointF origin, double pixelSize, QColor ink) {
    Fonts::registerAll();
    const QFont font = Fonts::ui(pixelSize);
    QPainter p(&picture);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font);
    p.setPen(ink);
    p.drawText(origin, text);
    // Metrics are relative to the baseline origin: a top of -20 with origin y 50 becomes 30.
    return QFontMetricsF(font).tightBoundingRect(text).translated(origin);
}

QRectF inkOf(const QString& text, qsizetype from, qsizetype length, QPointF origin, double pixelSize) {
    Fonts::registerAll();
    const QFontMetricsF metrics(Fonts::ui(pixelSize));
    // The advance of the preceding characters moves the box right; from 0 gives 0.
    const double x = metrics.horizontalAdvance(text.left(from));
    return metrics.tightBoundingRect(text.mid(from, length)).translated(origin + QPointF(x, 0));
}

void fill(QImage& picture, const QRectF& rect, QColor color) {
    QPainter p(&picture);
    p.fillRect(rect, color);
}

bool holds(const QRectF& outer, const QRectF& inner) {
    // Touching edges count, so a rectangle holds itself.
    return outer.left() <= inner.left() && outer.top() <= inner.top() && outer.right() >= inner.right() &&
           outer.bottom() >= inner.bottom();
}

}  // namespace pictova::testing
