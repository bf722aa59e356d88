#pragma once
// Turning a document into pixels: drawing every kind of mark, measuring text,
// the pixellated copy behind blur marks, the cached flood masks of fill marks,
// and flattening a whole document into its finished picture. Stateless except
// for the fill-mask cache, which is safe to use from any thread.
//
// Every picture made here has the standard format (Painting::kFormat): sRGB,
// 8 bits per component, premultiplied alpha, origin at the top left.

#include "model/CaptureDoc.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>

#include <optional>

class QPainter;

namespace pictova::Renderer {

// Draws one mark into `ctx`, whose coordinates are the pixels of `base`, the
// working picture the mark lies on (fill, patch and magnify marks read it).
// `pixelated` is the pixellated copy of `base` (blur marks show it, lenses use
// it over blurred areas); `blurs` are the boxes of the document's blur marks;
// `solids` are the solid marks it sees (see solidsSeenBy): fills and lenses
// see the area each covers as it shows, never the picture beneath.
// `shown` is the size, in the coordinates of `ctx`, of the picture that `base`
// and `pixelated` show, when they were read reduced from a larger one (empty:
// their own size); marks that read them then read them at that reduction.
// The painter's state is the same after the call as before.
void draw(const Annotation& mark, const QImage& base, const std::optional<QImage>& pixelated,
          const QList<QRectF>& blurs, QPainter& ctx, const QList<Annotation>& solids = {},
          QSizeF shown = QSizeF());

// Whether a mark hides what lies beneath it under one solid colour: a filled
// rectangle (square or rounded corners) or ellipse whose colour is fully opaque.
bool isSolid(const Annotation& mark);

// The solid marks that the mark at `index` of `marks` sees: a fill those drawn
// before it (a box drawn later covers a fill, it doesn't reshape it), a lens
// every one (it must never magnify what a box hides); other marks none.
QList<Annotation> solidsSeenBy(const QList<Annotation>& marks, qsizetype index);

// The box a text mark occupies: its top-left corner at `start`, sized by the
// text (a single space when empty) plus the bubble's padding for a callout.
QRectF textBounds(const Annotation& mark);

// Draws a text mark (plain text with a contrast halo, or a callout bubble).
void drawText(const Annotation& mark, QPainter& ctx);

// The pixellated copy of a picture, in cells of max(14, longer side / 90)
// pixels counted from the bottom-left corner, each the mean of its pixels laid
// on white: the copy is opaque, so that a blur mark hides what it covers
// whatever the picture's transparency. Nothing when it can't be made.
std::optional<QImage> pixelated(const QImage& picture);

// The flood mask (Format_Grayscale8, 255 inside) of the region around `seed`
// within `tolerance` (0..1), cached by picture content, seed and tolerance.
std::optional<QImage> fillMask(const QImage& base, QPointF seed, double tolerance);

// The finished picture of a document: cropped, framed with border, shadow
// margin and rounded corners, every mark drawn. `base` is the working picture
// when `cutsApplied` is set, else the plain captured picture, whose cuts are
// then applied here (and nothing else: no mask, orientation or filter).
// `pixelated`, when given, must be the pixellated copy of that working
// picture. Nothing when the canvas can't be made, and nothing when the
// document hides something under a blur mark whose pixellated copy can't be
// made (the result would show what was meant to be hidden).
std::optional<QImage> flatten(const QImage& base, const CaptureDoc& doc,
                              const std::optional<QImage>& pixelated, bool cutsApplied);

// What `thumbnail` of the finished picture gives (same size, same content),
// drawn at the reduced scale itself: its cost follows the reduced picture,
// not the document's frame, which a crop may make far larger than the
// picture it shows.
// With a `pictureSize`, `base` may be a reduced copy of a working picture of
// that size (read reduced from its file): it is drawn in that picture's
// place. Only for documents whose marks don't read the picture (blur,
// magnify, fill and patch do) and with `cutsApplied`.
std::optional<QImage> flattenThumbnail(const QImage& base, const CaptureDoc& doc, double maxSide,
                                       bool cutsApplied, std::optional<QSize> pictureSize = std::nullopt);

// A fully transparent picture of the standard format, at least 1 x 1.
std::optional<QImage> makeContext(int width, int height);

// A copy whose longer side is at most `maxSide`, never enlarged.
std::optional<QImage> thumbnail(const QImage& picture, double maxSide);

// A copy scaled by `factor` (each side at least one pixel).
std::optional<QImage> scaled(const QImage& picture, double factor);

// JPEG data at quality 90, transparent parts laid on white (JPEG has no alpha).
std::optional<QByteArray> jpeg(const QImage& picture);

}  // namespace pictova::Renderer
