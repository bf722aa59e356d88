#include "shell/TrayPicture.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>

namespace pictova::TrayPicture {

namespace {

QPainterPath brackets() {
    QPainterPath path;
    const auto bracket = [&](QPointF a, QPointF b, QPointF c) {
        path.moveTo(a);
        path.lineTo(b);
        path.lineTo(c);
    };
    bracket({2, 6.5}, {2, 2}, {6.5, 2});
    bracket({16, 6.5}, {16, 2}, {11.5, 2});
    bracket({2, 11.5}, {2, 16}, {6.5, 16});
    bracket({16, 11.5}, {16, 16}, {11.5, 16});
    return path;
}

QPainterPath star() {
    QPainterPath path;
    const double c = 9, r = 4.6, k = 0.34 * r;
    path.moveTo(c, c - r);
    path.cubicTo(c, c - k, c + k, c, c + r, c);
    path.cubicTo(c + k, c, c, c + k, c, c + r);
    path.cubicTo(c, c + k, c - k, c, c - r, c);
    path.cubicTo(c - k, c, c, c - k, c, c - r);
    return path;
}

}  // namespace

Look lookFor(const std::optional<QColor>& advertised, const QPalette& palette) {
    if (advertised && advertised->isValid()) return {*advertised, std::nullopt};
    const QColor ink = palette.color(QPalette::Active, QPalette::WindowText);
    const QColor rim = ink.lightnessF() < 0.5 ? QColor(255, 255, 255, 230) : QColor(0, 0, 0, 230);
    return {ink, rim};
}

QIcon icon(const Look& look) {
    QIcon icon;
    for (int side : {18, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(side / 18.0, side / 18.0);
        const QPainterPath lines = brackets();
        const QPainterPath shape = star();
        if (look.outline) {
            // The rim first, the ink over it.
            const QPen rim(*look.outline, 1.8 + 2 * 1.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            p.strokePath(lines, rim);
            p.strokePath(shape, rim);
        }
        p.setPen(QPen(look.ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(lines);
        p.setPen(Qt::NoPen);
        p.setBrush(look.ink);
        p.drawPath(shape);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace pictova::TrayPicture
