#pragma once
// Pieces shared by the renderer's source files; not for other callers.

#include "model/CaptureDoc.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRect>

#include <optional>

namespace pictova::Renderer {

// The text font at a pixel size (clamped to a drawable range) and weight,
// used alike for measuring and drawing.
QFont textFont(double pixelSize, QFont::Weight weight);

// The pixellated copy computed only in the cells that meet `areas`; the rest of
// the picture is left unset, so it may be shown only under a clip to those areas.
std::optional<QImage> pixelatedWithin(const QImage& picture, const QList<QRectF>& areas);

// A cached flood mask with the bounding box of its non-zero pixels.
struct FillMask {
    QImage mask;  // Format_Grayscale8, 255 inside the region
    QRect bounds;
};
// `hidden` are the boxes of blur marks: there the flood sees the pixellated
// copy, as the viewer does, so a fill laid over a blurred area follows its
// cells and never traces the sharp content beneath. Without boxes that meet
// the picture the flood reads `base` alone.
std::optional<FillMask> fillMaskEntry(const QImage& base, QPointF seed, double tolerance,
                                      const QList<QRectF>& hidden = {});

// The mask's bounding box painted in a colour, its grey level as coverage.
QImage tintedMask(const FillMask& mask, const RGBA& color);

}  // namespace pictova::Renderer
