#pragma once
// Where each picture of a template goes on its canvas, and the editable marks
// (title, step badges, captions, before/after labels) that come with it.
// Pure arithmetic on the pictures' pixel sizes; the template builder draws it.

#include "core/Template.h"
#include "model/CaptureDoc.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QStringList>

#include <functional>
#include <optional>

namespace pictova {

struct TemplatePlacement {
    int picture = 0;  // index into the sizes handed to make()
    QRectF rect;      // canvas pixels, top-left origin; fractions kept
};

struct TemplateLayout {
    double gap = 0;       // G: the space between pictures
    double fontSize = 0;  // F: the size of captions and labels
    QSizeF canvas;        // as computed, fractions kept
    RGBA background;
    QList<TemplatePlacement> placements;  // drawn in this order
    QList<Annotation> annotations;        // stored in this order
    QString documentTitle;
    // The room a text mark keeps from the canvas's right edge; 0 where the
    // layout's texts need none (their words always fit beside the pictures).
    double textMargin = 0;

    // Every picture casts its own soft shadow: black at this opacity, blurred
    // by this radius and moved by this offset (in canvas pixels, y downwards).
    double shadowOpacity = 0.18;
    double shadowBlur = 0;
    QPointF shadowOffset;

    // Widens the canvas so that every text mark, measured by `bounds`, ends
    // textMargin before its right edge; the pictures keep their places.
    // Nothing changes when textMargin is 0.
    void fitText(const std::function<QRectF(const Annotation&)>& bounds);

    // The canvas in whole pixels: fractions dropped, never below 1 x 1.
    QSize pixelSize() const;

    // Lays out pictures of these pixel sizes, in order. The title and the
    // captions are used by the step guide only; the captions may be absent or
    // shorter than the pictures. Nothing when there is no picture.
    static std::optional<TemplateLayout> make(Template layout, const QList<QSize>& sizes,
                                              const QString& title = {},
                                              const std::optional<QStringList>& captions = {});
};

}  // namespace pictova
