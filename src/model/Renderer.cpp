// Drawing one mark of any kind.

#include "model/Renderer.h"

#include "model/MarkTraits.h"
#include "model/Masker.h"
#include "model/Painting.h"
#include "model/RendererInternal.h"
#include "model/Shadow.h"
#include "model/Stamps.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace pictova::Renderer {

namespace {

using Kind = Annotation::Kind;

// std::max returns its first argument when that is NaN, so the clamps below could not catch a
// damaged value by themselves; NaN and both infinities become the fallback first.
double finiteOr(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

// The size of the picture the marks lie on: the base, or the pixellated copy
// when no base was handed in.
QSizeF pictureSize(const QImage& base, const std::optional<QImage>& pixelated) {
    if (!base.isNull()) return base.size();
    if (pixelated && !pixelated->isNull()) return pixelated->size();
    // A default QSizeF counts as empty, so drawOver paints nothing for it and draw() doesn't treat
    // the picture as reduced.
    return QSizeF();
}

// Draws `picture` as if stretched over (0, 0, size), but only the part that
// falls inside `area` (in the same coordinates), so that a small box of a big
// picture costs only its own pixels.
void drawOver(QPainter& p, const QImage& picture, QSizeF size, const QRectF& area) {
    if (picture.isNull() || size.isEmpty()) return;
    const QRectF whole(QPointF(0, 0), size);
    QRectF target = area.normalized().intersected(whole);
    if (target.isEmpty()) return;
    // The edges grow outwards to whole units, 10.3 to 20.6 becoming 10 to 21, so that an unreduced
    // picture is copied pixel for pixel. This may paint slightly past `area`: callers that need an
    // exact edge set a clip first.
    target = QRectF(QPointF(std::floor(target.left()), std::floor(target.top())),
                    QPointF(std::ceil(target.right()), std::ceil(target.bottom())))
                 .intersected(whole);
    // A picture 500 wide shown as 1000 gives sx = 0.5: a target at x = 200, 100 wide, reads the
    // source at x = 100, 50 wide.
    const double sx = picture.width() / size.width(), sy = picture.height() / size.height();
    const QRectF source(target.x() * sx, target.y() * sy, target.width() * sx, target.height() * sy);
    p.drawImage(target, picture, source);
}

void drawArrow(const Annotation& a, QPainter& p) {
    const QPointF d = a.end - a.start;
    const double len = std::hypot(d.x(), d.y());
    // Written as a negation so that a NaN length is refused too; it also keeps the division by
    // `len` below away from zero.
    if (!(len > 1)) return;
    // The head's length. Line width 3 over a length of 100 gives 18, width 10 gives 40; an arrow
    // only 20 long is held to 12, so that some shaft remains.
    const double h = std::min(std::max(4 * finiteOr(a.lineWidth, 0), 18.0), 0.6 * len);
    const QPointF u = d / len;
    const QPointF b = a.end - h * u;
    // The shaft runs on a fifth of the head's length past its base, so that no seam shows between
    // them, and stops short of the tip, where its thickness would blunt the point.
    p.drawLine(a.start, b + 0.2 * h * u);
    QPainterPath head;
    head.moveTo(a.end);
    // (-u.y, u.x) is the direction turned by a right angle: the two back corners lie 0.55 h to
    // either side of the shaft, making the base 1.1 h wide.
    head.lineTo(b.x() - 0.55 * h * u.y(), b.y() + 0.55 * h * u.x());
    head.lineTo(b.x() + 0.55 * h * u.y(), b.y() - 0.55 * h * u.x());
    head.closeSubpath();
    p.fillPath(head, p.brush());
}

// A solid shape for a filled mark, else its outline.
void fillOrStroke(const Annotation& a, const QPainterPath& path, QPainter& p) {
    if (a.filled)
        p.fillPath(path, p.brush());
    else
        p.strokePath(path, p.pen());
}

void drawRect(const Annotation& a, QPainter& p) { fillOrStroke(a, shapeOf(a), p); }

void drawEllipse(const Annotation& a, QPainter& p) { fillOrStroke(a, shapeOf(a), p); }

void drawHighlight(const Annotation& a, QPainter& p) {
    // Multiplying only darkens: light paper takes the tint while black text stays black. The mode
    // stays set until draw() restores the painter.
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
    p.fillRect(a.box(), a.color.withAlpha(0.45).toQColor());
}

// Needs at least one point, since first() may not be called on an empty list; both callers check
// before calling.
QPainterPath polyline(const QList<QPointF>& points) {
    QPainterPath path;
    path.moveTo(points.first());
    for (qsizetype i = 1; i < points.size(); ++i) path.lineTo(points[i]);
    return path;
}

void drawPen(const Annotation& a, QPainter& p) {
    if (a.points.size() < 2) return;
    p.strokePath(polyline(a.points), p.pen());
}

void drawStep(const Annotation& a, QPainter& p) {
    // Font size 24 gives a radius of 18; sizes below about 18.7 stay at 14.
    const double r = std::max(0.75 * finiteOr(a.fontSize, 0), 14.0);
    const QPointF c = a.start;
    const QRectF disc(c.x() - r, c.y() - r, 2 * r, 2 * r);
    const QColor fill = a.color.toQColor();
    Shadow::paint(p, Painting::upShadow(QColor::fromRgbF(0, 0, 0, 0.35f), QPointF(0, 2), 6),
                  [&](QPainter& q) {
                      QPainterPath path;
                      path.addEllipse(disc);
                      q.fillPath(path, fill);
                  },
                  disc);

    const double ring = std::max(0.12 * r, 2.0);
    QPen pen(Qt::white, ring);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The inset is half the ring's usual width, so the ring's outer edge meets the disc's. Below a
    // radius of about 16.7 the 2-unit minimum takes over and the ring reaches slightly past it.
    p.drawEllipse(disc.adjusted(0.06 * r, 0.06 * r, -0.06 * r, -0.06 * r));

    const ScaledFont font = scaledTextFont(1.05 * r, QFont::Bold);
    const QString digits = QString::number(a.number);
    const QFontMetricsF fm(font.font);
    // The metrics belong to `font.font`; multiplying by its scale brings them to the mark's units,
    // in which the digits are centred on the disc.
    const double w = fm.horizontalAdvance(digits) * font.scale, h = fm.height() * font.scale;
    p.setPen(a.color.luminance() > 0.6 ? Qt::black : Qt::white);
    drawScaledText(p, font, QRectF(c.x() - w / 2, c.y() - h / 2, w, h),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, digits);
}

void drawBlur(const Annotation& a, QSizeF size, const std::optional<QImage>& pixelated, QPainter& p) {
    // With no copy nothing is painted here; flattenInto gives up earlier when there are blur marks
    // and no copy.
    if (!pixelated || pixelated->isNull()) return;
    const QRectF box = a.box();
    // Intersecting keeps the clip already set, such as the picture's frame in flattenInto;
    // replacing it would let the blur spill over the border.
    p.setClipRect(box, Qt::IntersectClip);
    drawOver(p, *pixelated, size, box);
}

void drawSpotlight(const Annotation& a, QPainter& p) {
    QPainterPath path;
    // With the odd-even rule the box, lying inside the huge rectangle, is enclosed twice and so
    // stays clear, while all around it is dimmed. The caller's clip bounds the dimming.
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(-100000, -100000, 200000, 200000);
    path.addRoundedRect(a.box(), 12, 12);
    p.fillPath(path, QColor::fromRgbF(0, 0, 0, 0.55f));
}

void drawMagnify(const Annotation& a, const QImage& base, QSizeF size, const std::optional<QImage>& pixelated,
                 const QList<QRectF>& blurs, const QList<Annotation>& solids, QPainter& p) {
    const QRectF box = a.box();
    if (box.width() <= 4 || box.height() <= 4) return;
    const QPointF c = box.center();

    p.save();
    QPainterPath lens;
    lens.addEllipse(box);
    p.setClipPath(lens, Qt::IntersectClip);
    // Scaling between the two shifts keeps the centre fixed: a point at c + d lands at c + 2d.
    p.translate(c);
    p.scale(2, 2);
    p.translate(-c);
    // Under the doubled scale the lens shows the half-size box around its centre.
    const QRectF source(c.x() - box.width() / 4 - 2, c.y() - box.height() / 4 - 2,
                        box.width() / 2 + 4, box.height() / 2 + 4);
    // For a lens 100 wide centred on x = 200, `source` runs from 173 to 227: the 50 units seen,
    // plus 2 to spare on each side.
    drawOver(p, base, size, source);
    if (pixelated && !pixelated->isNull() && !blurs.isEmpty()) {
        p.save();
        QPainterPath hidden;
        for (const QRectF& r : blurs) hidden.addRect(r.normalized());
        p.setClipPath(hidden, Qt::IntersectClip);
        drawOver(p, *pixelated, size, source);
        p.restore();
    }
    // What a solid mark covers shows as the mark, wherever it lies in the stack.
    for (const Annotation& s : solids)
        if (isSolid(s)) p.fillPath(shapeOf(s), s.color.toQColor());
    // Drops the lens clip and the doubling, so that the ring keeps its own width and its outer
    // half isn't cut off.
    p.restore();

    QPen ring(a.color.toQColor(), std::max(finiteOr(a.lineWidth, 0), 3.0), Qt::SolidLine, Qt::RoundCap,
              Qt::RoundJoin);
    // The ring is centred on the ellipse's edge, so half its width lies outside the box; the area
    // handed to the shadow is widened by that and one unit more.
    const double reach = ring.widthF() / 2 + 1;
    Shadow::paint(p, Painting::upShadow(QColor::fromRgbF(0, 0, 0, 0.4f), QPointF(0, 3), 10),
                  [&](QPainter& q) {
                      QPainterPath path;
                      path.addEllipse(box);
                      q.strokePath(path, ring);
                  },
                  box.adjusted(-reach, -reach, reach, reach));
}

void drawFill(const Annotation& a, const QImage& base, QSizeF size, const QList<QRectF>& blurs,
              const QList<Annotation>& solids, QPainter& p) {
    // A fill mark's line width holds its tolerance in percent: 20 becomes 0.2.
    const std::optional<FillMask> mask = fillMaskEntry(base, a.start, a.lineWidth / 100, blurs, solids);
    if (!mask || mask->bounds.isEmpty()) return;
    const QImage tinted = tintedMask(*mask, a.color);
    if (tinted.isNull()) return;
    // Mask pixels are brought to the marks' coordinates: with a mask 500 wide and a size of 1000,
    // bounds starting at x = 30 are drawn at 60.
    const double sx = size.width() / mask->mask.width(), sy = size.height() / mask->mask.height();
    const QRectF target(mask->bounds.x() * sx, mask->bounds.y() * sy, mask->bounds.width() * sx,
                        mask->bounds.height() * sy);
    p.drawImage(target, tinted);
}

void drawErase(const Annotation& a, QPainter& p) {
    if (a.points.isEmpty()) return;
    // Clearing makes the canvas itself transparent under the stroke, picture and earlier marks
    // alike; only the pen's width and round ends matter, not its colour.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    QPainterPath path = polyline(a.points);
    // A single point gets a tiny stub, which the round caps turn into a dot.
    if (a.points.size() == 1) path.lineTo(a.points.first() + QPointF(0.1, 0));
    p.strokePath(path, p.pen());
}

void drawPatch(const Annotation& a, const QImage& base, QPainter& p) {
    if (base.isNull()) return;
    const QRectF box = a.box();
    // Checked before the casts to int below, which are undefined for NaN and infinite values.
    if (!std::isfinite(box.x()) || !std::isfinite(box.y()) || !std::isfinite(box.right()) ||
        !std::isfinite(box.bottom()))
        return;
    const double W = base.width(), H = base.height();
    const double left = std::max(std::floor(box.left()), 0.0), top = std::max(std::floor(box.top()), 0.0);
    const double right = std::min(std::ceil(box.right()), W), bottom = std::min(std::ceil(box.bottom()), H);
    // A box wholly outside the picture has its edges cross once clamped, giving a negative size,
    // and ends here.
    if (right - left < 1 || bottom - top < 1) return;
    const QRect r(int(left), int(top), int(right - left), int(bottom - top));
    const QImage piece = base.copy(r);
    if (piece.isNull()) return;
    // The old place is painted over before the piece is laid down, so a short shift that overlaps
    // it keeps the whole piece. The piece comes from `base`, so marks drawn earlier don't move
    // with it.
    p.fillRect(r, Masker::surroundColor(base, r).toQColor());
    // The first point is a shift, not a position; without one the piece returns to where it was.
    const QPointF shift = a.points.isEmpty() ? QPointF(0, 0) : a.points.first();
    p.drawImage(QRectF(r).translated(shift), piece);
}

}  // namespace

QPainterPath shapeOf(const Annotation& a) {
    const QRectF box = a.box();
    QPainterPath path;
    if (a.kind == Kind::ellipse) {
        path.addEllipse(box);
    } else if (a.radius && *a.radius > 0) {
        // A box of 100 x 40 with radius 30 gets 20, half its shorter side.
        const double c = std::min(*a.radius, std::min(box.width(), box.height()) / 2);
        path.addRoundedRect(box, c, c);
    } else {
        path.addRect(box);
    }
    return path;
}

QList<Annotation> solidsSeenBy(const QList<Annotation>& marks, qsizetype index) {
    if (index < 0 || index >= marks.size()) return {};
    const MarkSees sees = traitsOf(marks[index].kind).sees;
    if (sees == MarkSees::nothing) return {};
    // A mark that sees only those below stops before its own index: at index 3 it looks at 0 to 2.
    // The result keeps the stack's order, so the lens paints later solids over earlier ones.
    const qsizetype end = sees == MarkSees::below ? index : marks.size();
    QList<Annotation> seen;
    for (qsizetype i = 0; i < end; ++i)
        if (isSolid(marks[i])) seen.append(marks[i]);
    return seen;
}

bool isSolid(const Annotation& mark) {
    if (traitsOf(mark.kind).fill != MarkFill::shape) return false;
    // Even slight transparency lets the picture show through, so only alpha 255 counts.
    if (!mark.filled || mark.color.toQColor().alpha() != 255) return false;
    const QRectF box = mark.box();
    return std::isfinite(box.x()) && std::isfinite(box.y()) && std::isfinite(box.width()) &&
           std::isfinite(box.height()) && !box.isEmpty();
}

namespace {

// A mark moved into the coordinates of a picture reduced by (sx, sy): its
// points and corner radius, which is all that fills, patches and the solid
// marks they see take from their place.
Annotation reducedMark(const Annotation& a, double sx, double sy) {
    // The line width is deliberately copied unscaled: for a fill it is a tolerance, not a length.
    Annotation r = a;
    r.start = QPointF(a.start.x() * sx, a.start.y() * sy);
    r.end = QPointF(a.end.x() * sx, a.end.y() * sy);
    for (QPointF& p : r.points) p = QPointF(p.x() * sx, p.y() * sy);
    if (r.radius) *r.radius *= std::min(sx, sy);
    return r;
}

// Fill and patch marks work on the picture's own pixels: on a reduced picture
// they are worked out at its scale and drawn back at the marks' scale.
void drawOnReduced(const Annotation& mark, const QImage& base, QSizeF size, const QList<QRectF>& blurs,
                   const QList<Annotation>& solids, QPainter& ctx) {
    const double sx = base.width() / size.width(), sy = base.height() / size.height();
    QList<QRectF> reducedBlurs;
    for (const QRectF& b : blurs)
        reducedBlurs.append(QRectF(b.x() * sx, b.y() * sy, b.width() * sx, b.height() * sy));
    QList<Annotation> reducedSolids;
    for (const Annotation& s : solids) reducedSolids.append(reducedMark(s, sx, sy));
    const Annotation reduced = reducedMark(mark, sx, sy);
    // With a base 500 wide shown as 1000, a point at 400 becomes 200 and this doubling puts it
    // back at 400. The restore in draw() undoes it.
    ctx.scale(1 / sx, 1 / sy);
    if (mark.kind == Kind::fill)
        drawFill(reduced, base, base.size(), reducedBlurs, reducedSolids, ctx);
    else
        drawPatch(reduced, base, ctx);
}

}  // namespace

void draw(const Annotation& mark, const QImage& base, const std::optional<QImage>& pixelated,
          const QList<QRectF>& blurs, QPainter& ctx, const QList<Annotation>& solids, QSizeF shown) {
    // The helpers change clip, mode, pen and transform freely and rely on this save; a return
    // before the restore at the end would leak their state into the next mark.
    ctx.save();
    Painting::prepare(ctx);
    ctx.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QColor color = mark.color.toQColor();
    // A width of 0 is no invisible line: Qt draws it as a hairline one pixel wide at any scale.
    const double width = std::max(finiteOr(mark.lineWidth, 0), 0.0);
    ctx.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    ctx.setBrush(color);
    const QSizeF size = shown.isEmpty() ? pictureSize(base, pixelated) : shown;
    const bool reduced = !base.isNull() && !size.isEmpty() && QSizeF(base.size()) != size;

    switch (mark.kind) {
    case Kind::arrow: drawArrow(mark, ctx); break;
    case Kind::line: ctx.drawLine(mark.start, mark.end); break;
    case Kind::rect: drawRect(mark, ctx); break;
    case Kind::ellipse: drawEllipse(mark, ctx); break;
    case Kind::highlight: drawHighlight(mark, ctx); break;
    case Kind::pen: drawPen(mark, ctx); break;
    case Kind::text: drawText(mark, ctx); break;
    case Kind::step: drawStep(mark, ctx); break;
    case Kind::blur: drawBlur(mark, size, pixelated, ctx); break;
    case Kind::spotlight: drawSpotlight(mark, ctx); break;
    case Kind::magnify: drawMagnify(mark, base, size, pixelated, blurs, solids, ctx); break;
    case Kind::stamp: Stamps::draw(ctx, mark.text, mark.box(), mark.color); break;
    // Fill and patch index the base's own pixels, so a reduced base needs the detour; blur and
    // magnify pass `size` to drawOver, which does that mapping itself.
    case Kind::fill:
        if (reduced)
            drawOnReduced(mark, base, size, blurs, solids, ctx);
        else
            drawFill(mark, base, size, blurs, solids, ctx);
        break;
    case Kind::erase: drawErase(mark, ctx); break;
    case Kind::patch:
        if (reduced)
            drawOnReduced(mark, base, size, blurs, solids, ctx);
        else
            drawPatch(mark, base, ctx);
        break;
    }
    ctx.restore();
}

}  // namespace pictova::Renderer
