#pragma once
// Puts back together a line of text that page layout cut into pieces. Layout
// analysis sometimes takes one long line for several, cutting it at a space:
// a log line can come back as "2026-03-16", "05:56:48.442 level=ERROR … phone=\"+49"
// and "151 53102223\" country=FR", each read on its own. Read so, the line's
// text is out of order and an item that spans a cut (a phone number, an
// address) is found only in part, or not at all.

#include "platform/ocr/OCR.h"

#include <QList>

namespace pictova::LineRows {

// Joins lines that sit on one row, about as tall as each other and no more
// than a space or two apart, into one line, left to right, with a space
// between; its words and glyphs keep their boxes. Lines further apart, such
// as the cells of a table or a label and its value, stay apart. The joined
// line stands where the earliest of its pieces stood in the list.
void joinPieces(QList<OCR::Line>& lines);

}  // namespace pictova::LineRows
