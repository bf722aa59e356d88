#pragma once
// Mends of the letters inside long keys and tokens that the recogniser
// reads as brackets, told apart by their ink. The ink is
// a stretched grey picture (dark below 128) whose top-left pixel lies at
// `offset` in the picture; boxes are in picture pixels.

#include "reading/OCR.h"

#include <QImage>
#include <QPoint>

namespace pictova::KeyLetters {

// Reads a closing bracket (")", "}", "]") inside a run of key characters as
// the capital J it is drawn as. In proportional faces the
// capital J hangs below the line and ends in a hook, which the recogniser
// takes for a bracket's curve ("hG9}" for "hG9J"); the bracket cuts the key
// short for everything that looks for secrets. Only where the run is a key
// (long, letters and digits mixed, the bracket without its opening mate)
// and the ink has a J's shape: its top a short stroke at the right, its
// foot reaching back to the left, and no dot above it.
void mendCapitalJs(OCR::Line& line, const QImage& stretched, QPoint offset);

}  // namespace pictova::KeyLetters
