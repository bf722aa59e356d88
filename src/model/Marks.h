#pragma once
// Marks made in code: the fields every placed mark shares (number 1, the
// default font size), so that the places that build marks say only what
// differs.

#include "model/CaptureDoc.h"

#include <QPointF>
#include <QRectF>
#include <QString>

namespace pictova::Marks {

// A drawn mark between two points: an arrow, a line, a rectangle, an
// ellipse, a pen, a pixel tool or a patch.
inline Annotation stroke(Annotation::Kind kind, QPointF start, QPointF end, RGBA color, double lineWidth = 6) {
    Annotation a;
    a.kind = kind;
    a.start = start;
    a.end = end;
    a.color = color;
    a.lineWidth = lineWidth;
    a.filled = false;
    a.fontSize = 32;
    a.number = 1;
    return a;
}

// A filled box without an outline: a cover, a solid or blurred redaction.
inline Annotation filledBox(Annotation::Kind kind, const QRectF& box, RGBA color) {
    Annotation a = stroke(kind, box.topLeft(), box.bottomRight(), color, 0);
    a.filled = true;
    return a;
}

// A text mark at a point, with a backing when filled.
inline Annotation text(QPointF at, QPointF end, const QString& text, double fontSize, RGBA color, bool filled) {
    Annotation a = stroke(Annotation::Kind::text, at, end, color);
    a.text = text;
    a.fontSize = fontSize;
    a.filled = filled;
    return a;
}

// A numbered step badge centred on a point.
inline Annotation badge(QPointF centre, int number, double fontSize, RGBA color) {
    Annotation a = stroke(Annotation::Kind::step, centre, QPointF(0, 0), color);
    a.fontSize = fontSize;
    a.number = number;
    return a;
}

}  // namespace pictova::Marks
