#pragma once
// Synthetic pages for the scrolling-capture tests: every pixel of a textured
// page is a pseudo-random opaque colour, so that every row is unlike every
// other and a frame cut out of the page can only fit in one place.

#include <QImage>

namespace pictova::testing {

// A page of random opaque colours; the same seed gives the same page.
QImage texturedPage(int width, int height, quint32 seed = 1);

// One plain colour.
QImage plainPage(int width, int height, QRgb colour = 0xfff4f4f4);

// Rows top..top + height of `page`, with `header` above and `footer` below
// (either may be a null image), as a frame of `page`'s width.
QImage frameAt(const QImage& page, int top, int height, const QImage& header = {},
               const QImage& footer = {});

// Pictures stacked top to bottom (all of the same width); null ones are skipped.
QImage stacked(std::initializer_list<QImage> parts);

}  // namespace pictova::testing
