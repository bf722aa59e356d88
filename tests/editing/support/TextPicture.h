#pragma once
// Pictures with lines of text drawn in Inter, for the tests that read text.

#include "platform/Fonts.h"

#include <QImage>
#include <QList>
#include <QPainter>
#include <QPointF>
#include <QString>

#include <utility>

namespace pictova::testing {

struct DrawnLine {
    QPointF baseline;  // left end of the baseline
    QString text;
};

// A white picture with dark text lines at the given baselines.
inline QImage textPicture(int w, int h, const QList<DrawnLine>& lines, double pixelSize = 32) {
    Fonts::registerAll();
    QImage picture(w, h, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(Fonts::ui(pixelSize));
    p.setPen(QColor(25, 25, 30));
    for (const DrawnLine& line : lines) p.drawText(line.baseline, line.text);
    return picture;
}

}  // namespace pictova::testing
