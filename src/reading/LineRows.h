#pragma once
// Puts back together a line of text that page layout cut into pieces. Layout
// analysis sometimes takes one long line for several, cutting it at a space:
// a log line can come back as "2026-03-16", "05:56:48.442 level=ERROR … phone=\"+49"
// and "151 53102223\" country=FR", each read on its own. Read so, the line's
// text is out of order and an item that spans a cut (a phone number, an
// address) is found only in part, or not at all.

#include "reading/OCR.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace pictova::LineRows {

// Joins lines that sit on one row, about as tall as each other and no more
// than a space or two apart, into one line, left to right, with a space
// between; its words and glyphs keep their boxes. Lines further apart, such
// as the cells of a table or a label and its value, stay apart. The joined
// line stands where the earliest of its pieces stood in the list.
// `judgeSpace`, where given, looks at each space put in at a cut (the
// index of the space in the joined line's text) and may take it out or
// make it what the ink shows there; the ink is not at hand here.
void joinPieces(QList<OCR::Line>& lines, const std::function<void(OCR::Line&, qsizetype)>& judgeSpace = {});

// Of stretches of text each read on its own (`boxes` in picture pixels,
// `texts` what was read there, empty where nothing was), those that stand in
// a column of line numbers beside code or a listing but were not read as a
// number: "LOO" for 100, "a" for 96, or nothing at all. Such a column is a
// stack of short stretches that share their left or their right edge, most of
// them read as whole numbers, each with more text to its right on its row.
// A doubt is short too, and read only as letters that digits are taken for;
// other such doubts in the column count neither for it nor against it.
QList<qsizetype> numberColumnDoubts(const QList<QRectF>& boxes, const QStringList& texts);

// Where such a column, four numbers or more on a shared edge, holds nothing
// on a row between its first and its last number that has text to the
// column's right: the place a number takes there, one that layout analysis
// did not find. `beside` is the stretch on that row that shows the row.
struct Gap {
    QRectF box;
    qsizetype beside = -1;
};
QList<Gap> numberColumnGaps(const QList<QRectF>& boxes, const QStringList& texts);

}  // namespace pictova::LineRows
