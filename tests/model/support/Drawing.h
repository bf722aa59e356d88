#pragma once
// Small pictures drawn in code for the picture-analysis tests.

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

namespace pictova::testing {

QImage canvas(int width, int height, QColor paper = Qt::white);

// Draws `text` in Inter with its baseline's left end at `origin` and returns
// the tight box of its ink.
QRectF drawText(QImage& picture, const QString& text, QPointF origin, double pixelSize,
                QColor ink = QColor(28, 28, 30));

// The tight box of text.mid(from, length) when the whole text is drawn as by drawText.
QRectF inkOf(const QString& text, qsizetype from, qsizetype length, QPointF origin, double pixelSize);

void fill(QImage& picture, const QRectF& rect, QColor color);

// Whether `outer` holds all of `inner`.
bool holds(const QRectF& outer, const QRectF& inner);

}  // namespace pictova::testing
