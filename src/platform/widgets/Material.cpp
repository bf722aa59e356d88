/*
 * Paints a rounded fill and then a one-pixel edge, whose path is inset by half the pen width so
 * that the line stays wholly inside the area.
 */
#include "platform/widgets/Material.h"

#include <QPainter>
#include <QPen>
#include <QRectF>

namespace pictova {

void paintMaterial(QPainter& painter, const QRectF& area, double radius, const Material& material) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(material.fill);
    painter.drawRoundedRect(area, radius, radius);
    painter.setPen(QPen(material.edge, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
}

}  // namespace pictova
