/*
 * Works out where a painter's output lands in device pixels, leaving the painter unchanged. A
 * device transform is the world transform followed by a lower part, and two functions isolate that
 * part with the world transform's inverse. The visible area starts as the whole device, is moved
 * by that part's offset, then cut by the clips.
 */
#include "platform/PaintArea.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

#include <cmath>

namespace pictova::PaintArea {

double ratio(const QPainter& p) {
    const QPaintDevice* dev = p.device();
    if (!dev) return 1;
    // A widget drawn into another device is scaled by that device's ratio.
    const QPaintEngine* engine = p.paintEngine();
    const QPaintDevice* target = engine && engine->paintDevice() ? engine->paintDevice() : dev;
    return target->devicePixelRatioF();
}

std::optional<QTransform> toPixels(const QPainter& p) {
    bool invertible = false;
    // The left factor applies first, so the inverse cancels the world part. A world transform of
    // this remainder's inverse then makes the device transform the identity.
    const QTransform below = p.worldTransform().inverted(&invertible) * p.deviceTransform();
    if (!invertible) return std::nullopt;
    const QTransform undone = below.inverted(&invertible);
    if (!invertible) return std::nullopt;
    return undone;
}

QRect visible(const QPainter& p) {
    const QPaintDevice* dev = p.device();
    if (!dev || !p.isActive()) return QRect();
    QRect area;
    const int type = dev->devType();
    if (type == QInternal::Image || type == QInternal::Pixmap) {
        area = QRect(0, 0, dev->width(), dev->height());
    } else {
        const double dpr = ratio(p);
        // These sizes are in points: 101 at ratio 1.5 gives 152 pixels, rounded up to keep the
        // partly covered edge.
        area = QRect(0, 0, int(std::ceil(dev->width() * dpr)), int(std::ceil(dev->height() * dpr)));
    }
    // A child widget painted into its window's surface sits at an offset that
    // the device transform carries below the painter's own transform.
    bool invertible = false;
    const QTransform below = p.worldTransform().inverted(&invertible) * p.deviceTransform();
    if (invertible) area.translate(below.map(QPointF(0, 0)).toPoint());
    if (const QPaintEngine* engine = p.paintEngine()) {
        const QRegion system = engine->systemClip();
        // An empty system clip counts as no limit.
        if (!system.isEmpty()) area &= system.boundingRect();
    }
    if (p.hasClipping()) {
        const QRectF clip = p.clipBoundingRect();
        area &= p.deviceTransform().mapRect(clip).toAlignedRect().adjusted(-1, -1, 1, 1);
    }
    return area;
}

}  // namespace pictova::PaintArea
