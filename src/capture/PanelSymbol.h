#pragma once
// Draws a named symbol into a square of a widget. The symbol is made as a
// picture at the target's pixel ratio and drawn like any picture, so it lands
// in the right place inside child widgets as well.

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace pictova {

void drawPanelSymbol(QPainter& p, const QString& name, const QRectF& square, QFont::Weight weight,
                     const QColor& color);

}  // namespace pictova
