#include "model/Painting.h"

#include <QPainter>

namespace pictova::Painting {

QImage blank(int width, int height) {
    if (width <= 0 || height <= 0) return QImage();
    QImage image(width, height, kFormat);
    if (image.isNull()) return image;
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

Shadow::Spec upShadow(const QColor& color, QPointF offsetUp, double blur) {
    Shadow::Spec spec;
    spec.color = color;
    spec.offset = QPointF(offsetUp.x(), -offsetUp.y());
    spec.blur = blur;
    return spec;
}

}  // namespace pictova::Painting
