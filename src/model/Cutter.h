#pragma once
// Removing bands of rows or columns from a picture, with a seam where the two
// remaining parts meet. The document keeps only the band's parameters (Cut),
// so a removal can be undone and redone from the captured picture.

#include "model/CaptureDoc.h"

#include <QImage>
#include <QList>
#include <QSize>

#include <optional>

class QPainter;

namespace pictova::Cutter {

// The picture without the band, with the seam drawn; the input itself when the
// band is empty or reversed after clamping; nothing when less than one pixel
// would be left or no picture can be made.
std::optional<QImage> apply(const QImage& picture, const Cut& cut);

// The cuts applied one after another; a cut that gives nothing is passed over.
QImage apply(const QImage& picture, const QList<Cut>& cuts);

// The size of a picture of `size` after the cuts, as apply() would give it,
// worked out without any picture.
QSize appliedSize(QSize size, const QList<Cut>& cuts);

// Draws the seam of one cut at position `at` across a picture of `size`.
void drawSeam(double at, bool vertical, Cut::Edge edge, QSize size, QPainter& ctx);

}  // namespace pictova::Cutter
