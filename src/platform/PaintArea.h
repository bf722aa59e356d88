#pragma once
// Where a painter can still change pixels, so that off-screen layers are made
// only as large as what shows: the device, within the painter's clip and the
// area the window system asked to repaint.

#include <QRect>
#include <QTransform>

#include <optional>

class QPainter;

namespace pictova::PaintArea {

// In device pixels; empty when nothing can be painted.
QRect visible(const QPainter& p);

// The pixels per point of what the painter's output lands in: for a widget
// drawn into a picture (QWidget::render), the picture's, not the screen's.
double ratio(const QPainter& p);

// The world transform under which the painter draws in device pixels: it
// undoes what lies below the world transform too (the offset of a child widget
// in its window, the pixel ratio). Nothing when that can't be undone.
std::optional<QTransform> toPixels(const QPainter& p);

}  // namespace pictova::PaintArea
