#pragma once
// Size and places of the floating preview shown after a capture: how large
// the picture is shown, where the panel rests in the corner of the screen,
// where it slides in from and where it slides out to.

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>

namespace pictova {

struct ThumbnailGeometry {
    QSizeF size;       // the picture's display size: at most 240 x 160, at least 120 x 70
    QSizeF panelSize;  // size plus a 10-point margin on every side
    QPointF start;     // top-left corner before sliding in: just past the right edge
    QPointF rest;      // top-left corner at rest: 16 points from the right and bottom

    // For a picture of these pixels on a screen with this visible frame (in
    // global coordinates, top-left origin).
    static ThumbnailGeometry make(QSize picturePixels, const QRectF& visibleFrame);
    // The display size alone. An empty picture shows at the minimum size.
    static QSizeF displaySize(QSize picturePixels);
    // Where a panel of this width at this place slides out to: beyond its own
    // width to the right, at the same height.
    static QPointF slideOutTarget(QPointF from, double panelWidth);
};

}  // namespace pictova
