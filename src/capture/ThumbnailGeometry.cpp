/*
 * Computes the preview's display size from the picture's pixels, then derives the panel's size and
 * its places from that and the screen frame.
 */
#include "capture/ThumbnailGeometry.h"

#include <algorithm>

namespace pictova {

namespace {
constexpr double kMaxWidth = 240, kMaxHeight = 160;
constexpr double kMinWidth = 120, kMinHeight = 70;
// Has to match ThumbView::kMargin, which the view adds around the picture when it fixes its own
// size.
constexpr double kMargin = 10;  // room for the view's margin and shadow
constexpr double kInset = 16;   // from the screen's edges at rest
}  // namespace

QSizeF ThumbnailGeometry::displaySize(QSize pixels) {
    if (pixels.width() <= 0 || pixels.height() <= 0) return QSizeF(kMinWidth, kMinHeight);
    const double w = pixels.width(), h = pixels.height();
    const double s = std::min({1.0, kMaxWidth / w, kMaxHeight / h});
    // The scale never exceeds 1, and the minimum applies to each side separately: 2000 x 100
    // scales to 240 x 12 and becomes 240 x 70.
    return QSizeF(std::max(s * w, kMinWidth), std::max(s * h, kMinHeight));
}

ThumbnailGeometry ThumbnailGeometry::make(QSize picturePixels, const QRectF& frame) {
    ThumbnailGeometry g;
    g.size = displaySize(picturePixels);
    g.panelSize = g.size + QSizeF(2 * kMargin, 2 * kMargin);
    const double right = frame.x() + frame.width();
    const double bottom = frame.y() + frame.height();
    g.rest = QPointF(right - g.panelSize.width() - kInset, bottom - kInset - g.panelSize.height());
    g.start = QPointF(right + 10, g.rest.y());
    return g;
}

QPointF ThumbnailGeometry::slideOutTarget(QPointF from, double panelWidth) {
    return QPointF(from.x() + panelWidth + 30, from.y());
}

}  // namespace pictova
