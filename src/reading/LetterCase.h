#pragma once
// Mends of letter case: whether a letter whose small and capital forms are
// drawn alike (k and K, l and L, l and I) is the small or the capital one,
// by the line's own heights and shapes, and a capital I read as the T it
// shares a bar with. The ink is a stretched grey picture (dark below 128)
// whose top-left pixel lies at `offset` in the picture; boxes are in
// picture pixels.

#include "reading/OCR.h"

#include <QImage>
#include <QPoint>

namespace pictova::LetterCase {

// Reads a glyph read as a small k as a capital K where its arm reaches the
// height of the line's capitals rather than the top of its small letters.
void settleCapitalK(OCR::Line& line, const QImage& stretched, QPoint offset);

// In evenly spaced text, reads a glyph taken for a capital L, or an l and an
// L read over one letter's place, as the small l or the capital L that the
// ink shows: a small l's stem stands in the middle of its place.
void mendSmallL(OCR::Line& line, const QImage& stretched, QPoint offset);

// Reads an l that begins a word of small letters as the capital I where the
// line's ink shows it no taller than the capitals, or, in fonts whose
// ascenders stand level with the capitals, where a consonant follows it.
void mendCapitalI(OCR::Line& line, const QImage& stretched, QPoint offset);

// Reads a glyph read as a capital T beside capitals as the capital I where
// its ink stands on a bar as wide as the bar on its top, as a serifed I
// does, or is a bare stem; a T's bar is much wider than its foot.
void mendCapitalIsReadAsT(OCR::Line& line, const QImage& stretched, QPoint offset);

// Reads a small l standing alone in a sentence ("Hello, l was") as the
// capital I it is drawn alike with, also before an apostrophe ("l'm").
void mendPronounI(OCR::Line& line);

}  // namespace pictova::LetterCase
