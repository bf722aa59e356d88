#pragma once
// Measures of one read line and of its ink that several mends go by. The ink
// is a stretched grey picture (dark below 128) whose top-left pixel lies at
// `offset` in the picture; boxes are in picture pixels.

#include "reading/OCR.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <optional>
#include <vector>

namespace pictova::LineMeasures {

// The middle value (the upper one of an even count); `values` must not be empty.
double median(std::vector<double> values);

// The steps between the middles of neighbouring glyphs with no space
// between them: in evenly spaced text, one letter's width.
std::vector<double> letterSteps(const OCR::Line& line);

// The advance from one glyph to the next in evenly spaced (monospace) text:
// the median of the letter steps, when at least eight were measured and
// three in four lie within 15 % of it; nothing in other text.
std::optional<double> evenStep(const OCR::Line& line);

// The same step where the text is evenly spaced beyond doubt: nearly every
// letter step (17 in 20) within a tenth of it. Capitals and tabular digits
// in an interface font come close to an even step, but not so close.
std::optional<double> strictlyEvenStep(const OCR::Line& line);

// The step of a line set in a monospace font beyond doubt: strictly even,
// and kept beside the glyphs whose ink is narrow (a period, a colon, a
// quote), where a proportional font steps a good deal shorter. At least
// three steps beside such glyphs must show it; digits, tabular in most
// fonts, and glyphs as wide as their places tell nothing. Nothing in other
// text.
std::optional<double> monospaceStep(const OCR::Line& line);

// Whether, in evenly spaced text advancing by `step`, the glyphs on either
// side of text position `at` (a space read there, or the point between two
// glyphs read side by side) stand in neighbouring places, with no place
// between them for a space. Counted from the nearest glyphs on either side
// whose boxes are ones to go by (one character, from a fifth of a step to a
// step and a bit wide), their middles stand as far apart as the characters
// between them, spaces left out, take.
bool neighbouringPlaces(const OCR::Line& line, qsizetype at, double step);

// The usual advance from the middle of one digit to the middle of the next
// where the line's words hold two digits side by side, when at least three
// such pairs were read; nothing otherwise. Digits are tabular in most fonts:
// they step evenly however narrow their ink ("1" beside "5").
std::optional<double> digitStep(const OCR::Line& line);

// The baseline and the height of small letters, from the glyphs that sit on
// the line without reaching below it. On a line of digits alone (an address,
// a time), small letters are taken to be seven tenths as high as digits.
struct Baseline {
    double y = 0;
    double xHeight = 0;
};

std::optional<Baseline> baselineOf(const OCR::Line& line);

// The pieces of ink, eight-connected, inside an area, in the order their
// top-left pixels come row by row.
class InkPieces {
public:
    InkPieces(const QImage& stretched, QPoint offset, const QRectF& area);

    const std::vector<QRect>& boxes() const { return boxes_; }
    // How many pixels of ink piece i holds.
    int size(size_t i) const { return sizes_[i]; }
    // The piece at a pixel of the picture, or -1 where it has no ink or lies
    // outside the area.
    int at(QPoint pixel) const;

private:
    QRect area_;  // in the stretched picture
    QPoint offset_;
    std::vector<int> label_;  // per pixel of area_: piece index + 1, 0 for paper
    std::vector<QRect> boxes_;
    std::vector<int> sizes_;
};

// The index of the piece of ink that holds the most ink in the middle
// column of `glyph`; -1 when that column has none.
int pieceIndexAt(const InkPieces& pieces, const QRectF& glyph);

// The box of that piece; empty when the middle column has no ink.
QRect pieceAt(const InkPieces& pieces, const QRectF& glyph);

// Of a glyph's pieces `own`, the one mark its ink makes: the largest, where
// no other holds a tenth of their ink or more (specks of anti-aliasing
// aside); nothing where several do, or where they hold no ink.
std::optional<size_t> soleMark(const InkPieces& pieces, const std::vector<size_t>& own);

}  // namespace pictova::LineMeasures
