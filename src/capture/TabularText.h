#pragma once
// One line of label text whose digits all take the width of the widest
// digit, so that a number that changes while the pointer moves keeps its
// width and does not jitter.

#include <QFont>
#include <QPointF>
#include <QString>

class QPainter;

namespace pictova::TabularText {

qreal width(const QFont& font, const QString& text);

// The longest start of `text`, closed with "…" when cut, that fits `maxWidth`.
QString elided(const QFont& font, const QString& text, qreal maxWidth);

// Draws one line of `text` (elided to `maxWidth`) with its top-left corner
// at `topLeft`, in the painter's pen.
void draw(QPainter& painter, const QFont& font, const QString& text, const QPointF& topLeft,
          qreal maxWidth);

}  // namespace pictova::TabularText
