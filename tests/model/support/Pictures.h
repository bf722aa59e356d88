#pragma once
// Small pictures made in code for the picture-engine tests.

#include <QColor>
#include <algorithm>
#include <cstdlib>
#include <QImage>
#include <QPainter>

namespace pictova::test {

constexpr QImage::Format kFormat = QImage::Format_RGBA8888_Premultiplied;

inline QImage filled(int w, int h, QColor c) {
    QImage img(w, h, kFormat);
    img.fill(c);
    return img;
}

// Dark bold "PIN 4821" on white paper, 280 x 140: the secret that the hiding
// marks of the tests cover.
inline QImage pinPicture() {
    QImage picture = filled(280, 140, Qt::white);
    QPainter p(&picture);
    QFont font;
    font.setPixelSize(44);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(20, 20, 20));
    p.drawText(QRect(28, 42, 230, 70), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("PIN 4821"));
    return picture;
}

// Every pixel tells where it came from: red and the low half of green hold the
// column, blue and the high half of green the row (both below 4096).
inline QImage coded(int w, int h) {
    QImage img(w, h, kFormat);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x & 255, ((x >> 8) & 15) | (((y >> 8) & 15) << 4), y & 255));
    return img;
}

inline QPoint origin(QRgb px) {
    return QPoint(qRed(px) | ((qGreen(px) & 15) << 8), qBlue(px) | ((qGreen(px) >> 4) << 8));
}

inline QPoint originAt(const QImage& img, int x, int y) { return origin(img.pixel(x, y)); }

// The largest difference of one component between two colours.
inline int distance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}

inline bool near(QRgb a, QColor b, int tolerance = 8) { return distance(a, b.rgba()) <= tolerance; }

}  // namespace pictova::test
