#include "reading/LineCleanup.h"

#include "reading/LineMeasures.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace pictova::LineCleanup {

namespace {

// Takes word i out of the line with one space beside it; the line's box
// shrinks to the words that stay.
void removeWord(OCR::Line& line, qsizetype i) {
    const OCR::Word w = line.words[i];
    qsizetype from = w.start, length = w.length;
    if (from + length < line.text.size() && line.text.at(from + length) == QLatin1Char(' ')) ++length;
    else if (from > 0 && line.text.at(from - 1) == QLatin1Char(' ')) --from, ++length;
    line.text.remove(from, length);
    line.words.removeAt(i);
    line.glyphs.removeIf([&](const OCR::Glyph& g) { return g.start >= w.start && g.start < w.start + w.length; });
    for (OCR::Word& other : line.words) {
        if (other.start > from) other.start -= length;
    }
    for (OCR::Glyph& g : line.glyphs) {
        if (g.start > from) g.start -= length;
    }
    QRectF box;
    for (const OCR::Word& other : std::as_const(line.words)) box = box.isEmpty() ? other.box : box.united(other.box);
    line.box = box;
}

double areaOf(const QRectF& r) { return r.isEmpty() ? 0.0 : r.width() * r.height(); }

// The side of the largest square of solid ink inside `area`: about the
// stroke width of letters, far more in a filled symbol.
int thickestInk(const QImage& stretched, QPoint offset, const QRectF& area) {
    const QRect r = area.toAlignedRect().translated(-offset).intersected(stretched.rect());
    if (r.isEmpty()) return 0;
    std::vector<int> above(size_t(r.width()) + 1, 0), row(size_t(r.width()) + 1, 0);
    int best = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const uchar* line = stretched.constScanLine(y);
        for (int x = r.left(); x <= r.right(); ++x) {
            const size_t i = size_t(x - r.left()) + 1;
            row[i] = line[x] < 128 ? 1 + std::min({above[i], above[i - 1], row[i - 1]}) : 0;
            best = std::max(best, row[i]);
        }
        std::swap(above, row);
    }
    return best;
}

// Of the ink inside `area`, the share of places where a solid square of ink
// of the given side begins: in a filled symbol a good part of its ink, in
// letters only where strokes cross.
double solidShare(const QImage& stretched, QPoint offset, const QRectF& area, int side) {
    const QRect r = area.toAlignedRect().translated(-offset).intersected(stretched.rect());
    if (r.isEmpty() || side < 1) return 0;
    // run[x]: how many pixels of ink end at (x, y) going up; a square fits
    // where `side` neighbouring columns each hold such a run of `side`.
    std::vector<int> run(size_t(r.width()), 0);
    int ink = 0, solid = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const uchar* line = stretched.constScanLine(y);
        int across = 0;
        for (int x = r.left(); x <= r.right(); ++x) {
            const size_t i = size_t(x - r.left());
            const bool dark = line[x] < 128;
            ink += dark;
            run[i] = dark ? run[i] + 1 : 0;
            across = run[i] >= side ? across + 1 : 0;
            solid += across >= side;
        }
    }
    return ink ? double(solid) / ink : 0;
}

// Two words lie on the same ink when their overlap is over half of the smaller.
bool sameInk(const QRectF& a, const QRectF& b) {
    const double smaller = std::min(areaOf(a), areaOf(b));
    return smaller > 0 && areaOf(a.intersected(b)) > 0.5 * smaller;
}

// In evenly spaced text every character takes one place, and each word is
// about as wide as its characters' places: the place's width when the
// line's other words of three characters or more (at least two of them)
// all give it within an eighth; nothing in other text.
std::optional<double> placeOfWords(const OCR::Line& line, qsizetype except) {
    std::vector<double> places;
    for (qsizetype j = 0; j < line.words.size(); ++j) {
        const OCR::Word& w = line.words[j];
        if (j != except && w.length >= 3 && !w.box.isEmpty()) places.push_back(w.box.width() / double(w.length));
    }
    if (places.size() < 2) return std::nullopt;
    const double place = LineMeasures::median(places);
    for (double p : places) {
        if (std::abs(p - place) > 0.125 * place) return std::nullopt;
    }
    return place;
}

// A word at an end of evenly spaced text that fills its characters' places,
// stands one place from the word beside it and is no taller than the
// line's words is part of the text, however dense its ink ("@@" before a
// hunk's line numbers): a symbol drawn beside text keeps a size and a
// place of its own.
bool inTheLinesPlaces(const OCR::Line& line, qsizetype i, double textHeight) {
    const std::optional<double> place = placeOfWords(line, i);
    if (!place) return false;
    const OCR::Word& w = line.words[i];
    const OCR::Word& beside = line.words[i == 0 ? 1 : i - 1];
    const double gap = i == 0 ? beside.box.left() - w.box.right() : w.box.left() - beside.box.right();
    const double length = double(w.length);
    return w.box.width() >= (length - 0.6) * *place && w.box.width() <= (length + 0.3) * *place &&
           gap >= 0.4 * *place && gap <= 1.6 * *place && w.box.height() <= 1.1 * textHeight;
}

}  // namespace

