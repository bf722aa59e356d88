#pragma once
// Takes out of what the recogniser makes of one line, by the ink of the line
// as it was drawn, the words that are no text: borders, avatars, icons, and
// words that two readings of the same ink both hold. The ink is a stretched
// grey picture (dark below 128) whose top-left pixel lies at `offset` in the
// picture; every box is in picture pixels.

#include "reading/OCR.h"

#include <QImage>
#include <QList>
#include <QPoint>

namespace pictova::LineCleanup {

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

// Where two lines of one reading cover the same ink, keeps the words of the
// more confident one there and takes the other's out; lines left without
// words go.
void dropRereadings(QList<OCR::Line>& lines);

}  // namespace pictova::LineCleanup
