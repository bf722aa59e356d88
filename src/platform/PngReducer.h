#pragma once
// Decoding a PNG file straight at a reduced size, row by row: each row of the
// file is inflated, unfiltered and averaged into the row of the reduced
// picture it falls in, so that only a few rows of the full picture are ever
// held. Takes the non-interlaced 8-bit files of grey, grey and alpha, RGB and
// RGBA samples without a transparent colour, which is what this application
// writes; anything else gives nothing and is left to another reader.

#include <QImage>
#include <QIODevice>
#include <QSize>

#include <optional>

namespace pictova::PngReducer {

// The picture in `in` (read from its current position) reduced to `size`
// (each side at most the picture's), premultiplied RGBA; each pixel of the
// result is the mean of the pixels of the picture it covers.
std::optional<QImage> read(QIODevice& in, QSize size);

}  // namespace pictova::PngReducer
