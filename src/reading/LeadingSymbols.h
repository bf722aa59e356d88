#pragma once
// Takes out a symbol read at the start of a line before a phone number. The
// ink is a stretched grey picture (dark below 128) whose top-left pixel lies
// at `offset` in the picture; every box is in picture pixels.

#include "reading/OCR.h"

#include <QImage>
#include <QPoint>

namespace pictova::LeadingSymbols {

// A handset or a mobile drawn close before an international number is read
// as a mark or two ("&. +351 912 760 103", "\\ +31 6 …") that later mends
// would glue to the number. The line's first word goes when it holds one or
// two marks and no letter or digit, is no opening bracket, comes before a
// word that starts with "+" and a digit, and its ink is at least as tall as
// the digits' ink (a "-" or a "•" is far lower).
void dropBeforeNumber(OCR::Line& line, const QImage& stretched, QPoint offset);

}  // namespace pictova::LeadingSymbols
