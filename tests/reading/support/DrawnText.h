#pragma once
// Text drawn in code for the reading tests: a font at a pixel size, a light
// or dark page with its ink, and text placed by its top-left corner.

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QString>

#include "common/Faces.h"

namespace pictova::testing {

inline QFont fontOf(const QString& family, int px, QFont::Weight weight = QFont::Normal) {
    QFont f = namedFont(family);
    f.setPixelSize(px);
    f.setWeight(weight);
    return f;
}

inline QColor pageOf(bool dark) { return dark ? QColor(30, 30, 34) : QColor(250, 250, 251); }
inline QColor inkOf(bool dark) { return dark ? QColor(232, 232, 236) : QColor(30, 30, 35); }

inline QImage page(int width, int height, bool dark) {
    QImage picture(width, height, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(pageOf(dark));
    return picture;
}

// Draws text with its top-left corner at `at`.
inline void text(QPainter& p, const QString& t, QPointF at, const QFont& font, QColor ink) {
    p.setFont(font);
    p.setPen(ink);
    p.drawText(at + QPointF(0, QFontMetricsF(font).ascent()), t);
}

}  // namespace pictova::testing
