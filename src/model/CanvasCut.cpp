#include "model/CanvasCut.h"

#include "model/Canvas.h"

#include <algorithm>
#include <cmath>

namespace pictova::CanvasCut {

namespace {

// A canvas point carried back into the picture before orientation (after the
// earlier cuts): the mirror undone first, then the quarter turns.
QPointF unorient(QPointF p, const Orientation& o, QSizeF canvas) {
    const double cw = canvas.width(), ch = canvas.height();
    double x = o.flipped ? cw - p.x() : p.x();
    const double y = p.y();
    switch (o.quarterTurns()) {
    case 1: return QPointF(y, cw - x);
    case 2: return QPointF(cw - x, ch - y);
    case 3: return QPointF(ch - y, x);
    default: return QPointF(x, y);
    }
}

// Whether every tested coordinate of the mark lies strictly inside (a, b)
// along the cut axis: a mark wholly inside a removed band goes with it.
bool insideBand(const Annotation& mark, bool vertical, double a, double b) {
    auto inside = [&](QPointF p) {
        const double v = vertical ? p.x() : p.y();
        return v > a && v < b;
    };
    switch (mark.kind) {
    case Annotation::Kind::text:
    case Annotation::Kind::step: return inside(mark.start);
    case Annotation::Kind::pen:
        if (mark.points.isEmpty()) return false;
        for (QPointF p : mark.points)
            if (!inside(p)) return false;
        return true;
    default: return inside(mark.start) && inside(mark.end);
    }
}

}  // namespace

std::optional<Band> band(const CaptureDoc& doc, bool vertical, Cut::Edge edge, double from, double to) {
    const QSizeF canvas = Canvas::size(doc);
    const double extent = vertical ? canvas.width() : canvas.height();
    const double a = std::round(std::max(0.0, std::min(from, to)));
    const double b = std::round(std::min(std::max(from, to), extent));
    const double w = b - a;
    // At least 2 pixels go, and more than 4 stay.
    if (!(w >= 2 && w < extent - 4)) return std::nullopt;

    // The band as stored: in the picture before orientation, after the earlier cuts.
    const QRectF rect = vertical ? QRectF(a, 0, w, canvas.height()) : QRectF(0, a, canvas.width(), w);
    const Orientation o = doc.orientationOrIdentity();
    const QRectF mapped =
        QRectF(unorient(rect.topLeft(), o, canvas), unorient(rect.bottomRight(), o, canvas)).normalized();
    Band out;
    out.stored.edge = edge;
    if (std::abs(mapped.height() - doc.cutSize().height()) < 1) {
        out.stored.vertical = true;
        out.stored.start = mapped.left();
        out.stored.end = mapped.right();
    } else {
        out.stored.vertical = false;
        out.stored.start = mapped.top();
        out.stored.end = mapped.bottom();
    }

    out.onCanvas.vertical = vertical;
    out.onCanvas.start = a;
    out.onCanvas.end = b;
    out.onCanvas.edge = edge;
    return out;
}

QList<Annotation> closeUp(const QList<Annotation>& marks, const Cut& onCanvas) {
    QList<Annotation> kept;
    for (const Annotation& mark : marks)
        if (!insideBand(mark, onCanvas.vertical, onCanvas.start, onCanvas.end)) kept.append(onCanvas.map(mark));
    return kept;
}

std::optional<QRectF> closeUp(const QRectF& crop, const Cut& onCanvas) {
    const QRectF closed = onCanvas.map(crop);
    if (closed.width() < 2 || closed.height() < 2) return std::nullopt;
    return closed;
}

}  // namespace pictova::CanvasCut
