#pragma once
// Settles what one glyph of a read line is by comparing its ink with the ink
// of other glyphs of the same line: on one line the font and its size are
// the same, so a letter that the recogniser doubts looks like the line's own
// copies of what it is. The ink is a stretched grey picture (dark below 128)
// whose top-left pixel lies at `offset` in the picture; boxes are in picture
// pixels.

#include "reading/OCR.h"

#include <QImage>
#include <QPoint>

namespace pictova::GlyphShapes {

// In evenly spaced text, reads the l or i of a version in a path ("/api/vl/",
// "/vi/users") as the digit 1 where its ink is more like the line's own ones
// than like its own small l's or i's.
void mendVersionOnes(OCR::Line& line, const QImage& stretched, QPoint offset);

// In a key of letters and digits, reads a glyph read as a zero or a capital
// O as the one its ink shows: a ring marked inside is a zero, and where the
// line's zeros are marked, an unmarked ring an O; elsewhere an O is about as
// wide as the line's round capitals, a zero as wide as its other digits.
void settleZeroes(OCR::Line& line, const QImage& stretched, QPoint offset);

// Reads a glyph read as a capital S as a dollar sign where its ink reaches
// above the line's capitals and below their feet, as a dollar's stroke does;
// before an opening brace, where a dollar sign is at home, a pixel below the
// feet is enough.
void mendDollarSigns(OCR::Line& line, const QImage& stretched, QPoint offset);

// Reads an l that begins a word of small letters as the capital I where the
// line's ink shows it no taller than the capitals, or, in fonts whose
// ascenders stand level with the capitals, where a consonant follows it.
void mendCapitalI(OCR::Line& line, const QImage& stretched, QPoint offset);

// Puts back a thin upright letter that the box of an underscore before it
// swallowed ("sk_ive_" for "sk_live_", where the font joins the stroke to
// the l's foot): an l before small letters, an I before capitals, a 1
// before digits.
void mendUnderscoreStems(OCR::Line& line, const QImage& stretched, QPoint offset);

// Mends the bars and brackets ("|", "]") read inside a long key of letters
// and digits, where the font draws no such mark: one whose stroke is the
// stem of the glyph beside it is that glyph read twice, and goes; one whose
// stem has a hook at its foot bending left is the j or J it is drawn as (a
// dot above the stem, apart or run into its top serif, tells the small one),
// and a j or J read over the hook alone goes with it.
void mendKeyBars(OCR::Line& line, const QImage& stretched, QPoint offset);

// Reads a glyph read as a capital T beside capitals as the capital I where
// its ink stands on a bar as wide as the bar on its top, as a serifed I
// does, or is a bare stem; a T's bar is much wider than its foot.
void mendCapitalIsReadAsT(OCR::Line& line, const QImage& stretched, QPoint offset);

// Reads the l's and i's in a long run of small hexadecimal letters and
// digits as the ones they are.
void mendHexOnes(OCR::Line& line);

// Reads two periods between letters as one where the ink between the
// letters holds a single dot.
void mendDoubledPeriods(OCR::Line& line, const QImage& stretched, QPoint offset);

}  // namespace pictova::GlyphShapes
