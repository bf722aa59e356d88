// Measuring and drawing text marks and callouts.

#include "model/Painting.h"
#include "model/Renderer.h"
#include "model/RendererInternal.h"
#include "model/Shadow.h"
#include "platform/Fonts.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace pictova::Renderer {

namespace {

// Shared by measuring and drawing, so that lines break and tabs expand in drawText as they did in
// textBounds.
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs;
constexpr double kLayoutSide = 10000;

// The font size kept within what can be laid out (a damaged record may hold anything).
double fontSizeOf(const Annotation& a) {
    return std::isfinite(a.fontSize) ? std::clamp(a.fontSize, 1.0, kLayoutSide) : 1.0;
}

// Space on each side of the text: a filled mark of size 20 gets 9, an unfilled one none.
double padding(const Annotation& a) { return a.filled ? 0.45 * fontSizeOf(a) : 0.0; }

}  // namespace

ScaledFont scaledTextFont(double pixelSize, QFont::Weight weight) {
    // Fonts are registered only once a QGuiApplication exists; without one this step is skipped.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) Fonts::registerAll();
    const double size = std::isfinite(pixelSize) ? std::clamp(pixelSize, 1.0, kLayoutSide) : 1.0;
    // At least 1, so the division below is safe: 13.4 gives a font of 13 and a scale of about
    // 1.031.
    const double whole = std::max(1.0, std::round(size));
    return {Fonts::ui(whole, weight), size / whole};
}

void drawScaledText(QPainter& p, const ScaledFont& font, const QRectF& rect, int flags, const QString& text) {
    p.save();
    p.setFont(font.font);
    // Moving before scaling keeps the corner in the painter's own units; the size is divided by
    // the scale because the scaling multiplies it back.
    p.translate(rect.topLeft());
    p.scale(font.scale, font.scale);
    p.drawText(QRectF(0, 0, rect.width() / font.scale, rect.height() / font.scale), flags, text);
    p.restore();
}

QRectF textBounds(const Annotation& mark) {
    // A space stands in for empty text, so the box still has the height of a line.
    const QString text = mark.text.isEmpty() ? QStringLiteral(" ") : mark.text;
    const ScaledFont font = scaledTextFont(mark.fontSize, QFont::DemiBold);
    const QFontMetricsF fm(font.font);
    // Divided by the scale, so the layout limit is 10000 in the mark's units whatever the rounding
    // of the font.
    const double side = kLayoutSide / font.scale;
    const QRectF measured = fm.boundingRect(QRectF(0, 0, side, side), kTextFlags, text);
    const double pad = padding(mark);
    // Only the measured size counts; the corner is the mark's start. A filled mark of size 20
    // whose text measures 50.2 wide gets 51 + 18 = 69.
    return QRectF(mark.start, QSizeF(std::ceil(measured.width() * font.scale) + 2 * pad,
                                     std::ceil(measured.height() * font.scale) + 2 * pad));
}

void drawText(const Annotation& mark, QPainter& ctx) {
    if (mark.text.isEmpty()) return;
    const QRectF box = textBounds(mark);
    const double pad = padding(mark);
    const ScaledFont font = scaledTextFont(mark.fontSize, QFont::DemiBold);
    // Inset at the top left only: keeping the full box width leaves the text at least its measured
    // width, so rounding adds no line breaks.
    const QRectF textRect(box.x() + pad, box.y() + pad, box.width(), box.height());

    ctx.save();
    Painting::prepare(ctx);
    // Light colours get black text on the bubble, or a dark halo when unfilled; others get white.
    const bool light = mark.color.luminance() > 0.6;
    if (mark.filled) {
        const double corner = 0.3 * fontSizeOf(mark);
        const QColor bubble = mark.color.toQColor();
        Shadow::paint(ctx, Painting::upShadow(QColor::fromRgbF(0, 0, 0, 0.3f), QPointF(0, 2), 8),
                      [&](QPainter& q) {
                          QPainterPath path;
                          path.addRoundedRect(box, corner, corner);
                          q.fillPath(path, bubble);
                      },
                      box);
        // The text is drawn after the bubble and outside its shadow callback, so it lies on top.
        ctx.setPen(light ? Qt::black : Qt::white);
        drawScaledText(ctx, font, textRect, kTextFlags, mark.text);
    } else {
        ctx.setPen(mark.color.toQColor());
        const QColor halo = light ? QColor::fromRgbF(0, 0, 0, 0.6f) : QColor::fromRgbF(1, 1, 1, 0.6f);
        Shadow::paint(ctx, Painting::upShadow(halo, QPointF(0, 1), 3),
                      [&](QPainter& q) { drawScaledText(q, font, textRect, kTextFlags, mark.text); }, textRect);
    }
    ctx.restore();
}

}  // namespace pictova::Renderer
