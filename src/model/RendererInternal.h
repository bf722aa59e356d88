#pragma once
// Pieces shared by the renderer's source files; not for other callers.

#include "model/CaptureDoc.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRect>

#include <optional>

namespace pictova::Renderer {

// The text font at a pixel size (clamped to a drawable range) and weight,
// used alike for measuring and drawing. Qt makes fonts at whole pixel sizes
// only: a text of any size is laid out in the nearest whole size and drawn
// under `scale`, so that 13.4 draws larger than 13 and smaller than 13.5.
struct ScaledFont {
    QFont font;
    double scale = 1;
};
ScaledFont scaledTextFont(double pixelSize, QFont::Weight weight);
// Draws `text` laid out in `rect` (in the painter's units) with the scaled font.
void drawScaledText(QPainter& p, const ScaledFont& font, const QRectF& rect, int flags, const QString& text);

// The pixellated copy computed only in the cells that meet `areas`; the rest of
// the picture is left unset, so it may be shown only under a clip to those areas.
// `cell` is the side of the cells, or 0 for the picture's own (cellFor); a
// picture read reduced takes the cells of the full picture, reduced alike.
std::optional<QImage> pixelatedWithin(const QImage& picture, const QList<QRectF>& areas, double cell = 0);
// The side of the pixellated copy's cells on a picture of this size.
double cellFor(QSize picture);

// A cached flood mask with the bounding box of its non-zero pixels.
struct FillMask {
    QImage mask;  // Format_Grayscale8, 255 inside the region
    QRect bounds;
};
// `hidden` are the boxes of blur marks: there the flood sees the pixellated
// copy, as the viewer does, so a fill laid over a blurred area follows its
// cells and never traces the sharp content beneath. `solids` are solid marks
// (see isSolid): every pixel one touches is seen in its colour. Without boxes
// or solids that meet the picture the flood reads `base` alone.
std::optional<FillMask> fillMaskEntry(const QImage& base, QPointF seed, double tolerance,
                                      const QList<QRectF>& hidden = {}, const QList<Annotation>& solids = {});

// The outline a filled rectangle or ellipse mark paints.
QPainterPath shapeOf(const Annotation& mark);

// The mask's bounding box painted in a colour, its grey level as coverage.
QImage tintedMask(const FillMask& mask, const RGBA& color);

}  // namespace pictova::Renderer
