#pragma once
// Mends of numbers and phone numbers: a symbol read before a phone number,
// and the spaces inside a run of digits (a number written in groups,
// "+33 6 12 34 56 78"), where the recogniser has no words to guide it and
// the gap inside "11" in tabular digits is nearly as wide as a space. The
// ink is a stretched grey picture (dark below 128) whose top-left pixel lies
// at `offset` in the picture; every box is in picture pixels.

#include "reading/OCR.h"

#include <QImage>
#include <QPoint>

namespace pictova::Numbers {

// A handset or a mobile drawn close before an international number is read
// as a mark or two ("&. +351 912 760 103", "\\ +31 6 …") that later mends
// would glue to the number. The line's first word goes when it holds one or
// two marks and no letter or digit, is no opening bracket, comes before a
// word that starts with "+" and a digit, and its ink is at least as tall as
// the digits' ink (a "-" or a "•" is far lower).
void dropLeadingSymbol(OCR::Line& line, const QImage& stretched, QPoint offset);

// Within each run of number words (digits, the first may start with "+"),
// measures the advance from one digit's ink to the next and puts a space
// where two digits stand further apart than that advance explains, and none
// where they do not. A run whose pieces of ink do not match its characters
// one to one is left as it is. Words of letters are not touched.
void mendSpacing(OCR::Line& line, const QImage& stretched, QPoint offset);

// Reads a capital O inside a number as the zero it is: a word of three or
// more characters made only of digits and O's, at least one a digit other
// than zero, with no letter or digit run on to it ("Row OO1" for
// "Row 001", "O61"). Shorter words ("O2") keep their O.
void mendZeros(OCR::Line& line);

}  // namespace pictova::Numbers
