/*
 * Gives drawing code one pixel format and painter set-up, and converts shadow offsets from y up to
 * the y-down axis of pictures, so (0, 2) becomes (0, -2).
 */
#include "model/Painting.h"

#include <QPainter>

namespace pictova::Painting {

QImage blank(int width, int height) {
    if (width <= 0 || height <= 0) return QImage();
    QImage image(width, height, kFormat);
    if (image.isNull()) return image;
    // A new QImage holds uninitialised pixels, so it must be cleared before anything is blended
    // onto it.
    image.fill(Qt::transparent);
    return image;
}

QImage standard(const QImage& picture) {
    if (picture.isNull() || picture.format() == kFormat) return picture;
    return picture.convertToFormat(kFormat);
}

void prepare(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

Shadow::Params upShadow(const QColor& color, QPointF offsetUp, double blur) {
    Shadow::Params params;
    params.color = color;
    params.offset = QPointF(offsetUp.x(), -offsetUp.y());
    params.blur = blur;
    return params;
}

}  // namespace pictova::Painting
