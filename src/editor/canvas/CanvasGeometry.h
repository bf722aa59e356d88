#pragma once
// The canvas's geometry as plain functions of the document: the canvas
// rectangle, the handles and bounds of marks, hit testing, the Shift
// constraint and how far a mark's drawing can reach. Every point and
// rectangle is in picture pixels; `m` is the magnification (screen points per
// picture pixel), which sizes the on-screen parts (tolerances, handles).

#include "model/CaptureDoc.h"

#include <QList>
#include <QPointF>
#include <QRectF>

#include <optional>

namespace pictova::CanvasGeometry {

// The smallest magnification the on-screen sizes are computed with.
constexpr double kMinMagnification = 0.05;
// `m` raised to kMinMagnification (a value that is not a number counts as 1).
double zoomFactor(double m);

// The document's crop when set, else the cut size at the origin, turned with
// an odd number of quarter turns.
QRectF canvasRect(const CaptureDoc& doc);

// The rectangle spanned by two points, in either order.
QRectF spanned(QPointF a, QPointF b);

// The points a mark can be resized by, in their fixed order.
QList<QPointF> handles(const Annotation& mark, double m);
// The rectangle the selection outline, hit test and marquee use.
QRectF bounds(const Annotation& mark);
// The index of the topmost mark under `p`, or nothing.
std::optional<int> hit(const CaptureDoc& doc, QPointF p, double m);
// Where a point drawn with Shift held lands: 45-degree steps for arrows and
// lines, squares (diagonals for strokes) for every other kind.
QPointF constrain(QPointF p, QPointF start, Annotation::Kind kind);

// A rectangle that holds everything drawing the mark can touch (shadows,
// arrow heads and halos included), or nothing when the mark can reach the
// whole picture (spotlights, fills).
std::optional<QRectF> paintBounds(const Annotation& mark);

}  // namespace pictova::CanvasGeometry
