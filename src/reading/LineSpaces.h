#pragma once
// Sets the spaces and boxes of what the recogniser makes of one line by the
// ink of the line as it was drawn: spaces read where there are none and
// missed where there are, glyph boxes far off their ink, and boxes that stop
// short of it. The ink is a stretched grey picture (dark below 128) whose
// top-left pixel lies at `offset` in the picture; every box is in picture
// pixels.

#include "reading/OCR.h"

#include <QImage>
#include <QPoint>

namespace pictova::LineSpaces {

// Joins two words whose gap in the ink is too narrow for a space; where the
// ink between them is an underscore, with the underscore. With `onlyAt`,
// only the space at that index of the text is judged.
void joinSplitWords(OCR::Line& line, const QImage& stretched, QPoint offset, qsizetype onlyAt = -1);

// Parts a word where the ink shows a gap far wider than between its letters.
void splitJoinedWords(OCR::Line& line, const QImage& stretched, QPoint offset);

// Moves the line's top and bottom and each word's ends out over ink that
// touches them, and the glyphs at a word's ends with them.
void snapToInk(OCR::Line& line, const QImage& stretched, QPoint offset);

// The recogniser's box of a glyph may be far off its ink next to a space it
// read where there is none: one that runs on over the places of the next
// letters ("_" of "sk_" over "live_Z8"), or several glyphs piled up at one
// place where the next word begins. Such boxes are put where the line's
// usual advance puts them, and their words' boxes reach as far as their
// glyphs then do.
void settleGlyphBoxes(OCR::Line& line);

}  // namespace pictova::LineSpaces
