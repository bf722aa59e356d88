/*
 * Works out from the document where marks lie, where they can be grabbed and how far they paint.
 * hit() walks the marks from the top down, and hits() picks a test by the kind's traits: distance
 * to a line, a hollow frame or a grown box. Sizes meant for the screen are divided by
 * zoomFactor(), so they look the same at any zoom above its lower limit. bounds() gives the box
 * used for selecting, while paintBounds() adds room for what is drawn outside it.
 */
#include "editor/canvas/CanvasGeometry.h"

#include "model/MarkTraits.h"
#include "model/Renderer.h"

#include <algorithm>
#include <cmath>

namespace pictova::CanvasGeometry {

namespace {

using Kind = Annotation::Kind;

// Handles, bounds and paint area share this radius and so stay in step. Font size 24 gives 18;
// font size 16 would give 12 and is raised to 14.
double stepRadius(const Annotation& a) { return std::max(0.75 * a.fontSize, 14.0); }

QRectF pointsBox(const QList<QPointF>& points) {
    if (points.isEmpty()) return QRectF(0, 0, 0, 0);
    double x0 = points.first().x(), x1 = x0, y0 = points.first().y(), y1 = y0;
    for (const QPointF& p : points) {
        x0 = std::min(x0, p.x());
        x1 = std::max(x1, p.x());
        y0 = std::min(y0, p.y());
        y1 = std::max(y1, p.y());
    }
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

double segmentDistance(QPointF p, QPointF a, QPointF b) {
    const QPointF d = b - a;
    const double len2 = d.x() * d.x() + d.y() * d.y();
    if (len2 <= 0) return std::hypot(p.x() - a.x(), p.y() - a.y());
    // The nearest point of the endless line, held to the segment's ends. With a = (0, 0), b = (10,
    // 0) and p = (13, 4), t is 1.3, clamped to 1, so the distance is 5, measured from b.
    const double t = std::clamp(((p.x() - a.x()) * d.x() + (p.y() - a.y()) * d.y()) / len2, 0.0, 1.0);
    const QPointF q = a + t * d;
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

// A negative amount shrinks the rectangle and can make its size negative, so callers that shrink
// check width and height before using it.
QRectF grown(const QRectF& r, double by) { return r.adjusted(-by, -by, by, by); }

// QRectF::contains is false on the right and bottom edges of an empty
// rectangle; the hit test wants closed rectangles.
bool holds(const QRectF& r, QPointF p) {
    return p.x() >= r.left() && p.x() <= r.right() && p.y() >= r.top() && p.y() <= r.bottom();
}

bool hits(const Annotation& a, QPointF p, double t) {
    const QRectF R = spanned(a.start, a.end);
    const double w = std::max(a.lineWidth, 0.0);
    switch (traitsOf(a.kind).hit) {
    case MarkHit::segment: return segmentDistance(p, a.start, a.end) <= w / 2 + t;
    case MarkHit::outline: {
        if (a.filled) return holds(grown(R, t), p);
        if (!holds(grown(R, w / 2 + t), p)) return false;
        // An unfilled shape is hit only near its edge, so marks under its middle stay reachable.
        // With line width 4 and tolerance 8, a 100 x 60 shape has an 80 x 40 hole; a 20 x 20 one
        // has none and is hit all over.
        const QRectF inner = grown(R, -(w / 2 + t));
        return !(inner.width() > 0 && inner.height() > 0 && holds(inner, p));
    }
    case MarkHit::polyline:
        // A stroke of a single point has no segment and is not hit.
        for (qsizetype i = 1; i < a.points.size(); ++i)
            if (segmentDistance(p, a.points[i - 1], a.points[i]) <= w / 2 + t) return true;
        return false;
    case MarkHit::frame: {
        if (!holds(grown(R, t), p)) return false;
        const QRectF inner = grown(R, -t);
        return !(inner.width() > 0 && inner.height() > 0 && holds(inner, p));
    }
    case MarkHit::bounds: break;
    }
    return holds(grown(bounds(a), t), p);
}

}  // namespace

double zoomFactor(double m) {
    // Tested first because std::max would hand a NaN in its first argument straight back.
    if (std::isnan(m)) return 1;
    return std::max(m, kMinMagnification);
}

QRectF canvasRect(const CaptureDoc& doc) {
    // A crop is returned as it stands; only the uncropped size is turned, so 800 x 600 becomes 600
    // x 800 after one or three quarter turns.
    if (doc.crop) return *doc.crop;
    QSizeF size = doc.cutSize();
    if (doc.orientation && doc.orientation->quarterTurns() % 2) size.transpose();
    return QRectF(QPointF(0, 0), size);
}

QRectF spanned(QPointF a, QPointF b) {
    return QRectF(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
}

QList<QPointF> handles(const Annotation& a, double m) {
    m = zoomFactor(m);
    switch (traitsOf(a.kind).handles) {
    case MarkHandles::none: return {};
    case MarkHandles::textCorner: {
        const QRectF box = Renderer::textBounds(a);
        return {QPointF(box.right() + 6 / m, box.bottom() + 6 / m)};
    }
    case MarkHandles::badgeCorner: {
        const double r = stepRadius(a);
        return {a.start + QPointF(r, r)};
    }
    case MarkHandles::ends: break;
    }
    // Start comes first: CanvasGesture takes handle 0 for the start point.
    return {a.start, a.end};
}

QRectF bounds(const Annotation& a) {
    switch (a.kind) {
    case Kind::pen: return pointsBox(a.points);
    case Kind::erase: {
        if (a.points.isEmpty()) return QRectF(0, 0, 0, 0);
        return grown(pointsBox(a.points), std::max(a.lineWidth, 0.0) / 2);
    }
    case Kind::text: return Renderer::textBounds(a);
    case Kind::step: {
        const double r = stepRadius(a);
        return QRectF(a.start.x() - r, a.start.y() - r, 2 * r, 2 * r);
    }
    case Kind::fill: return QRectF(a.start.x() - 12, a.start.y() - 12, 24, 24);
    case Kind::patch: {
        // A patch's first point is a shift from its start and end, not a position in the picture.
        const QPointF shift = a.points.isEmpty() ? QPointF() : a.points.first();
        return spanned(a.start, a.end).translated(shift);
    }
    default: return spanned(a.start, a.end);
    }
}

std::optional<int> hit(const CaptureDoc& doc, QPointF p, double m) {
    // Eight screen points: 16 picture pixels at half size, 4 at double.
    const double t = 8 / zoomFactor(m);
    for (int i = int(doc.annotations.size()) - 1; i >= 0; --i)
        if (hits(doc.annotations[i], p, t)) return i;
    return std::nullopt;
}

QPointF constrain(QPointF p, QPointF start, Annotation::Kind kind) {
    const QPointF d = p - start;
    if (kind == Kind::arrow || kind == Kind::line) {
        const double len = std::hypot(d.x(), d.y());
        const double step = M_PI / 4;
        // Rounds the direction to a multiple of 45 degrees and keeps the length. A drag of (10, 1)
        // lies near 6 degrees and becomes level, about 10.05 long.
        const double angle = std::round(std::atan2(d.y(), d.x()) / step) * step;
        return start + len * QPointF(std::cos(angle), std::sin(angle));
    }
    // The longer side wins and each axis keeps its sign: (30, -12) becomes (30, -30). A zero
    // counts as positive, so (0, -20) becomes (20, -20).
    const double s = std::max(std::abs(d.x()), std::abs(d.y()));
    return start + QPointF(d.x() < 0 ? -s : s, d.y() < 0 ? -s : s);
}

std::optional<QRectF> paintBounds(const Annotation& a) {
    const double w = std::isfinite(a.lineWidth) ? std::max(a.lineWidth, 0.0) : 0;
    switch (a.kind) {
    case Kind::spotlight:
    case Kind::fill: return std::nullopt;
    case Kind::arrow:
    // The 4 * w term takes over from 18 above a line width of 4.5: width 2 gives a margin of 24,
    // width 6 one of 34.
    case Kind::line: return grown(spanned(a.start, a.end), std::max(4 * w, 18.0) + w + 4);
    case Kind::pen:
    case Kind::erase: return grown(pointsBox(a.points), w + 4);
    case Kind::text: return grown(Renderer::textBounds(a), 0.5 * std::max(a.fontSize, 0.0) + 16);
    case Kind::step: return grown(bounds(a), stepRadius(a) * 0.3 + 20);
    // Covers both the unshifted rectangle and the shifted one.
    case Kind::patch: return grown(spanned(a.start, a.end).united(bounds(a)), 4);
    case Kind::stamp: {
        const QRectF box = spanned(a.start, a.end);
        return grown(box, 0.2 * std::max(box.width(), box.height()) + 20);
    }
    default: return grown(spanned(a.start, a.end), w + 24);
    }
}

}  // namespace pictova::CanvasGeometry
