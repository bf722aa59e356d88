#include "reading/LetterCase.h"

#include "reading/LineMeasures.h"

#include <QRegularExpression>
#include <QtGlobal>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <vector>

namespace pictova::LetterCase {

using namespace LineMeasures;

namespace {

// The index of the piece of ink that is glyph `box`'s letter: the largest
// piece whose middle lies inside the box's columns. The recogniser's boxes
// are loose, so the piece, not the box, gives where the letter's ink is.
std::optional<int> letterPiece(const InkPieces& pieces, const QRectF& box) {
    int best = -1;
    for (size_t i = 0; i < pieces.boxes().size(); ++i) {
        const QRect& r = pieces.boxes()[i];
        const double middle = r.left() + (r.width() - 1) / 2.0;
        if (middle < box.left() || middle > box.right() || r.bottom() < box.top() || r.top() > box.bottom()) continue;
        if (best < 0 || pieces.size(i) > pieces.size(size_t(best))) best = int(i);
    }
    if (best < 0) return std::nullopt;
    return best;
}

}  // namespace

// A small k and a capital K differ in their arm alone: both stems stand
// from the feet to the top of the tall letters, but a k's arm starts at the
// top of the small letters, while a K's arm reaches as high as its stem.
// Without a word list the recogniser reads a K inside an identifier
// ("apiKey") by the stem and takes it for the small k. The letter and its
// line give the measures in one font at one size: the top of the letter's own
// stem, and the top of the line's small letters without ascenders. The arm's
// height is the top of the letter's own ink in its right third. Where the ink
// runs into a neighbouring letter (a k's leg touching the next i, whose dot
// then stands over the arm), nothing is measured.
void settleCapitalK(OCR::Line& line, const QImage& stretched, QPoint offset) {
    const qsizetype count = line.glyphs.size();
    if (count < 4 || line.box.isEmpty() || !line.text.contains(QLatin1Char('k'))) return;
    const InkPieces pieces(stretched, offset, line.box.adjusted(-2, -4, 2, 4));
    std::vector<double> smalls, feet;
    for (const OCR::Glyph& g : std::as_const(line.glyphs)) {
        if (g.length != 1 || g.box.isEmpty()) continue;
        const QChar c = line.text.at(g.start);
        const bool small = QStringView(u"acemnopqrsuvwxyz").contains(c);
        const bool flatFoot = QStringView(u"BDEFHILMNPRTUVWXZacemnorsuvwxz").contains(c);
        if (!small && !flatFoot) continue;
        const std::optional<int> index = letterPiece(pieces, g.box);
        if (!index) continue;
        const QRect& piece = pieces.boxes()[size_t(*index)];
        if (piece.width() > 1.5 * g.box.width() + 1) continue;
        if (small) smalls.push_back(piece.top());
        if (flatFoot) feet.push_back(piece.bottom());
    }
    if (smalls.size() < 2 || feet.size() < 2) return;
    const double smallTop = median(smalls), baseline = median(feet);
    // Whether glyph i's ink reaches glyph j's middle: letters run together.
    auto reaches = [&](const QRect& piece, qsizetype i, qsizetype j) {
        if (j < 0 || j >= count || line.glyphs[j].box.isEmpty()) return false;
        const qsizetype gap = line.glyphs[j].start - line.glyphs[i].start;
        if (std::abs(gap) != 1 || line.text.at(line.glyphs[j].start).isSpace()) return false;
        const double middle = line.glyphs[j].box.center().x();
        return gap > 0 ? piece.right() >= middle : piece.left() <= middle;
    };
    for (qsizetype i = 0; i < count; ++i) {
        const OCR::Glyph& g = line.glyphs[i];
        if (g.length != 1 || g.box.isEmpty() || line.text.at(g.start) != QLatin1Char('k')) continue;
        const std::optional<int> index = letterPiece(pieces, g.box);
        if (!index) continue;
        const QRect& piece = pieces.boxes()[size_t(*index)];
        if (piece.width() < 4 || reaches(piece, i, i - 1) || reaches(piece, i, i + 1)) continue;
        // A stem standing on the feet and rising clearly above the small
        // letters, by more than a round letter overshoots them.
        const double apart = smallTop - piece.top();
        if (std::abs(piece.bottom() - baseline) > std::max(1.5, 0.25 * apart) || apart < std::max(2.0, 0.15 * (baseline - piece.top() + 1))) continue;
        // The letter's own ink in its right third, row by row: where it
        // starts, and whether it leaves a gap about the middle, between the
        // arm and the leg, as a K and a k do and a neighbour's stem does not.
        const int from = piece.right() - std::max(1, piece.width() / 3) + 1;
        int armTop = INT_MAX;
        bool gap = false;
        for (int y = piece.top(); y <= piece.bottom(); ++y) {
            bool ink = false;
            for (int x = from; x <= piece.right() && !ink; ++x) ink = pieces.at(QPoint(x, y)) == *index;
            if (ink) armTop = std::min(armTop, y);
            const double down = double(y - piece.top()) / std::max(1, piece.height() - 1);
            gap = gap || (!ink && down >= 0.3 && down <= 0.7);
        }
        if (!gap) continue;
        if (armTop <= piece.top() + 0.25 * apart) line.text[g.start] = QLatin1Char('K');
    }
}

namespace {

// The widths of a stroke standing in a glyph's box, row by row from its top
// to its foot: in each row, the run of ink through the stem's columns, as
// wide as it reaches on both sides of the stem alike (a neighbour's ink run
// into one side adds nothing). The stem is the run of ink nearest the box's
// middle in its middle row. Nothing where the box holds no such stem, where
// a run reaches well past the box on both sides (a line under the glyph, or
// through it), or where there is ink right over the stroke's top in the
// box's columns, as over a stroke cut from the bar above it.
struct Stroke {
    std::vector<int> widths;
    int stem = 0;  // the stem's own width in the middle row
};

std::optional<Stroke> strokeIn(const InkPieces& pieces, const QRectF& box) {
    const int left = int(std::floor(box.left())), right = int(std::ceil(box.right())) - 1;
    const int middleRow = int(std::lround(box.center().y()));
    const double middle = box.center().x() - 0.5;
    auto ink = [&](int x, int y) { return pieces.at(QPoint(x, y)) >= 0; };
    // The stem: the run in the middle row whose middle lies nearest the box's.
    int s0 = INT_MIN, s1 = INT_MIN;
    for (int x = left; x <= right; ++x) {
        if (!ink(x, middleRow) || (x > left && ink(x - 1, middleRow))) continue;
        int end = x;
        while (end + 1 <= right && ink(end + 1, middleRow)) ++end;
        if (s0 == INT_MIN || std::abs((x + end) / 2.0 - middle) < std::abs((s0 + s1) / 2.0 - middle)) s0 = x, s1 = end;
    }
    if (s0 == INT_MIN) return std::nullopt;
    const int reach = right - left + 1;
    // The width of the run through the stem in row y; -1 where the stem's
    // columns hold no ink, -2 where the run reaches past the box both ways.
    auto widthAt = [&](int y) {
        int x = s0;
        while (x <= s1 && !ink(x, y)) ++x;
        if (x > s1) return -1;
        int from = x, to = x;
        while (from - 1 >= left - reach && ink(from - 1, y)) --from;
        while (to + 1 <= right + reach && ink(to + 1, y)) ++to;
        if (from < left - 1 && to > right + 1) return -2;
        return (s1 - s0 + 1) + 2 * std::max(0, std::min(s0 - from, to - s1));
    };
    Stroke stroke{{}, s1 - s0 + 1};
    int top = middleRow, foot = middleRow;
    while (widthAt(top - 1) != -1) --top;
    while (widthAt(foot + 1) != -1) ++foot;
    for (int y = top; y <= foot; ++y) {
        const int width = widthAt(y);
        if (width < 0) return std::nullopt;
        stroke.widths.push_back(width);
    }
    for (int x = left; x <= right; ++x) {
        if (ink(x, top - 1)) return std::nullopt;
    }
    return stroke;
}

}  // namespace

// In monospace fonts a small l is drawn with a serif at its top left and a
// foot at its bottom, and the recogniser reads it as a capital L now and
// then ("Level=", "Latency"), or as both letters over the one letter's place
// ("sk_lLive"). The ink tells them apart: a small l's stem stands in the
// middle of its letter's place, with its serif reaching out to its left
// about as far as its foot reaches to its right; a capital L's stem stands
// at the left, and its foot reaches much further right than anything to the
// left of it. A glyph read as L, or an l and an L read over one letter's
// place, is read as the letter its ink shows. Lines whose letters are not
// spaced evenly are left alone: there a letter's place is not known.
void mendSmallL(OCR::Line& line, const QImage& stretched, QPoint offset) {
    if (line.glyphs.size() < 4) return;
    const std::optional<double> even = evenStep(line);
    if (!even) return;
    const double step = *even;
    auto isL = [&](qsizetype k) {
        return k >= 0 && k < line.glyphs.size() && line.glyphs[k].length == 1 && !line.glyphs[k].box.isEmpty() &&
               (line.text.at(line.glyphs[k].start) == QLatin1Char('l') || line.text.at(line.glyphs[k].start) == QLatin1Char('L'));
    };
    // Whether glyph j follows glyph i in the text with nothing between.
    auto follows = [&](qsizetype i, qsizetype j) {
        return i >= 0 && j < line.glyphs.size() && !line.glyphs[i].box.isEmpty() && !line.glyphs[j].box.isEmpty() &&
               line.glyphs[j].start == line.glyphs[i].start + line.glyphs[i].length &&
               !line.text.at(line.glyphs[i].start).isSpace() && !line.text.at(line.glyphs[j].start).isSpace();
    };
    for (qsizetype k = line.glyphs.size() - 1; k >= 0; --k) {
        if (!isL(k)) continue;
        // One glyph read as L, or an l and an L (either way round) over one letter's place.
        const bool pair = k > 0 && isL(k - 1) && follows(k - 1, k) && line.text.at(line.glyphs[k - 1].start) != line.text.at(line.glyphs[k].start);
        const qsizetype first = pair ? k - 1 : k;
        if (!pair && line.text.at(line.glyphs[k].start) != QLatin1Char('L')) continue;
        const bool before = follows(first - 1, first), after = follows(k, k + 1);
        double centre = 0;
        if (before && after) {
            const double span = line.glyphs[k + 1].box.center().x() - line.glyphs[first - 1].box.center().x();
            if (span < 1.5 * step || span > 2.5 * step) continue;
            centre = (line.glyphs[first - 1].box.center().x() + line.glyphs[k + 1].box.center().x()) / 2;
        } else if (after) {
            centre = line.glyphs[k + 1].box.center().x() - step;
        } else if (before) {
            centre = line.glyphs[first - 1].box.center().x() + step;
        } else {
            continue;
        }
        QRectF box = line.glyphs[first].box.united(line.glyphs[k].box);
        if (pair && box.width() > 1.3 * step) continue;
        // The ink of the letter's place: its stem is where the middle rows have most ink.
        const int x0 = std::max(0, int(std::ceil(centre - step / 2)) - offset.x());
        const int x1 = std::min(stretched.width() - 1, int(std::floor(centre + step / 2)) - offset.x());
        const int y0 = std::max(0, int(std::floor(box.top())) - offset.y());
        const int y1 = std::min(stretched.height() - 1, int(std::ceil(box.bottom())) - 1 - offset.y());
        if (x1 - x0 < 3 || y1 - y0 < 5) continue;
        const int m0 = y0 + (y1 - y0 + 1) / 4, m1 = y1 - (y1 - y0 + 1) / 4;
        std::vector<int> middle;
        int left = -1, right = -1;
        for (int x = x0; x <= x1; ++x) {
            int n = 0;
            bool any = false;
            for (int y = y0; y <= y1; ++y) {
                const bool ink = stretched.constScanLine(y)[x] < 128;
                any = any || ink;
                n += ink && y >= m0 && y <= m1;
            }
            if (any && left < 0) left = x;
            if (any) right = x;
            middle.push_back(n);
        }
        const int most = *std::max_element(middle.begin(), middle.end());
        if (most < 0.6 * (m1 - m0 + 1)) continue;
        int stemLeft = -1, stemRight = -1;
        for (int i = 0; i < int(middle.size()); ++i) {
            if (middle[size_t(i)] < 0.8 * most) continue;
            if (stemLeft < 0) stemLeft = x0 + i;
            stemRight = x0 + i;
        }
        const int toTheLeft = stemLeft - left, toTheRight = right - stemRight;
        const QChar letter = toTheLeft >= 1 && toTheRight <= toTheLeft + std::max(1.0, 0.2 * step) ? QLatin1Char('l') : QLatin1Char('L');
        line.text[line.glyphs[first].start] = letter;
        if (!pair) continue;
        // The two glyphs are the one letter.
        const qsizetype at = line.glyphs[k].start;
        line.text.remove(at, 1);
        line.glyphs[first].box = box;
        line.glyphs.removeAt(k);
        for (OCR::Glyph& g : line.glyphs) {
            if (g.start > at) --g.start;
        }
        for (OCR::Word& w : line.words) {
            if (w.start > at) --w.start;
            else if (w.start + w.length > at) --w.length;
        }
        --k;
    }
}

// Interface fonts draw the capital I as a bare stroke, much like the small
// l, and the recogniser without a word list reads a name such as "Iyer" as
// "lyer". Where the font draws its ascenders taller than its capitals, as
// most do by a pixel at screen sizes, the line's own letters tell: a stroke
// no taller than the capitals is an I. Where they stand level, the word
// tells: in the languages written in these letters a word does not begin
// with an l before a consonant ("Inbox", "Import", "Iyer"), so an l there,
// before small letters only, is an I. Evenly spaced text is left alone: its
// fonts draw the two apart, and its words are often commands ("lsof").
void mendCapitalI(OCR::Line& line, const QImage& stretched, QPoint offset) {
    if (line.words.isEmpty() || line.box.isEmpty() || !line.text.contains(QLatin1Char('l')) || evenStep(line)) return;
    auto lonely = [&](const OCR::Word& w) {
        if (w.length < 3 || line.text.at(w.start) != QLatin1Char('l')) return false;
        for (qsizetype k = w.start + 1; k < w.start + w.length; ++k) {
            if (!line.text.at(k).isLower()) return false;
        }
        return true;
    };
    if (std::none_of(line.words.begin(), line.words.end(), lonely)) return;
    const InkPieces pieces(stretched, offset, line.box.adjusted(-2, -4, 2, 2));
    auto startsWord = [&](qsizetype at) { return std::any_of(line.words.begin(), line.words.end(), [&](const OCR::Word& w) { return w.start == at; }); };
    std::vector<double> capitals, ascenders;
    for (const OCR::Glyph& g : std::as_const(line.glyphs)) {
        if (g.length != 1 || g.box.isEmpty()) continue;
        const QChar c = line.text.at(g.start);
        const bool capital = QStringView(u"BDEFHKLMNPRTUVWXZ").contains(c);
        const bool ascender = QStringView(u"bdhk").contains(c) || (c == QLatin1Char('l') && !startsWord(g.start));
        if (!capital && !ascender) continue;
        const QRect piece = pieceAt(pieces, g.box);
        if (piece.isEmpty() || piece.width() > 1.5 * g.box.width() + 1) continue;
        (capital ? capitals : ascenders).push_back(piece.top());
    }
    const bool told = capitals.size() >= 2 && ascenders.size() >= 2 && median(ascenders) <= median(capitals) - 1;
    for (const OCR::Word& w : std::as_const(line.words)) {
        if (!lonely(w)) continue;
        const auto glyph = std::find_if(line.glyphs.cbegin(), line.glyphs.cend(), [&](const OCR::Glyph& g) { return g.start == w.start; });
        if (told) {
            const QRect piece = glyph == line.glyphs.cend() || glyph->box.isEmpty() ? QRect() : pieceAt(pieces, glyph->box);
            if (!piece.isEmpty() && piece.top() >= median(capitals) - 0.5) line.text[w.start] = QLatin1Char('I');
        } else if (!QStringView(u"aeiou").contains(line.text.at(w.start + 1))) {
            line.text[w.start] = QLatin1Char('I');
        }
    }
}

// Among capitals the recogniser, without a word list, reads a serifed I as
// a T ("AKIA" read "AKTA", "EMAIL" read "EMATL"): both are a stem under a
// bar. Their feet tell them apart. A T's bar is much wider than anything at
// its foot: a sans T stands on its stem alone, a typewriter T on a foot
// serif about half as wide as the bar. A serifed I stands on a bar as wide
// as the one on its top, and a plain I is a stem with no bar at all. The
// stroke through the glyph's stem gives the widths row by row: the widest
// of its top two rows, of its bottom two, and the narrowest in its middle
// third, which is the stem. Both letters are taller than wide; a box much
// wider than the stroke is tall holds more than one letter, and is left as
// read.
void mendCapitalIsReadAsT(OCR::Line& line, const QImage& stretched, QPoint offset) {
    if (line.glyphs.size() < 3 || line.box.isEmpty() || !line.text.contains(QLatin1Char('T'))) return;
    const InkPieces pieces(stretched, offset, line.box.adjusted(-line.box.height(), -4, line.box.height(), 4));
    auto capital = [](QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); };
    for (const OCR::Glyph& g : std::as_const(line.glyphs)) {
        if (g.length != 1 || g.box.isEmpty() || line.text.at(g.start) != QLatin1Char('T')) continue;
        // Among capitals: one beside it, and no small letter on either side.
        const QChar before = g.start > 0 ? line.text.at(g.start - 1) : QChar();
        const QChar after = g.start + 1 < line.text.size() ? line.text.at(g.start + 1) : QChar();
        if (before.isLower() || after.isLower() || (!capital(before) && !capital(after))) continue;
        const std::optional<Stroke> stroke = strokeIn(pieces, g.box);
        if (!stroke) continue;
        const std::vector<int>& widths = stroke->widths;
        const int rows = int(widths.size());
        if (rows < 6 || g.box.width() > 1.2 * rows || rows > g.box.height() + 2) continue;
        const int top = std::max(widths[0], widths[1]), foot = std::max(widths[size_t(rows - 1)], widths[size_t(rows - 2)]);
        const int stem = *std::min_element(widths.begin() + rows / 3, widths.begin() + rows - rows / 3);
        const bool barredFoot = foot >= stem + 2 && foot >= 0.85 * top && foot <= top + std::max(1.0, 0.15 * top);
        const bool bareStem = top <= stem + 1 && foot <= stem + 1;
        if (barredFoot || bareStem) line.text[g.start] = QLatin1Char('I');
    }
}

// Without word lists the recogniser reads the pronoun I, one upright stroke
// in most interface fonts, as a small l. An l standing alone before a word
// in small letters, and not after a number (5 l of water), is the pronoun.
void mendPronounI(OCR::Line& line) {
    static const QRegularExpression pronoun(QStringLiteral("^l(?:['\u2019](?:m|d|ll|ve))?$"));
    for (qsizetype i = 0; i + 1 < line.words.size(); ++i) {
        const OCR::Word& w = line.words[i];
        if (!pronoun.match(QStringView(line.text).mid(w.start, w.length)).hasMatch()) continue;
        const QChar next = line.text.at(line.words[i + 1].start);
        if (!next.isLower()) continue;
        if (i > 0) {
            const OCR::Word& before = line.words[i - 1];
            if (line.text.at(before.start + before.length - 1).isDigit()) continue;
        }
        line.text[w.start] = QLatin1Char('I');
    }
}

}  // namespace pictova::LetterCase
