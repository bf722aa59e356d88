#pragma once
// The dark material of the floating panels (the message panel, the step
// recording's panel): a translucent rounded fill with a faint light edge
// just inside its outline. Each panel gives its own shades.

#include <QColor>

class QPainter;
class QRectF;

namespace pictova {

struct Material {
    QColor fill;
    QColor edge;  // a line one pixel wide
};

// Paints the material over `area` with corners of `radius`, antialiased; the
// painter's pen and brush are left changed.
void paintMaterial(QPainter& painter, const QRectF& area, double radius, const Material& material);

}  // namespace pictova
