/*
 * Sizes the canvas from the cut picture, swapping its sides on odd quarter turns; a stored crop is
 * returned unclamped.
 */
#include "model/Canvas.h"

namespace pictova::Canvas {

QSizeF size(const CaptureDoc& doc) {
    const QSizeF cut = doc.cutSize();
    return doc.orientationOrIdentity().quarterTurns() % 2 ? cut.transposed() : cut;
}

QRectF rect(const CaptureDoc& doc) {
    if (doc.crop) return *doc.crop;
    return QRectF(QPointF(0, 0), size(doc));
}

}  // namespace pictova::Canvas
