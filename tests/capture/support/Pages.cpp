/*
 * Makes page images and cuts scrolled views out of them, with fixed header and footer strips
 * around the moving part. The pictures share one pixel format, and the same arguments give the
 * same pixels.
 */
#include "Pages.h"

#include <QPainter>

namespace pictova::testing {

namespace {
constexpr QImage::Format kFormat = QImage::Format_RGBA8888_Premultiplied;
}

QImage texturedPage(int width, int height, quint32 seed) {
    QImage page(width, height, kFormat);
    // Adding the constant keeps seed 0 from starting at zero, a state the xorshift steps below
    // could never leave. The state runs on from row to row, so rows do not simply repeat.
    quint32 state = seed * 2654435761u + 0x9e3779b9u;
    for (int y = 0; y < height; ++y) {
        auto* px = reinterpret_cast<quint32*>(page.scanLine(y));
        for (int x = 0; x < width; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            px[x] = state | 0xff000000u;  // alpha is the high byte of an RGBA word
        }
    }
    return page;
}

QImage plainPage(int width, int height, QRgb colour) {
    QImage page(width, height, kFormat);
    // Going through QColor converts the value; a raw number would be taken as pixel bytes in the
    // image's own order.
    page.fill(QColor::fromRgba(colour));
    return page;
}

// A null header or footer adds no rows: a 40-row header, height 600 and no footer give 640 rows.
QImage frameAt(const QImage& page, int top, int height, const QImage& header, const QImage& footer) {
    return stacked({header, page.copy(0, top, page.width(), height), footer});
}

QImage stacked(std::initializer_list<QImage> parts) {
    int width = 0, height = 0;
    for (const QImage& p : parts) {
        if (p.isNull())
            continue;
        width = std::max(width, p.width());
        height += p.height();
    }
    QImage out(width, height, kFormat);
    // A new QImage is uninitialised, and parts narrower than the widest leave a strip at the right
    // that must be transparent.
    out.fill(Qt::transparent);
    QPainter painter(&out);
    // Source mode copies alpha as it is instead of blending.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    int y = 0;
    for (const QImage& p : parts) {
        if (p.isNull())
            continue;
        painter.drawImage(0, y, p);
        y += p.height();
    }
    return out;
}

}  // namespace pictova::testing
