#pragma once
// Mends of marks and punctuation that the recogniser reads for other
// characters, told apart by their ink. The ink is a stretched grey picture
// (dark below 128) whose top-left pixel lies at `offset` in the picture;
// boxes are in picture pixels.

#include "reading/OCR.h"

#include <QImage>
#include <QPoint>

namespace pictova::Marks {

// Reads a question mark beside a digit as the seven it is drawn as where its
// ink is one stroke down to its foot: a question mark's dot stands apart.
// Small bitmap terminal fonts draw the seven with a bent stem that the
// recogniser takes for the mark's hook ("log line 5?" for "log line 57").
void mendSevens(OCR::Line& line, const QImage& stretched, QPoint offset);

}  // namespace pictova::Marks
