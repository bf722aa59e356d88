#pragma once
// Soft shadows and Gaussian blur, shared by every drawing that casts a shadow
// (marks, the frame of a finished picture, template cards, stamp outlines).
//
// The blur is three box passes, so its cost per pixel does not grow with the
// radius. A shadow follows the usual 2-D drawing model: whatever is drawn
// "with a shadow" first casts a blurred, tinted copy of its own coverage,
// moved by the offset, and is then drawn itself on top.
//
// Offsets and blur amounts are in device pixels of the painter's target with
// the y axis pointing down, and are not scaled by the painter's transform.
// (Callers holding y-up offsets negate dy before building a Params.)

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>

#include <functional>

class QPainter;

namespace pictova::Shadow {

struct Params {
    QPointF offset;   // device pixels, y down
    double blur = 0;  // blur amount; the Gaussian's standard deviation is blur / 2
    QColor color = QColor(0, 0, 0, 0);

    // False when the shadow would not show (no colour or zero alpha).
    bool isVisible() const { return color.isValid() && color.alpha() > 0; }
};

// Standard deviation of the Gaussian for a blur amount (blur / 2, never negative).
double sigmaForBlur(double blur);

// How far, in whole pixels, a blur of standard deviation sigma spreads a
// pixel on each side. 0 for sigma <= 0.
int spread(double sigma);

// The picture blurred by a Gaussian of standard deviation sigma (pixels),
// every channel alike, everything outside the picture counting as
// transparent. Same size; returned as RGBA8888 premultiplied. A null picture
// or sigma <= 0 gives the picture unchanged (converted).
QImage blurred(const QImage& image, double sigma);

// The shadow cast by a picture: its alpha, blurred by the params's blur and
// tinted with the params's colour (the colour's alpha included). The result is
// larger than the picture by `spread` on each side so nothing is cut off; its
// top-left corner lies at `spread` pixels up and left of the picture's, plus
// the params's offset. `origin` (optional) receives that corner relative to the
// picture's top-left corner.
QImage cast(const QImage& shape, const Params& params, QPoint* origin = nullptr);

// Runs `draw` with a shadow: the coverage of what `draw` paints casts the
// params's shadow onto the painter's target, then `draw` paints on the painter
// itself. `draw` is called twice (once on an off-screen layer that shares the
// painter's transform, render hints, pen, brush and font, once on `p`), so it
// must draw the same thing both times. The shadow respects the painter's
// clip, opacity and composition mode.
//
// `bounds` (optional, in the painter's user coordinates) is where `draw`
// paints; giving it keeps the off-screen layer small. Without it the layer
// covers the whole target. An invisible params just calls `draw` once.
void paint(QPainter& p, const Params& params, const std::function<void(QPainter&)>& draw,
           const QRectF& bounds = QRectF());

}  // namespace pictova::Shadow
