#pragma once
// Text cut off by the edges of a picture: letters sliced by an edge leave a
// row of short ink strokes along it, which recognition cannot read.

#include <QImage>
#include <QList>
#include <QRect>

#include <utility>
#include <vector>

namespace pictova::EdgeInk {

// One band per place where cut letters touch an edge, deep enough to cover
// them: first the top edge's bands, then the bottom, left and right ones, each
// edge's from left to right or top to bottom. lineHeight is the typical height
// of the picture's text lines in pixels. Nothing for pictures smaller than
// 9 x 9 pixels or ones that cannot be read.
QList<QRect> cutText(const QImage& picture, double lineHeight);

// The places of cut text along one edge, as inclusive ranges of positions,
// from its row of ink flags and the line unit (see cutText).
std::vector<std::pair<int, int>> runs(const std::vector<bool>& ink, int unit);

}  // namespace pictova::EdgeInk
