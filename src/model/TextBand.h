#pragma once
// The line of text that a flat stroke runs through: the rows of ink around
// the stroke's row, up to the blank rows above and below it.

#include <QImage>

#include <optional>
#include <utility>

namespace pictova::TextBand {

// The first and last row (inclusive) of the band of ink through row `y`
// between columns `left` and `right` (inclusive): rows in which some pixel
// stands apart from the background, the commonest colour of the span, and
// that join row `y` without a blank row between. Nothing when row `y` holds
// no ink, the span lies outside the picture, or the band would be taller
// than `maxHeight` (a picture rather than a line of text).
std::optional<std::pair<int, int>> rowsAround(const QImage& picture, int left, int right, int y, int maxHeight);

}  // namespace pictova::TextBand
