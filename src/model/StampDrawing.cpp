// Drawing stamps: symbols with a glow, the four cursors, emoji and the
// user's pictures.

#include "model/Shadow.h"
#include "model/StampPictures.h"
#include "model/Stamps.h"
#include "platform/Fonts.h"
#include "platform/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

namespace pictova::Stamps {

namespace {

// Black on light colours, white on the rest.
QColor contrastGrey(const RGBA& c) { return c.luminance() > 0.6 ? QColor(0, 0, 0) : QColor(255, 255, 255); }

QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

// Shadow offsets below follow the drawing convention of the marks: given
// with y pointing up, so (0, d) lies d pixels towards the top.
Shadow::Params shadowUp(double dx, double dy, double blur, const QColor& color) {
    return {QPointF(dx, -dy), blur, color};
}

// Symbols that paint a black or white glyph onto a shape in the tint.
bool isTwoColour(const QString& symbol) {
    return symbol.contains(QLatin1String(".circle.fill")) || symbol.contains(QLatin1String(".square.fill")) ||
           symbol.contains(QLatin1String("triangle.fill")) || symbol.contains(QLatin1String("delete.left.fill"));
}

// A size fitted into the rectangle keeping its proportions, centred; the
// rectangle itself when the size is empty.
QRectF fitted(const QSizeF& size, const QRectF& r) {
    if (!(size.width() > 0) || !(size.height() > 0)) return r;
    const double k = std::min(r.width() / size.width(), r.height() / size.height());
    const QSizeF s(size.width() * k, size.height() * k);
    return QRectF(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2, s.width(), s.height());
}

// The size the rectangle takes on the painter's device, in device pixels.
QSizeF deviceSize(const QPainter& p, const QRectF& r) {
    const double ratio = p.device() ? std::max(1.0, p.device()->devicePixelRatioF()) : 1.0;
    const QSizeF s = p.combinedTransform().mapRect(r).size() * ratio;
    return std::isfinite(s.width()) && std::isfinite(s.height()) ? s : QSizeF();
}

// Symbols are square.
QRectF fittedSquare(const QRectF& r) { return fitted(QSizeF(1, 1), r); }

// The emoji font comes first: characters such as U+2764 also have plain text
// forms in the text font, and the emoji form is the one wanted.
QFont emojiFont(double pixelSize) {
    QFont f = Fonts::ui(pixelSize);
    f.setFamilies({Fonts::emojiFamily(), Fonts::uiFamily()});
    return f;
}

void drawEmoji(QPainter& p, const QString& text, const QRectF& r, double side) {
    Fonts::registerAll();
    const QFont first = emojiFont(0.82 * side);
    const QSizeF t = QFontMetricsF(first).size(Qt::TextSingleLine, text);
    const double k = std::min(r.width() / std::max(t.width(), 1.0), r.height() / std::max(t.height(), 1.0));
    const QFont font = emojiFont(std::min(k, 1.2) * first.pixelSize());
    const QSizeF t2 = QFontMetricsF(font).size(Qt::TextSingleLine, text);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRectF(r.center().x() - t2.width() / 2, r.center().y() - t2.height() / 2, t2.width(), t2.height()),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine, text);
}

void drawSymbol(QPainter& p, const QString& symbol, const QRectF& r, double side, const RGBA& tint) {
    if (!Symbols::has(symbol)) return;
    const QColor mark = tint.toQColor();
    const QColor grey = contrastGrey(tint);
    const bool two = isTwoColour(symbol);
    const QRectF target = fittedSquare(r);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    Shadow::paint(
        p, shadowUp(0, 0, 0.08 * side, withAlpha(grey, 0.7)),
        [&](QPainter& q) {
            Symbols::draw(q, symbol, target, QFont::DemiBold, two ? grey : mark, two ? mark : QColor());
        },
        target.adjusted(-0.05 * side, -0.05 * side, 0.05 * side, 0.05 * side));
}

// "hand" and "ibeam": a white symbol over a black outline made of four
// shifted copies, each casting a soft shadow.
void drawSymbolCursor(QPainter& p, const QString& symbol, const QRectF& r, double side) {
    if (!Symbols::has(symbol)) return;
    const QRectF target = fittedSquare(r);
    const double w = std::max(0.035 * side, 1.0);
    const Shadow::Params shadow = shadowUp(0, 0.03 * side, 0.08 * side, QColor(0, 0, 0, 102));
    for (QPointF d : {QPointF(-w, 0), QPointF(w, 0), QPointF(0, -w), QPointF(0, w)}) {
        const QRectF moved = target.translated(d);
        Shadow::paint(
            p, shadow, [&](QPainter& q) { Symbols::draw(q, symbol, moved, QFont::Bold, Qt::black); },
            moved.adjusted(-0.05 * side, -0.05 * side, 0.05 * side, 0.05 * side));
    }
    Symbols::draw(p, symbol, target, QFont::Bold, Qt::white);
}

// "arrow" and "click": vector pointers in units of the design box.
void drawPointer(QPainter& p, bool click, const QRectF& r) {
    const QSizeF box = click ? QSizeF(19, 22) : QSizeF(12.5, 19.5);
    const double u = std::min(r.width() / box.width(), r.height() / box.height());
    const double bx = r.center().x() - box.width() * u / 2;
    const double by = r.center().y() - box.height() * u / 2;
    const QPointF tip = click ? QPointF(bx + 6.5 * u, by + 2.5 * u) : QPointF(bx + 0.3 * u, by + 0.3 * u);
    p.setRenderHint(QPainter::Antialiasing);

    if (click) {
        // Five red rays fanning out above the tip, from left to right.
        p.save();
        p.setPen(QPen(QColor(255, 59, 48), 1.3 * u, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 5; ++i) {
            const double a = (-171.0 + 43.2 * i) * M_PI / 180.0;
            const QPointF dir(std::cos(a), std::sin(a));
            p.drawLine(tip + 2.6 * u * dir, tip + 5.6 * u * dir);
        }
        p.restore();
    }

    static constexpr std::array<QPointF, 7> kBody{{{0, 0}, {0, 16.2}, {3.9, 12.6}, {6.6, 18.9}, {9.4, 17.7},
                                                   {6.7, 11.6}, {11.8, 11.6}}};
    QPolygonF poly;
    for (QPointF q : kBody) poly << tip + q * u;
    QPainterPath body;
    body.addPolygon(poly);
    body.closeSubpath();

    const QPen outline(Qt::black, 1.1 * u, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    Shadow::paint(
        p, shadowUp(0, 0.8 * u, 1.6 * u, QColor(0, 0, 0, 102)),
        [&](QPainter& q) {
            q.setPen(outline);
            q.setBrush(Qt::NoBrush);
            q.drawPath(body);
        },
        body.boundingRect().adjusted(-u, -u, u, u));
    p.fillPath(body, Qt::white);
}

void drawCursor(QPainter& p, const QString& name, const QRectF& r, double side) {
    if (name == QLatin1String("hand"))
        drawSymbolCursor(p, QStringLiteral("hand.point.up.left.fill"), r, side);
    else if (name == QLatin1String("ibeam"))
        drawSymbolCursor(p, QStringLiteral("character.cursor.ibeam"), r, side);
    else
        drawPointer(p, name == QLatin1String("click"), r);
}

}  // namespace

void draw(QPainter& p, const QString& ref, const QRectF& box, const RGBA& tint) {
    const QRectF r = box.normalized();
    if (!(r.width() > 1) || !(r.height() > 1) || !p.isActive()) return;
    const QString v = value(ref);
    const double side = std::min(r.width(), r.height());
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (ref.startsWith(QLatin1String("emoji:"))) {
        drawEmoji(p, v, r, side);
    } else if (ref.startsWith(QLatin1String("cursor:"))) {
        drawCursor(p, v, r, side);
    } else if (ref.startsWith(QLatin1String("sf:"))) {
        drawSymbol(p, v, r, side, tint);
    } else if (ref.startsWith(QLatin1String("file:"))) {
        if (const auto pic = StampPictures::get(ref, deviceSize(p, r)))
            StampPictures::draw(p, *pic, fitted(pic->size, r));
    }
    p.restore();
}

QImage preview(const QString& ref, const RGBA& tint, double side, double devicePixelRatio) {
    if (!std::isfinite(side) || !std::isfinite(devicePixelRatio) || devicePixelRatio <= 0) return QImage();
    const int px = int(std::ceil(side * devicePixelRatio));
    if (px < 1 || px > 4096) return QImage();
    QImage img(px, px, QImage::Format_RGBA8888_Premultiplied);
    if (img.isNull()) return img;
    img.fill(Qt::transparent);
    img.setDevicePixelRatio(devicePixelRatio);
    QPainter p(&img);
    const double s = px / devicePixelRatio;
    draw(p, ref, QRectF(2, 2, s - 4, s - 4), tint);
    return img;
}

}  // namespace pictova::Stamps
