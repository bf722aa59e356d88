#pragma once
// The canvas a document is edited on: its picture after the cuts, turned and
// mirrored, and the part of it that shows.

#include "model/CaptureDoc.h"

#include <QRectF>
#include <QSizeF>

namespace pictova::Canvas {

// The canvas size: the cut size, turned with an odd number of quarter turns.
QSizeF size(const CaptureDoc& doc);
// The crop when there is one, else the whole canvas.
QRectF rect(const CaptureDoc& doc);

}  // namespace pictova::Canvas
