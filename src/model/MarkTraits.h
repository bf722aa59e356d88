#pragma once
// What each kind of mark has: the style fields it is drawn with, what a fill
// makes of it, the handles it is resized by, where it can be hit, whether it
// is drawn along points and which solid marks it shows. The style bar, the
// canvas and the renderer read this one table instead of asking the kind.

#include "model/CaptureDoc.h"

namespace pictova {

// What the filled flag makes of a mark.
enum class MarkFill {
    none,    // nothing: the flag is ignored
    shape,   // a solid shape instead of an outline
    bubble,  // a coloured bubble behind the text (a callout); new marks take it from their tool
};

// The points a selected mark is resized by.
enum class MarkHandles {
    none,         // none: the mark is only moved
    ends,         // its start and its end, each dragged on its own
    textCorner,   // one beside the lower right corner of the text, scaling the font
    badgeCorner,  // one at the lower right of the badge, scaling the font
};

// Where a press hits a mark (within the press tolerance).
enum class MarkHit {
    segment,   // near the line from start to end
    outline,   // near the outline of its box, anywhere inside when filled
    polyline,  // near the line through its points
    frame,     // near the edge of its box
    bounds,    // anywhere in its bounds
};

// The solid marks (Renderer::isSolid) whose colour a mark shows where they
// lie over the picture it reads.
enum class MarkSees {
    nothing,  // it reads no picture, or sees the picture alone
    below,    // those drawn before it
    all,      // every one, above it too
};

struct MarkTraits {
    Annotation::Kind kind;
    bool lineWidth;  // drawn with the style's line width
    bool fontSize;   // sized by the style's font size
    MarkFill fill;
    MarkHandles handles;
    MarkHit hit;
    bool freehand;  // drawn along its points: every point of a drag is kept
    MarkSees sees;

    // The font is resized with the single handle, not the ends moved.
    bool scalesFont() const { return handles == MarkHandles::textCorner || handles == MarkHandles::badgeCorner; }
};

// The traits of a kind.
const MarkTraits& traitsOf(Annotation::Kind kind);

}  // namespace pictova
