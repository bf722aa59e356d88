#pragma once
// The stretches of text that are read one by one, made from what Tesseract's
// layout analysis gives: the boxes of the words of each line it finds. A
// stretch is a run of words on one row that no wide gap parts, without the
// sides of fields, specks of rules and avatars that analysis takes for words,
// and widened over ink that continues it. Pictures larger than Tesseract
// takes are analysed in overlapping tiles.

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRectF>

#include <vector>

namespace pictova::LayoutStretches {

// A stretch of one axis that is analysed at once, and the core that owns the
// stretches whose middle lies in it (the cores part the axis without gaps).
struct Span {
    int from = 0, to = 0;
    double coreFrom = 0, coreTo = 0;
};

// The spans that cover an axis of this length: one when Tesseract takes the
// whole, else overlapping tiles wider than any line is high.
QList<Span> tiles(int length);

// Whether the gap between two words on a row parts them as a reader would
// (one and a half word heights or more).
bool wideGap(const QRectF& before, const QRectF& after);

// The stretches of text among the word boxes of one line of layout analysis,
// on the stretched picture (dark below 128) that was analysed, in its pixels.
QList<QRectF> ofLine(std::vector<QRectF> words, const QImage& stretched);

// Joins the pieces of a row that a mark left out by layout analysis joins,
// drops stretches far taller than the lines around them (a whole block taken
// for one word), and makes one of two stretches over the same ink. The
// stretches are in picture pixels; the stretched picture's top-left pixel
// lies at `offset` in the picture.
void tidy(QList<QRectF>& stretches, const QImage& stretched, QPoint offset);

}  // namespace pictova::LayoutStretches
