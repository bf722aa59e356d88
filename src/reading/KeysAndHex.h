#pragma once
// Mends of keys, tokens and hexadecimal runs: long runs of letters and
// digits that no word list knows, where the recogniser reads marks the font
// does not draw there, drops or doubles thin letters, and takes zeros, ones
// and some letters for others. The ink is a stretched grey picture (dark
// below 128) whose top-left pixel lies at `offset` in the picture; boxes are
// in picture pixels.

#include "reading/OCR.h"

#include <QImage>
#include <QPoint>

namespace pictova::KeysAndHex {

// Mends the bars and brackets ("|", "]") read inside a long key of letters
// and digits, where the font draws no such mark: one whose stroke is the
// stem of the glyph beside it is that glyph read twice, and goes; one whose
// stem has a hook at its foot bending left is the j or J it is drawn as (a
// dot above the stem, apart or run into its top serif, tells the small one),
// and a j or J read over the hook alone goes with it.
void mendKeyBars(OCR::Line& line, const QImage& stretched, QPoint offset);

// Puts back a thin upright letter that the box of an underscore before it
// swallowed ("sk_ive_" for "sk_live_", where the font joins the stroke to
// the l's foot): an l before small letters, an I before capitals, a 1
// before digits.
void mendUnderscoreStems(OCR::Line& line, const QImage& stretched, QPoint offset);

// In evenly spaced text, takes out a narrow glyph read inside the place of
// the letter beside it ("AKIA2ZQSE4" for "AKIA2QSE4"). Text whose digits
// step evenly but whose letters do not (a name beside a phone number in an
// interface font) keeps its narrow letters.
void dropSharedPlaces(OCR::Line& line);

// Reads the l's and i's in a long run of small hexadecimal letters and
// digits as the ones they are.
void mendHexOnes(OCR::Line& line);

// In a key of letters and digits, reads a glyph read as a zero or a capital
// O as the one its ink shows: a ring marked inside is a zero, and where the
// line's zeros are marked, an unmarked ring an O; elsewhere an O is about as
// wide as the line's round capitals, a zero as wide as its other digits.
void settleZeroes(OCR::Line& line, const QImage& stretched, QPoint offset);

// Reads as zeros an at sign inside a long key of letters and digits with
// no host after it ("sk_live_@E3qcLUX"), unless its ink shows an "@" (a
// password before an address whose host was misread), and a letter O among
// the digit groups of a phone number ("+33 6 O7 60 42 35").
void mendKeyZeros(OCR::Line& line, const QImage& stretched, QPoint offset);

// Reads as "f" a pound sign inside a run of digits and letters that is
// mostly digits ("b7£343dc" in a hexadecimal key or identifier), or inside a
// key of small and capital letters and digits ("HYEE£3jEYOTW"), which the
// recogniser makes of a small f in some monospace fonts; and as "e" a euro
// sign before such a key ("€3248dc92652e1c"), which it makes of a small e.
// A yen sign inside such a key ("4rSCAUo4¥2kgm") is the capital Y it
// resembles. A sign before an amount ("£343", "€1250.00", "¥1200") is left
// alone.
void mendCurrencySigns(OCR::Line& line);

// Reads a closing bracket (")", "}", "]") inside a run of key characters as
// the capital J it is drawn as. In proportional faces the
// capital J hangs below the line and ends in a hook, which the recogniser
// takes for a bracket's curve ("hG9}" for "hG9J"); the bracket cuts the key
// short for everything that looks for secrets. Only where the run is a key
// (long, letters and digits mixed, the bracket without its opening mate)
// and the ink has a J's shape: its top a short stroke at the right, its
// foot reaching back to the left, and no dot above it.
void mendCapitalJs(OCR::Line& line, const QImage& stretched, QPoint offset);

// Reads as the letter it is a closing bracket with none open before it,
// inside a word of letters, digits and underscores ("sk_]ive_"), whose
// foot reaches right of its stem as a terminal font's l does: an l before
// small letters, an I before capitals, a 1 before digits.
void mendBracketStems(OCR::Line& line, const QImage& stretched, QPoint offset);

// Reads as a seven a question mark inside a key of letters and digits
// ("Aju?faz") whose ink is one stroke, with no dot apart under it.
void mendKeySevens(OCR::Line& line, const QImage& stretched, QPoint offset);

}  // namespace pictova::KeysAndHex
