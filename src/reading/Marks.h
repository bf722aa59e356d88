#pragma once
// Mends of marks and punctuation that the recogniser reads for other
// characters, told apart by their ink. The ink is a stretched grey picture
// (dark below 128) whose top-left pixel lies at `offset` in the picture;
// boxes are in picture pixels.

#include "reading/OCR.h"

#include <QImage>
#include <QPoint>
#include <QRectF>

namespace pictova::Marks {

// Whether the ink of a glyph box is drawn as a seven: one stroke whose top
// row is a bar as far right as the stroke ever reaches, and under it a
// single stroke that never reaches further right again, down to its foot
// with no dot apart. A question mark's hook bulges right under its top and
// its dot stands apart (a single pixel in a small bitmap font); a number
// sign is two strokes side by side.
bool drawnAsSeven(const QImage& stretched, QPoint offset, const QRectF& box);

// Reads a question mark or a number sign beside a digit as the seven it is
// drawn as where its ink is a seven's: one stroke, a bar on top and under it
// a stem that slants down to its foot. A question mark's hook bulges out
// under its top and its dot stands apart; a number sign is two strokes.
// Small bitmap terminal fonts draw the seven with a bent stem that the
// recogniser takes for the mark ("log line 5?" for "log line 57", "#1" for
// "71"); where it read the seven twice, as itself and as the mark ("#77"
// for "77"), the mark goes.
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

// Reads a comma as the period it is drawn as where its ink has no tail: a
// compact dot, no higher than it is wide, whose lowest ink stands right
// under its top and is as wide. A comma's tail leans off below. Terminal
// bitmap fonts draw the period as a small cross that reaches a pixel below
// the line, which the recogniser takes for a comma ("v2,30,8",
// "omar,tanaka@example,co,uk").
void mendPeriods(OCR::Line& line, const QImage& stretched, QPoint offset);

// Reads a hyphen, a plus, a colon or a guillemet as the middle dot (·) it is
// drawn as where its ink is one small round dot at the middle of the line's
// letters, with no other dot above or under it (a colon): a hyphen is a bar
// wider than high, a plus a cross, a guillemet two chevrons. The dot's glyph
// (and its word, where it stands alone) takes the dot's box, so that the
// spaces on either side of it are measured from its ink.
// Breadcrumbs and bylines part their words with such dots ("Home · Settings").
// It runs before the line's spaces are judged: a space beside a hyphen or a
// colon must be wider than one beside a letter, and proportional faces set
// the spaces around a dot narrow.
void mendMiddleDots(OCR::Line& line, const QImage& stretched, QPoint offset);

// Reads a three or a question mark as the colon it is drawn as where its
// ink is two dots of a size, one above the other: a three is one stroke, a
// question mark a hook over a dot. Terminal bitmap fonts draw the colon's dots as small crosses that
// the recogniser joins into other marks ("08335" for "08:35",
// "postgres?//" for "postgres://").
void mendColons(OCR::Line& line, const QImage& stretched, QPoint offset);

// Reads as a colon a digit whose ink, about the middle of its box and
// within the line, is two dots of a size, one above the other, and nothing
// else: terminal bitmap faces draw a port's colon as two small crosses that
// the recogniser may take for any digit ("17325432" for "173:5432"). Ink
// of the lines above and below and of the letters beside is no part of it.
void mendColonsReadAsDigits(OCR::Line& line, const QImage& stretched, QPoint offset);

// Reads a guillemet or a greater-than sign as the small right-pointing
// triangle (▸) it is drawn as where its ink is one solid triangle: tallest
// at its left, narrowing to its point, filled. A guillemet is two chevrons,
// a greater-than sign a bent stroke whose arms stand apart at its left.
void mendTriangles(OCR::Line& line, const QImage& stretched, QPoint offset);

// Reads a line whose ink is a row of short flat bars of a size, on one
// height and each a little apart from the next, as the hyphens it is drawn
// with ("-------", "----  -------  ----", the rule under a table's heading),
// one hyphen for each bar and a space where a gap is wider than a bar. The
// recogniser, with no letter beside them to measure them by, reads such a
// row as letters or dashes of any length.
void readRowsOfHyphens(OCR::Line& line, const QImage& stretched, QPoint offset);

}  // namespace pictova::Marks
