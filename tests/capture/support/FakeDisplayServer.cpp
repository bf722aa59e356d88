/*
 * Writes each pixel's position into its colour and reads it back, so a grabbed piece reveals where
 * it was cut from.
 */
#include "support/FakeDisplayServer.h"

namespace pictova {

QImage coordinatePicture(const QSize& size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) line[x] = qRgb(x & 255, y & 255, ((x >> 8) & 15) | (((y >> 8) & 15) << 4));
    }
    return image;
}

// For (700, 300) the pixel holds red 188, green 44 and blue 2 + 16 = 18, giving 2 * 256 + 188 and
// 256 + 44. Four tile bits per axis make positions repeat after 4096.
QPoint whereFrom(QRgb pixel) {
    const int tiles = qBlue(pixel);
    return {(tiles & 15) * 256 + qRed(pixel), ((tiles >> 4) & 15) * 256 + qGreen(pixel)};
}

}  // namespace pictova
