#pragma once
// Where a painter can still change pixels, so that off-screen layers are made
// only as large as what shows: the device, within the painter's clip and the
// area the window system asked to repaint.

#include <QRect>

class QPainter;

namespace pictova::PaintArea {

// In device pixels; empty when nothing can be painted.
QRect visible(const QPainter& p);

}  // namespace pictova::PaintArea
