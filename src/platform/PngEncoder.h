#pragma once
// Writing a picture as PNG on every core: the rows are cut into bands, each
// band is filtered and deflated on a thread of its own, and the pieces are
// joined into the one compressed stream of a standard PNG file (each band's
// stream ends on a byte boundary, so the next can follow it as it stands).
// An opaque picture is written without its alpha channel. The result reads
// back to the same pixels as Qt's own PNG writer gives, at about the same
// size, in a fraction of the time on a large picture.

#include <QByteArray>
#include <QImage>

#include <optional>

namespace pictova::PngEncoder {

// 8-bit RGB (opaque pictures) or RGBA with straight alpha, sRGB, with the
// picture's resolution. Nothing for a null picture, or one with a colour
// space other than sRGB (Qt's writer keeps that one), or when memory runs out.
std::optional<QByteArray> encode(const QImage& picture);

// Rows per band: a band is the unit of work of one thread.
constexpr int kBandRows = 64;

}  // namespace pictova::PngEncoder
