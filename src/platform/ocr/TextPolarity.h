#pragma once
// Tesseract reads dark text on light paper. Screens mix both ways: a light
// page with a dark title bar or coloured buttons carrying white text, or a
// dark page with light panels. This finds which way round the text is, block
// by block, so that the reader can take the page as it is and read the areas
// of light text from an inverted copy.

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRect>

namespace pictova {

class TextPolarity {
public:
    // Side of the square blocks in which the paper and the text are judged.
    static constexpr int kBlock = 16;

    // Makes the grey picture (transparent parts read as white) with the
    // page's own polarity turned to dark on light, and finds its areas of
    // light text. A null picture gives a null grey picture.
    explicit TextPolarity(const QImage& picture);

    // 8-bit grey levels: dark text on light paper for most of the page.
    const QImage& grey() const { return grey_; }
    // A part of it, inverted: dark text on light paper in a light-text area.
    QImage inverted(const QRect& area) const;
    // Rectangles, in pixels, that together cover the light-text areas; each
    // at least two blocks wide and high.
    const QList<QRect>& lightTextAreas() const { return areas_; }
    // Whether the point lies in one of the light-text areas.
    bool inLightTextArea(QPointF point) const;

private:
    QImage grey_;
    QList<QRect> areas_;
};

}  // namespace pictova
