#pragma once
// Mends what the recogniser makes of one line, by the ink of the line as it
// was drawn: words that are no text, spaces read where there are none and
// missed where there are, and boxes that stop short of their ink. The ink is
// a stretched grey picture (dark below 128) whose top-left pixel lies at
// `offset` in the picture; every box is in picture pixels.

#include "reading/OCR.h"

#include <QImage>
#include <QList>
#include <QPoint>

namespace pictova::LineCleanup {

// The recogniser's box of a glyph may be far off its ink next to a space it
// read where there is none: one that runs on over the places of the next
// letters ("_" of "sk_" over "live_Z8"), or several glyphs piled up at one
// place where the next word begins. Such boxes are put where the line's
// usual advance puts them, and their words' boxes reach as far as their
// glyphs then do.
void settleGlyphBoxes(OCR::Line& line);

// Takes out single letters whose ink is much taller than the line's words:
// the side of a field or cell read as "|" or "l".
void dropBorders(OCR::Line& line, const QImage& stretched, QPoint offset);

// Takes out a round or square shape at the start of the line that was read
// into the first word ("(0)Jonah Okafor"): an avatar with initials before a
// name. Its glyphs are far taller than the line's letters.
void dropLeadingShape(OCR::Line& line);

// Takes out a symbol beside the line's text that was read as a mark or a
// letter or two ("\\ +44 7700 900355"): its ink is filled, not stroked.
void dropIcons(OCR::Line& line, const QImage& stretched, QPoint offset);

// Joins two words whose gap in the ink is too narrow for a space; where the
// ink between them is an underscore, with the underscore. With `onlyAt`,
// only the space at that index of the text is judged.
void joinSplitWords(OCR::Line& line, const QImage& stretched, QPoint offset, qsizetype onlyAt = -1);

// Parts a word where the ink shows a gap far wider than between its letters.
void splitJoinedWords(OCR::Line& line, const QImage& stretched, QPoint offset);

// Moves the line's top and bottom and each word's ends out over ink that
// touches them, and the glyphs at a word's ends with them.
void snapToInk(OCR::Line& line, const QImage& stretched, QPoint offset);

// Where two lines of one reading cover the same ink, keeps the words of the
// more confident one there and takes the other's out; lines left without
// words go.
void dropRereadings(QList<OCR::Line>& lines);

}  // namespace pictova::LineCleanup
