#pragma once
// Mends the characters of one read line by the ink of the line as it was
// drawn: marks the recogniser ran into the letters beside them, and letters
// taken for others drawn alike with them. The ink is a stretched grey picture
// (dark below 128) whose top-left pixel lies at `offset` in the picture;
// every box is in picture pixels.

#include "reading/OCR.h"

#include <QImage>
#include <QPoint>

namespace pictova::LineLetters {

// Puts in the periods and underscores that the recogniser ran into the
// letters beside them ("rsharma@" for "r.sharma@", "sk_livehob7" for
// "sk_live_hob7"), and reads a hyphen as the period it is where the ink
// there is only a small piece on the baseline.
void restoreMarks(OCR::Line& line, const QImage& stretched, QPoint offset);

// Reads as "@" the upright letters ("fi", "l") that the recogniser makes of a
// small "@" between an address's name and its host, where the ink there is
// one letter wide and reaches below the baseline.
void mendAtSigns(OCR::Line& line, const QImage& stretched, QPoint offset);

// In evenly spaced text, reads a glyph taken for a capital L, or an l and an
// L read over one letter's place, as the small l or the capital L that the
// ink shows: a small l's stem stands in the middle of its place.
void mendSmallL(OCR::Line& line, const QImage& stretched, QPoint offset);

// In an e-mail address written in small letters, reads a capital I or a bar
// as the small l it is drawn alike with ("I.moreau@acme.io"). Addresses with
// other capitals are left as they are.
void mendAddresses(OCR::Line& line);

// Reads as "f" a pound sign inside a run of digits and letters that is
// mostly digits ("b7£343dc" in a hexadecimal key or identifier), or inside a
// key of small and capital letters and digits ("HYEE£3jEYOTW"), which the
// recogniser makes of a small f in some monospace fonts; and as "e" a euro
// sign before such a key ("€3248dc92652e1c"), which it makes of a small e.
// A sign before an amount ("£343", "€1250.00") is left alone.
void mendCurrencySigns(OCR::Line& line);

// Reads as zeros an at sign inside a long key of letters and digits with
// no host after it ("sk_live_@E3qcLUX"), and a letter O among the digit
// groups of a phone number ("+33 6 O7 60 42 35").
void mendKeyZeros(OCR::Line& line);

// Mends a network address read with a comma for one of its periods
// ("44,12.190.172") or with a space beside a period ("153.1 .254.57"):
// four groups of digits, each at most 255. Lists of numbers, with commas or
// with spaces on both sides of their marks, stay as they are.
void mendDottedNumbers(OCR::Line& line);

// Mends the marks of an e-mail address: the period after an initial read as
// a comma or a colon ("e,wilson@acme.io"), and a bracket read before the at
// sign ("sharma(@mail.example.org") with none to close it.
void mendAddressMarks(OCR::Line& line);

// In evenly spaced text, takes out a narrow glyph read inside the place of
// the letter beside it ("AKIA2ZQSE4" for "AKIA2QSE4").
void dropSharedPlaces(OCR::Line& line);

// Reads a curly quote as the straight one it pairs with: one font draws both
// quotes of a pair alike, so an opening curly quote closed by a straight one
// is straight. Apostrophes between letters are no quotes.
void mendQuotePairs(OCR::Line& line);

// Reads a small l standing alone in a sentence ("Hello, l was") as the
// capital I it is drawn alike with, also before an apostrophe ("l'm").
void mendPronounI(OCR::Line& line);

// A diff's hunk header ("@@ -47,9 +47,12 @@ jobs:") opens and closes its
// line ranges with two at signs; the recogniser now and then reads one of
// the pairs, drawn close together, as a single "@". The missing sign is put
// back, each of the two taking half of the box read for the one.
void mendHunkHeaders(OCR::Line& line);

}  // namespace pictova::LineLetters
