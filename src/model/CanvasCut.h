#pragma once
// A cut as the user marks it on the canvas: a band between two positions
// along the cut axis, in canvas pixels, which the document stores in the
// picture before orientation (after the earlier cuts), while the marks and
// the crop, which live on the canvas, close up across the band there.

#include "model/CaptureDoc.h"

#include <QList>
#include <QRectF>

#include <optional>

namespace pictova::CanvasCut {

// One band removed: as the document stores it, and as it lies on the canvas.
struct Band {
    Cut stored;
    Cut onCanvas;
};

// The band between `from` and `to` (columns when `vertical`, else rows), in
// either order, on the canvas of `doc`, with the seam `edge`. Nothing when
// fewer than 2 pixels would go or 4 or fewer would stay.
std::optional<Band> band(const CaptureDoc& doc, bool vertical, Cut::Edge edge, double from, double to);

// The marks closed up across the band on the canvas; a mark wholly inside it goes.
QList<Annotation> closeUp(const QList<Annotation>& marks, const Cut& onCanvas);
// The crop closed up across the band; nothing when less than 2 pixels of it stay.
std::optional<QRectF> closeUp(const QRectF& crop, const Cut& onCanvas);

}  // namespace pictova::CanvasCut