// A symbol beside a line's text (the handset before a phone number, the pin
// before an address) is read as a mark or a letter or two ("\\", "()", "9").
// Its ink is filled where letters are strokes: a word of one or two
// characters at either end of the line whose solid ink is thicker than the
// strokes of the line's other words, at least four pixels and a quarter of
// their height thick, and not only where two strokes cross, goes. A short
// bold word ("Q4" at the start of a table row) is thick only at its
// crossings, and the words of evenly spaced text keep to its places.
void dropIcons(OCR::Line& line, const QImage& stretched, QPoint offset) {
    // Measured on drawn symbols and words: a handset or a pin holds a square
    // a pixel thicker than the strokes at 8 to 13 % of its ink places, a bold
    // "Q4" or a large "+1" at 2 % at most.
    constexpr double kSymbolSolidShare = 0.045;
    if (line.words.size() < 2 || line.box.isEmpty()) return;
    std::vector<int> strokes;
    std::vector<double> heights;
    auto measure = [&](const OCR::Word& w) {
        strokes.push_back(thickestInk(stretched, offset, w.box));
        heights.push_back(w.box.height());
    };
    for (qsizetype i = 1; i + 1 < line.words.size() || (i < line.words.size() && line.words.size() == 2); ++i) {
        if (line.words[i].length >= 2) measure(line.words[i]);
    }
    if (line.words.size() > 2 && line.words.first().length > 2) measure(line.words.first());
    if (line.words.size() > 2 && line.words.last().length > 2) measure(line.words.last());
    if (strokes.empty()) return;
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    const double textHeight = heights[heights.size() / 2];
    // Where strokes meet, letters hold a square a pixel thicker than their
    // strokes: the thinner words of the line tell the strokes best.
    std::sort(strokes.begin(), strokes.end());
    const int stroke = std::max(1, strokes[(strokes.size() - 1) / 4]);
    for (const qsizetype i : {line.words.size() - 1, qsizetype(0)}) {
        const OCR::Word& w = line.words[i];
        // Symbols are about as wide as high; marks with a solid dot (";", "!")
        // and braces are narrow.
        if (w.length > 2 || w.box.isEmpty() || w.box.width() < 0.6 * w.box.height()) continue;
        const int thick = thickestInk(stretched, offset, w.box);
        // In large text a crossing ("+", "f") is as thick as a small symbol's
        // fill; a symbol's fill is thick for the text beside it.
        if (thick < std::max(4, stroke + 1) || thick < 0.25 * textHeight || line.words.size() < 2) continue;
        if (inTheLinesPlaces(line, i, textHeight)) continue;
        if (solidShare(stretched, offset, w.box, stroke + 1) >= kSymbolSolidShare) removeWord(line, i);
    }
}

namespace {

// Takes the first n glyphs out of the line with their characters (and a
// space after them); the words keep what is left of them.
void cutLeadingGlyphs(OCR::Line& line, qsizetype n) {
    const qsizetype cut = line.glyphs[n].start;
    line.text.remove(0, cut);
    line.glyphs.remove(0, n);
    for (OCR::Glyph& g : line.glyphs) g.start -= cut;
    for (qsizetype i = line.words.size() - 1; i >= 0; --i) {
        OCR::Word& w = line.words[i];
        if (w.start + w.length <= cut) {
            line.words.removeAt(i);
            continue;
        }
        if (w.start >= cut) {
            w.start -= cut;
            continue;
        }
        w.length -= cut - w.start;
        w.start = 0;
        QRectF box;
        for (const OCR::Glyph& g : std::as_const(line.glyphs)) {
            if (g.start < w.length) box = box.united(g.box);
        }
        w.box = box;
    }
    QRectF box;
    for (const OCR::Word& w : std::as_const(line.words)) box = box.isEmpty() ? w.box : box.united(w.box);
    line.box = box;
}

}  // namespace

// An avatar before a name, on the name's row, is read as a bracket or a
// letter or two as tall as the circle, glued to the name. Up to four glyphs
// at the start of the line, each more than one and a half times as tall as
// all the rest of the line's ink from its ascenders to its descenders, that
// together are about as wide as high, go with their characters; the words
// keep what is left of them.
void dropLeadingShape(OCR::Line& line) {
    if (line.glyphs.size() < 4 || line.words.isEmpty()) return;
    // The run of tall glyphs at the start, measured against the rest.
    for (qsizetype n = std::min<qsizetype>(4, line.glyphs.size() - 3); n >= 1; --n) {
        QRectF rest;
        for (qsizetype k = n; k < line.glyphs.size(); ++k) rest = rest.united(line.glyphs[k].box);
        if (rest.isEmpty()) return;
        QRectF shape;
        bool tall = true;
        for (qsizetype k = 0; k < n && tall; ++k) {
            tall = line.glyphs[k].box.height() > 1.5 * rest.height();
            shape = shape.united(line.glyphs[k].box);
        }
        if (!tall || shape.width() < 0.6 * shape.height() || shape.width() > 1.6 * shape.height()) continue;
        cutLeadingGlyphs(line, n);
        return;
    }
}

