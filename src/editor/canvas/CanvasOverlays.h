#pragma once
// What the canvas draws over the picture and its marks, from what the canvas
// and its model show at the moment of the paint: the outlines and handles of
// the selected marks, the marquee, the findings of a redaction review, the
// band of a cut, lifted pixels on their way, the text lines of Edit Text and
// the shade around a crop being drawn.

class QPainter;

namespace pictova {

class CanvasView;

namespace CanvasOverlays {

// Paints the overlays in view points; the painter is left as it was.
void paint(QPainter& painter, const CanvasView& view);

}  // namespace CanvasOverlays
}  // namespace pictova
