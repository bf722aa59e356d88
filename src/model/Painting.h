#pragma once
// Small drawing helpers shared by the picture engines: the standard picture
// format, painter set-up, and shadows given the way the drawing code states
// them (offsets with the y axis pointing up).

#include "model/Shadow.h"

#include <QColor>
#include <QImage>
#include <QPointF>

class QPainter;

namespace pictova::Painting {

// sRGB, 8 bits per component, premultiplied alpha, red-green-blue-alpha bytes.
constexpr QImage::Format kFormat = QImage::Format_RGBA8888_Premultiplied;

// A fully transparent picture of the standard format; a null picture when the
// size is not positive or the memory can't be had.
QImage blank(int width, int height);
// The picture in the standard format (the same picture when it already is).
QImage standard(const QImage& picture);
// Antialiased shapes and text, smooth picture scaling.
void prepare(QPainter& p);

// A shadow whose offset has its y axis pointing up, so (0, 2) lies two pixels
// towards the top of the picture; blur in device pixels.
Shadow::Params upShadow(const QColor& color, QPointF offsetUp, double blur);

}  // namespace pictova::Painting