namespace {

// How many rows of `area` (picture pixels) hold ink, from the first to the last.
int inkHeight(const QImage& stretched, QPoint offset, const QRectF& area) {
    const QRect r = area.toAlignedRect().translated(-offset).intersected(stretched.rect());
    int first = -1, last = -1;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const uchar* row = stretched.constScanLine(y);
        const bool ink = std::any_of(row + r.left(), row + r.right() + 1, [](uchar v) { return v < 128; });
        if (!ink) continue;
        if (first < 0) first = y;
        last = y;
    }
    return first < 0 ? 0 : last - first + 1;
}

}  // namespace

// The side of a field or cell beside its text is read as a letter ("|", "l")
// much taller than the words of the line: such words go. The recogniser's
// box of a single character may reach far above or below its ink (a lone
// digit inside a phone number, "+33 7 61 …"), so the ink inside the box must
// be that tall too.
void dropBorders(OCR::Line& line, const QImage& stretched, QPoint offset) {
    QList<double> heights;
    for (const OCR::Word& w : std::as_const(line.words)) {
        if (w.length >= 2 && !w.box.isEmpty()) heights.append(w.box.height());
    }
    if (heights.isEmpty()) return;
    std::sort(heights.begin(), heights.end());
    const double usual = heights.at(heights.size() / 2);
    for (qsizetype i = line.words.size() - 1; i >= 0; --i) {
        const OCR::Word& w = line.words[i];
        if (w.length == 1 && w.box.height() > 1.6 * usual && inkHeight(stretched, offset, w.box) > 1.6 * usual) {
            removeWord(line, i);
        }
    }
}

// Where two readings cover the same ink (a line that layout analysis found
// and a stretch of ink found again beside it, or a light-text area read over
// a part of the page), the words of the less confident reading go: taken
// together, the words of each line that lie on the other line's words. A
// reading that ends inside a word that the other read whole goes whatever
// its confidence.
void dropRereadings(QList<OCR::Line>& lines) {
    auto meanConfidence = [](const OCR::Line& line, const std::vector<bool>& marked) {
        double sum = 0;
        int n = 0;
        for (qsizetype k = 0; k < line.words.size(); ++k) {
            if (marked[size_t(k)]) sum += line.words[k].confidence, ++n;
        }
        return n ? sum / n : 0.0;
    };
    for (qsizetype a = 0; a < lines.size(); ++a) {
        for (qsizetype b = a + 1; b < lines.size(); ++b) {
            OCR::Line& first = lines[a];
            OCR::Line& second = lines[b];
            if (!first.box.intersects(second.box)) continue;
            std::vector<bool> inFirst(size_t(first.words.size()), false), inSecond(size_t(second.words.size()), false);
            bool any = false;
            // A reading whose stretch ended inside a word saw only a part of
            // it: the other reading's word on the same row (its letters may
            // reach higher or lower) starts where its last word does and goes
            // on past its end by more than a glyph, with more letters. (A
            // word that reaches further back than another is no sign of a
            // cut: an icon before a word may be read as letters of it.)
            const double glyph = 0.5 * std::min(first.box.height(), second.box.height());
            auto cutShort = [&](const OCR::Line& cut, qsizetype k, const OCR::Word& whole) {
                const QRectF& part = cut.words[k].box;
                const double shorter = std::min(part.height(), whole.box.height());
                const double shared = std::min(part.bottom(), whole.box.bottom()) - std::max(part.top(), whole.box.top());
                if (whole.length <= cut.words[k].length || shared < 0.7 * shorter ||
                    std::max(part.height(), whole.box.height()) > 1.6 * shorter) {
                    return false;
                }
                return k == cut.words.size() - 1 && std::abs(whole.box.left() - part.left()) <= glyph && whole.box.right() > cut.box.right() + glyph;
            };
            bool firstCut = false, secondCut = false;
            for (qsizetype i = 0; i < first.words.size(); ++i) {
                for (qsizetype j = 0; j < second.words.size(); ++j) {
                    if (!sameInk(first.words[i].box, second.words[j].box)) continue;
                    inFirst[size_t(i)] = inSecond[size_t(j)] = any = true;
                    firstCut = firstCut || cutShort(first, i, second.words[j]);
                    secondCut = secondCut || cutShort(second, j, first.words[i]);
                }
            }
            if (!any) continue;
            const bool dropSecond = firstCut != secondCut ? secondCut
                                                          : meanConfidence(second, inSecond) <= meanConfidence(first, inFirst);
            OCR::Line& loser = dropSecond ? second : first;
            const std::vector<bool>& marked = dropSecond ? inSecond : inFirst;
            for (qsizetype k = loser.words.size() - 1; k >= 0; --k) {
                if (marked[size_t(k)]) removeWord(loser, k);
            }
        }
    }
    lines.removeIf([](const OCR::Line& l) { return l.words.isEmpty(); });
}

}  // namespace pictova::LineCleanup
