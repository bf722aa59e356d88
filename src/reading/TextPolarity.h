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
    // The areas read on their own, in pixels: rectangles of blocks that
    // together cover the light-text areas (each at least two blocks wide and
    // high), and small filled shapes with words of their own (chips, badges,
    // bubbles), whole.
    const QList<QRect>& lightTextAreas() const { return rects_; }
    // The picture of area `index` with dark text on light paper: a light-text
    // area inverted; a shape with the page around it in the shape's grey.
    QImage areaPicture(qsizetype index) const;
    // The area whose text lies at the point: where areas overlap (a chip that
    // the blocks' areas cut through), the smallest; -1 for none.
    qsizetype ownerOf(QPointF point) const;

private:
    struct Area {
        QRect rect;
        bool lightText = true;
        int fill = -1;  // a shape's grey; -1 for blocks
    };
    QImage grey_;
    QList<Area> areas_;
    QList<QRect> rects_;
};

}  // namespace pictova
