#pragma once
// Background masks and colour sampling on whole pictures.
//
// A grey mask is a Format_Grayscale8 picture of the size of the picture it was
// made from: for colour and subject masks 255 keeps a pixel, 0 drops it and
// values between keep it partly; for a flood mask 255 marks the region.
// Masks are made from the captured picture as stored (before cuts, turns and
// filters) so that a stored mask lines up with it.
//
// Colours are compared and averaged on premultiplied 8-bit RGB, alpha
// ignored. A tolerance t becomes T = floor(clamp(t, 0, 1) * 255); two pixels
// match when each of their red, green and blue bytes differ by at most T.
//
// Every function is stateless and may run on any thread.

#include "model/CaptureDoc.h"

#include <QImage>
#include <QPointF>
#include <QRectF>

#include <optional>

namespace pictova::Masker {

// The picture with the mask applied as coverage (the mask is stretched to the
// picture when their sizes differ); dropped parts come out transparent.
// Returns the picture unchanged when either is null.
QImage apply(const QImage& picture, const QImage& mask);

// The region of pixels connected (4-neighbours) to the seed whose colour
// matches the seed pixel's colour. Coordinates are truncated toward zero;
// a seed outside the picture gives nothing.
std::optional<QImage> floodMask(const QImage& picture, QPointF seed, double tolerance);

// Average colour of the 2-pixel frame of the rectangle grown by 3 pixels and
// clipped to the picture; white when nothing can be sampled.
RGBA surroundColor(const QImage& picture, const QRectF& around);

// The most frequent colour along the picture's border (up to ~800 samples per
// side, bucketed at 5 bits per component), averaged; nothing for an empty picture.
std::optional<RGBA> edgeColor(const QImage& picture);

// Keeps everything except the pixels matching `color`; with `connected`, only
// matching pixels reachable from the border are dropped. The edge of the kept
// area is feathered (a kept pixel with 1..4 dropped neighbours becomes
// 223, 191, 159 or 128; the outermost rows and columns are left alone).
// Nothing when no pixel matched.
std::optional<QImage> colorMask(const QImage& picture, const RGBA& color, double tolerance,
                                bool connected);

// The mask of the picture's subject (kept) against its background (dropped);
// nothing when no subject is found.
std::optional<QImage> subjectMask(const QImage& picture);

// The pixel's premultiplied colour with alpha 1 (a transparent pixel reads
// as black); nothing outside the picture.
std::optional<RGBA> color(const QImage& picture, QPointF at);

// T for a tolerance, as described above (NaN counts as 0).
int toleranceBytes(double tolerance);

}  // namespace pictova::Masker
