#pragma once
// Sets the spaces inside a run of digits (a phone number written in groups,
// "+33 6 12 34 56 78") by the ink of the run, where the recogniser has no
// words to guide it and the gap inside "11" in tabular digits is nearly as
// wide as a space. The ink is a stretched grey picture (dark below 128) whose
// top-left pixel lies at `offset` in the picture; every box is in picture
// pixels.

#include "reading/OCR.h"

#include <QImage>
#include <QPoint>

namespace pictova::NumberSpacing {

// Within each run of number words (digits, the first may start with "+"),
// measures the advance from one digit's ink to the next and puts a space
// where two digits stand further apart than that advance explains, and none
// where they do not. A run whose pieces of ink do not match its characters
// one to one is left as it is. Words of letters are not touched.
void mend(OCR::Line& line, const QImage& stretched, QPoint offset);

}  // namespace pictova::NumberSpacing
