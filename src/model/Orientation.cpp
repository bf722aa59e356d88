// Turning and mirroring: composition, mapping of points, rectangles and marks,
// and the turned picture.

#include "model/CaptureDoc.h"
#include "model/Painting.h"
#include "model/Renderer.h"

#include <QImage>
#include <QTransform>

namespace pictova {

// This orientation acts first and op second; turns are stored as applied before the mirror. Moving
// op's turns ahead of an existing mirror reverses their direction, hence the subtraction: flipped
// with 0 turns, then 1 turn, gives -1, stored as 3 and still flipped.
Orientation Orientation::then(const Orientation& op) const {
    const int k = op.quarterTurns();
    const int t = flipped ? quarterTurns() - k : quarterTurns() + k;
    return Orientation{((t % 4) + 4) % 4, flipped != op.flipped};
}

// The size is that of the unturned picture. In a 100 by 50 picture, one turn takes (10, 20) to
// (30, 10); a mirror then uses the new width 50 and gives (20, 10).
QPointF Orientation::map(QPointF p, QSizeF size) const {
    double x = p.x(), y = p.y();
    double w = size.width(), h = size.height();
    for (int i = 0; i < quarterTurns(); ++i) {
        const double nx = h - y, ny = x;
        x = nx;
        y = ny;
        std::swap(w, h);
    }
    if (flipped) x = w - x;
    return QPointF(x, y);
}

QRectF Orientation::map(const QRectF& rect, QSizeF size) const {
    const QRectF r = rect.normalized();
    const QPointF a = map(r.topLeft(), size);
    const QPointF b = map(r.bottomRight(), size);
    return QRectF(a, b).normalized();
}

Annotation Orientation::map(const Annotation& mark, QSizeF size) const {
    Annotation a = mark;
    switch (mark.kind) {
    case Annotation::Kind::patch: {
        const QRectF source = mark.box();
        const QPointF shift = mark.points.isEmpty() ? QPointF(0, 0) : mark.points.first();
        const QRectF newSource = map(source, size);
        // The shift is a difference, not a position, so both boxes are mapped and subtracted;
        // mapping the shift itself would add the picture's size to it.
        const QRectF newDest = map(source.translated(shift), size);
        a.start = newSource.topLeft();
        a.end = newSource.bottomRight();
        a.points = {newDest.topLeft() - newSource.topLeft()};
        break;
    }
    case Annotation::Kind::step:
        a.start = map(mark.start, size);
        break;
    case Annotation::Kind::text: {
        // Text stays upright: only its centre moves, and the start is set back by half the
        // unturned box.
        const QRectF box = Renderer::textBounds(mark);
        const QPointF centre = map(box.center(), size);
        a.start = centre - QPointF(box.width() / 2, box.height() / 2);
        break;
    }
    default:
        a.start = map(mark.start, size);
        a.end = map(mark.end, size);
        for (QPointF& p : a.points) p = map(p, size);
        break;
    }
    return a;
}

QImage Orientation::apply(const QImage& picture) const {
    QImage current = Painting::standard(picture);
    if (current.isNull()) return picture;
    for (int i = 0; i < quarterTurns(); ++i) {
        // A quarter turn clockwise: the pixel at column c, row r lands on
        // column H - 1 - r, row c.
        QImage turned = current.transformed(QTransform().rotate(90));
        if (!turned.isNull()) current = std::move(turned);
    }
    // Mirroring must follow the turns, as in the point mapping, or marks and picture would part.
    if (flipped) {
        QImage mirrored = current.mirrored(true, false);
        if (!mirrored.isNull()) current = std::move(mirrored);
    }
    return current;
}

}  // namespace pictova
