#pragma once
// Mends of e-mail and network addresses: the at sign, the periods and the
// letters of an address that the recogniser reads for others. The ink is a
// stretched grey picture (dark below 128) whose top-left pixel lies at
// `offset` in the picture; boxes are in picture pixels.

#include "reading/LineMeasures.h"
#include "reading/OCR.h"

#include <QImage>
#include <QPoint>

namespace pictova::Addresses {

// Whether the ink in `area` (picture pixels) is an "@": a bowl that encloses
// a counter, and round the bowl, apart from it, one stroke that passes on its
// left and over its top, higher than the small letters of a line on
// `baseline`. A "B" (its counters' left a straight stem), an "l", a "0" or an
// "a" is none.
bool inkShowsAtSign(const QImage& stretched, QPoint offset, const QRectF& area, const LineMeasures::Baseline& baseline);

// Reads as "@" the upright letters ("fi", "l") that the recogniser makes of a
// small "@" between an address's name and its host, where the ink there is
// one letter wide and reaches below the baseline.
void mendAtSigns(OCR::Line& line, const QImage& stretched, QPoint offset);

// Whether the ink of glyph `k`'s letter place, between its neighbours'
// boxes, from above the capitals to below the line, shows an "@".
bool glyphShowsAtSign(const OCR::Line& line, qsizetype k, const QImage& stretched, QPoint offset);

// Reads as "@" the one or two glyphs ("B", "l", an "l" and an accented letter) that the recogniser
// makes of an "@" drawn within the line, as bitmap faces draw it, between an
// address's name and its host (periods still read as commas or not), where
// the ink of that letter's place shows an "@" (`inkShowsAtSign`).
void mendRingedAtSigns(OCR::Line& line, const QImage& stretched, QPoint offset);

// In an e-mail address written in small letters, reads a capital I or a bar
// as the small l it is drawn alike with ("I.moreau@acme.io"). Addresses with
// other capitals are left as they are.
void mendAddresses(OCR::Line& line);

// Mends the marks of an e-mail address: the period after an initial read as
// a comma or a colon ("e,wilson@acme.io"), and a bracket read before the at
// sign ("sharma(@mail.example.org") with none to close it.
void mendAddressMarks(OCR::Line& line);

// Mends a network address read with a comma for one of its periods
// ("44,12.190.172") or with a space beside a period ("153.1 .254.57"):
// four groups of digits, each at most 255. Lists of numbers, with commas or
// with spaces on both sides of their marks, stay as they are.
void mendDottedNumbers(OCR::Line& line);

// Reads as a period the space read between two digits of a network address
// or a version ("105 189.223.67") where the gap holds a period's dot on the
// baseline, midway between the digits, and nothing else.
void mendPeriodsReadAsSpaces(OCR::Line& line, const QImage& stretched, QPoint offset);

// Reads as periods the commas between the labels of an e-mail address's
// host ("jane@studio,dev"), where the host ends in a label of letters, and
// takes out an underscore read beside a period of the host ("@acme_.io").
void mendHostMarks(OCR::Line& line);

// In evenly spaced text, takes out the spaces read beside the periods of an
// e-mail address where the glyphs on either side stand in neighbouring
// places ("tomas . novak@acme. io").
void joinSpacedAddresses(OCR::Line& line);

// Reads as periods the commas of a network address read after an at sign
// or a scheme's "//" ("@35,41,56,232:5432"): four groups of digits, each at
// most 255.
void mendHostNumbers(OCR::Line& line);

}  // namespace pictova::Addresses
