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

// Puts in the periods and underscores that the recogniser ran into the
// letters beside them ("rsharma@" for "r.sharma@", "sk_livehob7" for
// "sk_live_hob7"), and reads a hyphen as the period it is where the ink
// there is only a small piece on the baseline.
void restoreMarks(OCR::Line& line, const QImage& stretched, QPoint offset);

// Reads two periods between letters as one where the ink between the
// letters holds a single dot.
void mendDoubledPeriods(OCR::Line& line, const QImage& stretched, QPoint offset);

// Reads a curly quote as the straight one it pairs with: one font draws both
// quotes of a pair alike, so an opening curly quote closed by a straight one
// is straight. Apostrophes between letters are no quotes.
void mendQuotePairs(OCR::Line& line);

}  // namespace pictova::Marks
