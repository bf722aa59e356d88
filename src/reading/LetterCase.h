#pragma once
// Settles whether a letter whose small and capital forms differ only in one
// part is the small or the capital one, by the line's own heights. The ink is
// a stretched grey picture (dark below 128) whose top-left pixel lies at
// `offset` in the picture; boxes are in picture pixels.

#include "reading/OCR.h"

#include <QImage>
#include <QPoint>

namespace pictova::LetterCase {

// Reads a glyph read as a small k as a capital K where its arm reaches the
// height of the line's capitals rather than the top of its small letters.
void settleCapitalK(OCR::Line& line, const QImage& stretched, QPoint offset);

}  // namespace pictova::LetterCase
