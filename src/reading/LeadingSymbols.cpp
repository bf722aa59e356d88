#include "reading/LeadingSymbols.h"

#include <algorithm>
#include <cmath>

namespace pictova::LeadingSymbols {

namespace {

// How many rows from the first to the last hold ink in the columns of `box`,
// looking a quarter of the box's height above and below it (the
// recogniser's box may cut a symbol's ink).
int inkHeight(const QImage& stretched, QPoint offset, const QRectF& box) {
    const QRect r = box.adjusted(0, -0.25 * box.height(), 0, 0.25 * box.height()).toAlignedRect().translated(-offset)
                        .intersected(stretched.rect());
    int first = -1, last = -1;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const uchar* row = stretched.constScanLine(y);
        if (!std::any_of(row + r.left(), row + r.right() + 1, [](uchar v) { return v < 128; })) continue;
        if (first < 0) first = y;
        last = y;
    }
    return first < 0 ? 0 : last - first + 1;
}

}  // namespace

void dropBeforeNumber(OCR::Line& line, const QImage& stretched, QPoint offset) {
    if (line.words.size() < 2) return;
    const OCR::Word& symbol = line.words[0];
    const OCR::Word& number = line.words[1];
    const QStringView marks = QStringView(line.text).mid(symbol.start, symbol.length);
    const QStringView digits = QStringView(line.text).mid(number.start, number.length);
    if (marks.isEmpty() || marks.size() > 2 || symbol.box.isEmpty() || number.box.isEmpty()) return;
    if (std::any_of(marks.begin(), marks.end(), [](QChar c) { return c.isLetterOrNumber(); })) return;
    if (marks.size() == 1 && QStringView(u"([{").contains(marks.front())) return;
    if (digits.size() < 2 || digits.front() != QLatin1Char('+') || !digits.at(1).isDigit()) return;
    // The digits' ink: the word's box cut to its digits, past the "+".
    QRectF digitBox;
    for (const OCR::Glyph& g : std::as_const(line.glyphs)) {
        if (g.start > number.start && g.start < number.start + number.length) digitBox = digitBox.united(g.box);
    }
    if (digitBox.isEmpty()) return;
    const int digitHeight = inkHeight(stretched, offset, digitBox);
    if (digitHeight == 0 || inkHeight(stretched, offset, symbol.box) < digitHeight) return;

    const qsizetype cut = number.start;
    line.text.remove(0, cut);
    line.words.removeFirst();
    line.glyphs.removeIf([&](const OCR::Glyph& g) { return g.start < cut; });
    for (OCR::Word& w : line.words) w.start -= cut;
    for (OCR::Glyph& g : line.glyphs) g.start -= cut;
    QRectF box;
    for (const OCR::Word& w : std::as_const(line.words)) box = box.united(w.box);
    line.box = box;
}

}  // namespace pictova::LeadingSymbols
