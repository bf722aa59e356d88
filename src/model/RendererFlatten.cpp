// Flattening a document into its finished picture.

#include "model/Cutter.h"
#include "model/Painting.h"
#include "model/Renderer.h"
#include "model/RendererInternal.h"
#include "model/Shadow.h"
#include "platform/PictureLimits.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace pictova::Renderer {

namespace {

// A corner radius limited to what a rectangle of this size can hold.
double fitRadius(double radius, const QRectF& r) {
    if (!std::isfinite(radius) || radius <= 0) return 0;
    return std::min(radius, std::min(r.width(), r.height()) / 2);
}

QPainterPath roundedRect(const QRectF& r, double radius) {
    QPainterPath path;
    if (radius > 0)
        path.addRoundedRect(r, radius, radius);
    else
        path.addRect(r);
    return path;
}

// Draws the soft shadow that a filled rounded rectangle casts. A wide blur is
// worked out on a reduced copy of the shape (a Gaussian that wide has no
// detail to lose) and laid back at full size. With `onlyOutside`, the part
// that the opaque shape will cover anyway is not drawn.
void castFrameShadow(QPainter& p, const QRectF& shape, double radius, const Shadow::Params& params,
                     bool onlyOutside) {
    const double sigma = Shadow::sigmaForBlur(params.blur);
    const double k = std::max(1.0, std::floor(sigma / 4));
    const int sw = int(std::ceil(shape.width() / k)) + 2, sh = int(std::ceil(shape.height() / k)) + 2;
    QImage small = Painting::blank(sw, sh);
    if (small.isNull()) return;
    {
        QPainter sp(&small);
        Painting::prepare(sp);
        sp.translate(1, 1);
        sp.scale(1 / k, 1 / k);
        sp.fillPath(roundedRect(QRectF(QPointF(0, 0), shape.size()), radius), Qt::black);
    }
    Shadow::Params reduced = params;
    reduced.offset = QPointF(0, 0);
    reduced.blur = params.blur / k;
    QPoint origin;
    const QImage cast = Shadow::cast(small, reduced, &origin);
    if (cast.isNull()) return;

    // Where the reduced picture's pixels land at full size.
    const QPointF topLeft = shape.topLeft() + (QPointF(origin) - QPointF(1, 1)) * k + params.offset;
    const QRectF whole(topLeft, QSizeF(cast.width() * k, cast.height() * k));
    auto draw = [&](const QRectF& part) {
        const QRectF target = part.intersected(whole);
        if (target.isEmpty()) return;
        const QRectF source((target.x() - topLeft.x()) / k, (target.y() - topLeft.y()) / k,
                            target.width() / k, target.height() / k);
        p.drawImage(target, cast, source);
    };
    if (!onlyOutside) {
        draw(whole);
        return;
    }
    // The covered middle: the shape inset by its corner radius and a pixel.
    const QRectF covered = shape.adjusted(radius + 1, radius + 1, -radius - 1, -radius - 1);
    if (covered.isEmpty()) {
        draw(whole);
        return;
    }
    draw(QRectF(QPointF(whole.left(), whole.top()), QPointF(whole.right(), covered.top())));
    draw(QRectF(QPointF(whole.left(), covered.bottom()), QPointF(whole.right(), whole.bottom())));
    draw(QRectF(QPointF(whole.left(), covered.top()), QPointF(covered.left(), covered.bottom())));
    draw(QRectF(QPointF(covered.right(), covered.top()), QPointF(whole.right(), covered.bottom())));
}

bool finiteRect(const QRectF& r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

}  // namespace

namespace {

// Flattens the document onto a canvas of the finished picture's size, or,
// with a `maxSide`, onto one reduced so that its longer side is at most that
// (as `thumbnail` would reduce the finished picture), drawing everything at
// that scale: the canvas then costs what the reduced picture does.
std::optional<QImage> flattenInto(const QImage& base, const CaptureDoc& doc,
                                  const std::optional<QImage>& pixelatedIn, bool cutsApplied,
                                  std::optional<double> maxSide, std::optional<QSize> pictureSize) {
    if (base.isNull()) return std::nullopt;
    const QImage b = Painting::standard(cutsApplied ? base : Cutter::apply(base, doc.cutList()));
    if (b.isNull()) return std::nullopt;
    // The size of the picture that `b` shows: its own, unless it was read reduced.
    const QSize full = pictureSize && !pictureSize->isEmpty() ? *pictureSize : b.size();

    // The frame: the crop, or the whole working picture. Its size is the
    // picture's own, never the one a record states: a damaged record must not
    // make a canvas of a size the picture doesn't have.
    QRectF f;
    if (doc.crop)
        f = doc.crop->normalized();
    else
        f = QRectF(QPointF(0, 0), QSizeF(full));
    if (!finiteRect(f)) return std::nullopt;
    f = QRectF(QPointF(std::floor(f.left()), std::floor(f.top())),
               QPointF(std::ceil(f.right()), std::ceil(f.bottom())));

    const Effects& fx = doc.effects;
    const double bw = fx.border ? fx.borderWidth : 0;
    const double m = fx.shadow ? std::max(24.0, 0.04 * std::min(f.width(), f.height())) : 0;
    const double cw = f.width() + 2 * bw + 2 * m, ch = f.height() + 2 * bw + 2 * m;
    if (!std::isfinite(cw) || !std::isfinite(ch) || cw >= INT_MAX || ch >= INT_MAX ||
        !PictureLimits::fits(std::max(1, int(cw)), std::max(1, int(ch))))
        return std::nullopt;
    const int fullW = std::max(1, int(cw)), fullH = std::max(1, int(ch));
    int outW = fullW, outH = fullH;
    if (maxSide) {
        if (!std::isfinite(*maxSide)) return std::nullopt;
        // The sizes `thumbnail` gives, worked out the same way.
        const double longer = std::max(fullW, fullH);
        if (*maxSide < longer) {
            outW = std::max(1, int(std::floor(fullW * *maxSide / longer + 1e-9)));
            outH = std::max(1, int(std::floor(fullH * *maxSide / longer + 1e-9)));
        }
    }
    std::optional<QImage> made = makeContext(outW, outH);
    if (!made) return std::nullopt;
    QImage canvas = std::move(*made);
    made.reset();

    QList<QRectF> blurs;
    for (const Annotation& a : doc.annotations)
        if (a.kind == Annotation::Kind::blur) blurs.append(a.box());

    // The pixellated copy: the caller's when it fits this picture, else our
    // own, made only where blur marks show it (they and the lenses over them
    // draw it clipped to the blur boxes). A blur mark hides something: without
    // a pixellated copy, give nothing rather than a picture that shows it.
    std::optional<QImage> pix;
    // A picture read reduced is pixellated at its scale, in the cells of the
    // full picture reduced alike.
    const double sx = double(b.width()) / full.width(), sy = double(b.height()) / full.height();
    if (pixelatedIn && !pixelatedIn->isNull() && pixelatedIn->size() == b.size()) {
        pix = pixelatedIn;
    } else if (!blurs.isEmpty() && full == b.size()) {
        pix = pixelatedWithin(b, blurs);
    } else if (!blurs.isEmpty()) {
        QList<QRectF> areas;
        for (const QRectF& r : blurs) areas.append(QRectF(r.x() * sx, r.y() * sy, r.width() * sx, r.height() * sy));
        pix = pixelatedWithin(b, areas, cellFor(full) * std::min(sx, sy));
    }
    if (!blurs.isEmpty() && !pix) return std::nullopt;

    QPainter p(&canvas);
    Painting::prepare(p);
    const bool reduced = outW != fullW || outH != fullH;
    if (reduced) p.scale(double(outW) / fullW, double(outH) / fullH);
    const QTransform toCanvas = p.transform();

    const QRectF outer(m, m, f.width() + 2 * bw, f.height() + 2 * bw);
    const double outerRadius = fitRadius(fx.cornerRadius, outer);
    const QPainterPath outerShape = roundedRect(outer, outerRadius);
    const QColor borderColor = fx.borderColor.toQColor();

    if (fx.shadow) {
        const QColor fill = fx.border ? borderColor : QColor(Qt::white);
        const Shadow::Params params =
            Painting::upShadow(QColor::fromRgbF(0, 0, 0, 0.45f), QPointF(0, 0.3 * m), 0.8 * m);
        castFrameShadow(p, outer, outerRadius, params, fill.alpha() == 255);
        p.fillPath(outerShape, fill);
    }
    if (fx.border) p.fillPath(outerShape, borderColor);

    // The picture's own place, on whole pixels so that it is copied sharp.
    const QRect inner(int(std::round(m + bw)), int(std::round(m + bw)), int(f.width()), int(f.height()));
    const double innerRadius = fitRadius(fx.cornerRadius - bw, inner);

    // Rounded picture corners: keep what lies under each corner now, and lay
    // it back outside the rounded edge (antialiased) once everything is drawn.
    struct Corner {
        QRect rect;
        QImage before;
    };
    std::array<Corner, 4> corners;
    const int cs = innerRadius > 0 ? int(std::ceil(innerRadius)) + 1 : 0;
    if (cs > 0) {
        const QSize side(std::min(cs, inner.width()), std::min(cs, inner.height()));
        corners[0].rect = QRect(inner.topLeft(), side);
        corners[1].rect = QRect(QPoint(inner.right() + 1 - side.width(), inner.top()), side);
        corners[2].rect = QRect(QPoint(inner.left(), inner.bottom() + 1 - side.height()), side);
        corners[3].rect = QRect(QPoint(inner.right() + 1 - side.width(), inner.bottom() + 1 - side.height()), side);
        for (Corner& c : corners) {
            c.rect = toCanvas.mapRect(QRectF(c.rect)).toAlignedRect() & canvas.rect();
            c.before = canvas.copy(c.rect);
        }
    }

    p.save();
    p.setClipRect(inner);
    p.translate(inner.x() - f.x(), inner.y() - f.y());
    if (reduced) {
        // Reduced smoothly first: drawn straight at a small scale, a picture
        // would be sampled, not averaged.
        const QSizeF device = toCanvas.mapRect(QRectF(QPointF(0, 0), QSizeF(full))).size();
        const QImage small = b.scaled(std::max(1, int(std::ceil(device.width()))),
                                      std::max(1, int(std::ceil(device.height()))), Qt::IgnoreAspectRatio,
                                      Qt::SmoothTransformation);
        p.drawImage(QRectF(QPointF(0, 0), QSizeF(full)), small);
    } else if (full != b.size()) {
        p.drawImage(QRectF(QPointF(0, 0), QSizeF(full)), b);
    } else {
        p.drawImage(QPointF(0, 0), b);
    }

    for (qsizetype i = 0; i < doc.annotations.size(); ++i)
        draw(doc.annotations[i], b, pix, blurs, p, solidsSeenBy(doc.annotations, i), QSizeF(full));
    p.restore();

    if (cs > 0) {
        const QPainterPath keep = toCanvas.map(roundedRect(QRectF(inner), innerRadius));
        p.resetTransform();
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (const Corner& c : corners) {
            if (c.before.isNull()) continue;
            QPainterPath outside;
            outside.addRect(QRectF(c.rect));
            outside = outside.subtracted(keep);
            QBrush brush(c.before);
            brush.setTransform(QTransform::fromTranslate(c.rect.x(), c.rect.y()));
            p.fillPath(outside, brush);
        }
    }
    p.end();
    return canvas;
}

}  // namespace

std::optional<QImage> flatten(const QImage& base, const CaptureDoc& doc,
                              const std::optional<QImage>& pixelated, bool cutsApplied) {
    return flattenInto(base, doc, pixelated, cutsApplied, std::nullopt, std::nullopt);
}

std::optional<QImage> flattenThumbnail(const QImage& base, const CaptureDoc& doc, double maxSide,
                                       bool cutsApplied, std::optional<QSize> pictureSize) {
    return flattenInto(base, doc, std::nullopt, cutsApplied, maxSide, cutsApplied ? pictureSize : std::nullopt);
}

}  // namespace pictova::Renderer
