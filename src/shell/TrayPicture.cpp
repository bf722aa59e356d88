/*
 * Paints the tray icon from vector paths at whatever size is requested. lookFor chooses the
 * colours and icon wraps them in an engine, which draws a size on its first request and keeps the
 * pixmap for the next. Mode and state are ignored, so a disabled icon looks like an enabled one.
 */
#include "shell/TrayPicture.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>

#include <map>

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

// Each side curves inward because its control points lie on the axes, k = 1.564 from the centre:
// from the top tip (9, 4.4) to the right one (13.6, 9) by way of (9, 7.436) and (10.564, 9).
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

QPixmap draw(const Look& look, int side) {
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
        // The rim is 4 units wide under a stroke of 1.8, so 1.1 shows on either side of it.
        p.strokePath(lines, rim);
        p.strokePath(shape, rim);
    }
    p.setPen(QPen(look.ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // No brush is set yet, so the open brackets are stroked and not filled; the star below is the
    // reverse.
    p.drawPath(lines);
    p.setPen(Qt::NoPen);
    p.setBrush(look.ink);
    p.drawPath(shape);
    p.end();
    return pixmap;
}

// Draws the picture at the size it is asked for, when it is first asked
// for: a tray shows one size, and making the icon costs nothing before it.
class Engine final : public QIconEngine {
public:
    explicit Engine(Look look) : look_(std::move(look)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min(size.width(), size.height());
        if (side <= 0) return {};
        auto it = drawn_.find(side);
        if (it == drawn_.end()) it = drawn_.emplace(side, draw(look_, side)).first;
        return it->second;
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const int side = std::min(rect.width(), rect.height());
        // Asks for device pixels: a 22-unit place at a ratio of 2 needs a 44-pixel picture, which
        // is then marked with the ratio to cover 22 again.
        QPixmap picture = pixmap(QSize(side, side) * ratio, mode, state);
        if (picture.isNull()) return;
        picture.setDevicePixelRatio(ratio);
        QRect place(0, 0, side, side);
        place.moveCenter(rect.center());
        painter->drawPixmap(place, picture);
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (int side : {18, 22, 24, 32, 48, 64}) sizes.append(QSize(side, side));
        return sizes;
    }
    // The copy starts with no drawn sizes and makes its own on request.
    QIconEngine* clone() const override { return new Engine(look_); }
    QString key() const override { return QStringLiteral("PictovaTrayPicture"); }

private:
    Look look_;
    std::map<int, QPixmap> drawn_;
};

}  // namespace

Look lookFor(const std::optional<QColor>& advertised, const QPalette& palette) {
    // An invalid colour counts as none advertised.
    if (advertised && advertised->isValid()) return {*advertised, std::nullopt};
    const QColor ink = palette.color(QPalette::Active, QPalette::WindowText);
    const QColor rim = ink.lightnessF() < 0.5 ? QColor(255, 255, 255, 230) : QColor(0, 0, 0, 230);
    return {ink, rim};
}

// The icon takes ownership of the engine.
QIcon icon(const Look& look) { return QIcon(new Engine(look)); }

}  // namespace pictova::TrayPicture
