#pragma once
// The largest picture the application makes, stores or reads back. The
// scrolling capture's tallest page across a very wide display stays well
// inside it; a record or file that states more is refused rather than
// allocated.

#include <QSize>
#include <QtGlobal>

namespace pictova::PictureLimits {

// Longest side in pixels.
inline constexpr int kMaxSide = 1 << 16;
// Pixels in all (2 GiB at four bytes a pixel).
inline constexpr qint64 kMaxPixels = qint64(1) << 29;

// True for a non-empty size within both limits.
inline bool fits(int width, int height) {
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
           qint64(width) * height <= kMaxPixels;
}
inline bool fits(const QSize& size) { return fits(size.width(), size.height()); }

}  // namespace pictova::PictureLimits
