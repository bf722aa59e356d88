#include "reading/GlyphShapes.h"

#include "reading/LineMeasures.h"

#include <QtGlobal>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <vector>

namespace pictova::GlyphShapes {

using namespace LineMeasures;

namespace {

// The ink of one letter's place: `width` columns by `height` rows.
struct Shape {
    int width = 0, height = 0;
    std::vector<char> ink;
};

// How unlike two shapes are: the share of their ink that only one of them
// has, at the best of three alignments a pixel apart (0 alike, 1 unlike).
double unlike(const Shape& a, const Shape& b) {
    double best = 1;
    for (int dx = -1; dx <= 1; ++dx) {
        int either = 0, one = 0;
        for (int y = 0; y < std::min(a.height, b.height); ++y) {
            for (int x = 0; x < a.width; ++x) {
                const int bx = x + dx;
                const bool inA = a.ink[size_t(y * a.width + x)] != 0;
                const bool inB = bx >= 0 && bx < b.width && b.ink[size_t(y * b.width + bx)] != 0;
                either += inA || inB;
                one += inA != inB;
            }
        }
        if (either > 0) best = std::min(best, double(one) / either);
    }
    return best;
}

}  // namespace

// Without word lists the recogniser reads the 1 of "v1" in a path as the
// letter beside it in shape (a small l in most monospace fonts, an i in
// some), for a version is no word and no number to it. The line holds the
// evidence: its other ones, in timestamps and identifiers, are drawn in the
// same font at the same size, and so are its small l's and i's. Each glyph's
// ink is taken in its letter's place (in evenly spaced text, halfway between
// its neighbours), and the doubtful one goes with the copies it is more like.
void mendVersionOnes(OCR::Line& line, const QImage& stretched, QPoint offset) {
    const qsizetype count = line.glyphs.size();
    if (count < 12 || line.box.isEmpty()) return;
    const std::optional<double> even = evenStep(line);
    if (!even) return;
    std::vector<double> bottoms;
    for (const OCR::Glyph& g : std::as_const(line.glyphs)) {
        if (g.length == 1 && !g.box.isEmpty() && QStringView(u"acemnorsuvwxz0123456789").contains(line.text.at(g.start))) bottoms.push_back(g.box.bottom());
    }
    if (bottoms.size() < 3) return;
    const double step = *even, baseline = median(bottoms);
    auto at = [&](qsizetype k) { return line.text.at(line.glyphs[k].start); };
    // Whether glyph j follows glyph i in the text with nothing between.
    auto follows = [&](qsizetype i, qsizetype j) {
        return i >= 0 && j < count && !line.glyphs[i].box.isEmpty() && !line.glyphs[j].box.isEmpty() && line.glyphs[i].length == 1 &&
               line.glyphs[j].start == line.glyphs[i].start + 1 && !at(i).isSpace() && !at(j).isSpace();
    };
    const int width = int(std::lround(step));
    const int top = int(std::floor(line.box.top())), bottom = int(std::ceil(baseline));
    if (bottom - top < 5) return;
    // The ink of glyph k's place, between its neighbours' middles.
    auto shapeOf = [&](qsizetype k) -> std::optional<Shape> {
        if (!follows(k - 1, k) || !follows(k, k + 1)) return std::nullopt;
        const double before = line.glyphs[k - 1].box.center().x(), after = line.glyphs[k + 1].box.center().x();
        if (after - before < 1.5 * step || after - before > 2.5 * step) return std::nullopt;
        Shape shape{width, bottom - top, {}};
        shape.ink.assign(size_t(shape.width * shape.height), 0);
        const int left = int(std::lround((before + after) / 2 - step / 2));
        for (int y = 0; y < shape.height; ++y) {
            const int py = top + y - offset.y();
            if (py < 0 || py >= stretched.height()) continue;
            const uchar* row = stretched.constScanLine(py);
            for (int x = 0; x < shape.width; ++x) {
                const int px = left + x - offset.x();
                if (px >= 0 && px < stretched.width()) shape.ink[size_t(y * shape.width + x)] = row[px] < 128;
            }
        }
        return shape;
    };
    // A version's l or i: after "/v" and before "/" or ".".
    auto inVersion = [&](qsizetype k) {
        return k >= 2 && k + 1 < count && at(k - 1) == QLatin1Char('v') && at(k - 2) == QLatin1Char('/') && follows(k - 2, k - 1) &&
               follows(k - 1, k) && follows(k, k + 1) && (at(k + 1) == QLatin1Char('/') || at(k + 1) == QLatin1Char('.'));
    };
    auto wordHasDigit = [&](qsizetype k) {
        for (const OCR::Word& w : std::as_const(line.words)) {
            if (line.glyphs[k].start < w.start || line.glyphs[k].start >= w.start + w.length) continue;
            const QStringView text = QStringView(line.text).mid(w.start, w.length);
            return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
        }
        return true;
    };
    // The line's own ones (beside a digit), and its small l's and i's in
    // words without digits, where no misread one hides among them.
    std::vector<Shape> ones, ls, is;
    for (qsizetype k = 1; k + 1 < count; ++k) {
        const QChar c = at(k);
        std::vector<Shape>* into = nullptr;
        if (c == QLatin1Char('1') && (at(k - 1).isDigit() || at(k + 1).isDigit())) into = &ones;
        else if ((c == QLatin1Char('l') || c == QLatin1Char('i')) && !inVersion(k) && !wordHasDigit(k) &&
                 (at(k - 1).isLower() || at(k + 1).isLower())) into = c == QLatin1Char('l') ? &ls : &is;
        if (!into || into->size() >= 12) continue;
        if (const std::optional<Shape> shape = shapeOf(k)) into->push_back(*shape);
    }
    if (ones.empty()) return;
    // How unlike the shape is to the nearest of the copies.
    auto likeness = [](const Shape& shape, const std::vector<Shape>& copies) {
        double nearest = 1;
        for (const Shape& copy : copies) nearest = std::min(nearest, unlike(shape, copy));
        return nearest;
    };
    for (qsizetype k = 1; k + 1 < count; ++k) {
        const QChar c = at(k);
        const std::vector<Shape>& own = c == QLatin1Char('l') ? ls : is;
        if ((c != QLatin1Char('l') && c != QLatin1Char('i')) || own.empty() || !inVersion(k)) continue;
        const std::optional<Shape> shape = shapeOf(k);
        if (shape && likeness(*shape, ones) < likeness(*shape, own)) line.text[line.glyphs[k].start] = QLatin1Char('1');
    }
}

namespace {

// The index of the piece of ink that holds the most ink in the middle
// column of `glyph`; -1 when that column has none.
int pieceIndexAt(const InkPieces& pieces, const QRectF& glyph) {
    const int middle = int(std::lround(glyph.center().x()));
    int best = -1;
    for (int y = int(std::floor(glyph.top())); y <= int(std::ceil(glyph.bottom())); ++y) {
        const int piece = pieces.at(QPoint(middle, y));
        if (piece >= 0 && (best < 0 || pieces.size(size_t(piece)) > pieces.size(size_t(best)))) best = piece;
    }
    return best;
}

// The box of that piece; empty when the middle column has no ink.
QRect pieceAt(const InkPieces& pieces, const QRectF& glyph) {
    const int best = pieceIndexAt(pieces, glyph);
    return best < 0 ? QRect() : pieces.boxes()[size_t(best)];
}

}  // namespace

namespace {

// Whether the ink piece `piece` holds a mark inside its ring, as the dotted
// or slashed zero of most programming fonts does. Within a ring the gap
// between the sides widens from the top to the middle and narrows again; a
// mark stands in it, on its own or run into a side, so that a row of the
// middle third holds ink between the sides or a gap narrower than rows both
// above and below it, by two pixels or more on one side.
bool markedInside(const InkPieces& pieces, const QRect& piece) {
    std::vector<int> gaps;  // per row inside the ring's top and bottom, -1 for a split row
    for (int y = piece.top() + 1; y < piece.bottom(); ++y) {
        int first = INT_MAX, last = INT_MIN, runs = 0;
        bool inInk = false;
        for (int x = piece.left(); x <= piece.right(); ++x) {
            const bool ink = pieces.at(QPoint(x, y)) >= 0;
            if (ink) first = std::min(first, x), last = std::max(last, x);
            runs += ink && !inInk;
            inInk = ink;
        }
        // The longest stretch of paper between the row's first and last ink.
        int gap = 0, run = 0;
        for (int x = first + 1; x < last; ++x) {
            run = pieces.at(QPoint(x, y)) >= 0 ? 0 : run + 1;
            gap = std::max(gap, run);
        }
        gaps.push_back(runs >= 3 ? -1 : gap);
    }
    const int rows = int(gaps.size()), third = piece.height() / 3;
    for (int i = third - 1; i <= rows - third; ++i) {
        if (i < 0 || i >= rows) continue;
        if (gaps[size_t(i)] < 0) return true;
        const int above = *std::max_element(gaps.begin(), gaps.begin() + i + 1);
        const int below = *std::max_element(gaps.begin() + i, gaps.end());
        if (gaps[size_t(i)] <= std::min(above, below) - 1 && gaps[size_t(i)] <= std::max(above, below) - 2) return true;
    }
    return false;
}

}  // namespace

// No word list tells a zero from a capital O inside a key ("sk_live_0OEL…").
// The glyphs themselves do. Most programming fonts mark the zero with a dot
// or a slash inside, and where a line's zeros are marked, an unmarked ring
// is an O. Elsewhere the width tells: in every common font the O is about as
// wide as the round capitals (D, H, N, U), while the zero is as wide as the
// other digits and in all but evenly spaced text narrower than those
// capitals by a pixel or more. The line holds the measures: its own digits,
// zeros and capitals, in the same font at the same size.
void settleZeroes(OCR::Line& line, const QImage& stretched, QPoint offset) {
    if (line.glyphs.size() < 8 || line.box.isEmpty()) return;
    const InkPieces pieces(stretched, offset, line.box.adjusted(-2, -2, 2, 2));
    // What the run of letters and digits around position i is: no key (under
    // 8 long, or without two letters and two digits besides zeros and O's),
    // a key, or a hexadecimal number, which has no O.
    enum class Run { none, key, hex };
    auto runAt = [&](qsizetype i) {
        auto keyChar = [](QChar c) { return c.unicode() < 0x80 && c.isLetterOrNumber(); };
        qsizetype from = i, to = i + 1;
        while (from > 0 && keyChar(line.text.at(from - 1))) --from;
        while (to < line.text.size() && keyChar(line.text.at(to))) ++to;
        if (to - from < 8) return Run::none;
        int letters = 0, digits = 0;
        bool hex = true;
        for (qsizetype k = from; k < to; ++k) {
            const QChar c = line.text.at(k);
            if (c == QLatin1Char('0') || c == QLatin1Char('O')) continue;
            letters += c.isLetter();
            digits += c.isDigit();
            hex = hex && (c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('f')));
        }
        if (letters < 2 || digits < 2) return Run::none;
        return hex ? Run::hex : Run::key;
    };
    // The ring of a glyph read as a zero or an O: its largest piece, no
    // wider than high. In text that is not evenly spaced, a ring run into its
    // neighbour is cut to the glyph's box, which gives its width but leaves
    // no ink to judge a mark by; in evenly spaced text a pixel decides, and
    // the box is not that sure.
    auto ringOf = [&](const OCR::Glyph& g, bool* cut = nullptr) {
        const QRect piece = pieceAt(pieces, g.box);
        if (cut) *cut = false;
        if (piece.height() < 5) return QRect();
        if (piece.width() <= 1.3 * piece.height()) return piece;
        const QRect box(int(std::lround(g.box.left())), piece.top(), int(std::lround(g.box.width())), piece.height());
        if (!cut || box.width() > 1.1 * piece.height() || box.width() < 0.4 * piece.height() || !piece.contains(box)) return QRect();
        *cut = true;
        return box;
    };
    // Fonts that mark their zeros are the programming fonts, evenly spaced.
    // Where the spacing is even beyond doubt, the zero and the O are as wide
    // as each other's cell allows, and only the capitals' width tells.
    const bool even = evenStep(line).has_value(), mono = even && strictlyEvenStep(line).has_value();
    std::vector<double> widths, heights, capitals;
    int marked = 0;
    for (const OCR::Glyph& g : std::as_const(line.glyphs)) {
        if (g.length != 1 || g.box.isEmpty()) continue;
        const QChar c = line.text.at(g.start);
        if (c == QLatin1Char('0') || c == QLatin1Char('O')) {
            const QRect ring = ringOf(g);
            if (!ring.isEmpty() && even) marked += markedInside(pieces, ring);
            continue;
        }
        const bool digit = QStringView(u"23456789").contains(c), round = QStringView(u"CDGHNU").contains(c);
        if (!digit && !round) continue;
        const QRect piece = pieceAt(pieces, g.box);
        if (piece.isEmpty() || piece.width() > 1.5 * g.box.width() + 1) continue;
        if (round && piece.width() <= piece.height()) capitals.push_back(piece.width());
        if (!digit) continue;
        widths.push_back(piece.width());
        heights.push_back(piece.height());
    }
    // Each measure is 0 where the line holds too few glyphs to take it.
    const double digit = widths.size() >= 3 ? median(widths) : 0, height = digit > 0 ? median(heights) : 0;
    const double capital = capitals.size() >= 2 ? median(capitals) : 0;
    for (const OCR::Glyph& g : std::as_const(line.glyphs)) {
        const QChar c = g.length == 1 ? line.text.at(g.start) : QChar();
        if ((c != QLatin1Char('0') && c != QLatin1Char('O')) || g.box.isEmpty()) continue;
        const Run run = runAt(g.start);
        if (run == Run::hex) line.text[g.start] = QLatin1Char('0');
        if (run != Run::key) continue;
        bool cut = false;
        const QRect ring = ringOf(g, mono ? nullptr : &cut);
        if (ring.isEmpty()) continue;
        if (even && !cut && markedInside(pieces, ring)) {
            line.text[g.start] = QLatin1Char('0');
            continue;
        }
        if (marked > 0 && !cut) {
            line.text[g.start] = QLatin1Char('O');
            continue;
        }
        const double width = ring.width();
        if (digit > 0 && (ring.height() < 0.85 * height || ring.height() > 1.2 * height)) continue;
        const bool wide = (digit > 0 && !mono && width >= digit + std::max(1.0, 0.12 * digit)) || (capital > 0 && width >= capital - 0.25);
        const bool narrow = (digit > 0 && width <= digit + 0.25 && (!mono || (capital > 0 && width <= capital - 1))) ||
                            (digit == 0 && !mono && capital > 0 && width <= capital - 2);
        if (wide && !narrow) line.text[g.start] = QLatin1Char('O');
        else if (narrow && !wide) line.text[g.start] = QLatin1Char('0');
    }
}

// A dollar sign's stroke runs below the baseline, and in most fonts above
// the capitals too; the recogniser, without a word list, often takes it for
// the S it is drawn over ("~/orders$" read "~/ordersS"). The line's own
// capitals, digits and tall letters give the height an S keeps to: a glyph
// read S that reaches their top and whose middle runs on below their feet,
// further than a round foot overshoots them, in a narrow stroke in the middle
// of the S (no underline, no neighbour's tail), is a dollar sign.
void mendDollarSigns(OCR::Line& line, const QImage& stretched, QPoint offset) {
    if (line.glyphs.size() < 4 || line.box.isEmpty() || !line.text.contains(QLatin1Char('S'))) return;
    const InkPieces pieces(stretched, offset, line.box.adjusted(-2, -4, 2, 4));
    std::vector<double> tops, bottoms;
    for (const OCR::Glyph& g : std::as_const(line.glyphs)) {
        if (g.length != 1 || g.box.isEmpty()) continue;
        const QChar c = line.text.at(g.start);
        const bool flatTop = QStringView(u"BDEFHIKLMNPRTUVWXYZ0123456789bdhkl").contains(c);
        const bool flatFoot = QStringView(u"BDEFHIKLMNPRTXZ1247mnrxz").contains(c);
        if (!flatTop && !flatFoot) continue;
        const QRect piece = pieceAt(pieces, g.box);
        if (piece.isEmpty() || piece.width() > 1.5 * g.box.width() + 1) continue;
        if (flatTop) tops.push_back(piece.top());
        if (flatFoot) bottoms.push_back(piece.bottom());
    }
    if (tops.size() < 2 || bottoms.size() < 2) return;
    const double top = median(tops), bottom = median(bottoms), height = bottom - top + 1;
    if (height < 6) return;
    const double tenth = std::max(1.0, 0.1 * height);
    // An S's round foot overshoots the flat feet by a pixel; a stroke goes on.
    // Before an opening brace, where code and templates put a dollar sign
    // ("${name}", "$(command)"), a narrow stroke a pixel below is enough.
    const int below = int(std::ceil(bottom + std::max(2.0, 0.15 * height)));
    for (const OCR::Glyph& g : std::as_const(line.glyphs)) {
        if (g.length != 1 || g.box.isEmpty() || line.text.at(g.start) != QLatin1Char('S')) continue;
        const QChar next = g.start + 1 < line.text.size() ? line.text.at(g.start + 1) : QChar();
        const int from = next == QLatin1Char('{') || next == QLatin1Char('(') ? int(std::ceil(bottom + 1)) : below;
        // The ink in the glyph's middle columns, of whatever piece.
        const int middle = int(std::lround(g.box.center().x()));
        int inkTop = INT_MAX, inkBottom = INT_MIN;
        for (int y = int(std::floor(top - 0.5 * height)); y <= int(std::ceil(bottom + 0.5 * height)); ++y) {
            for (int x = middle - 1; x <= middle + 1; ++x) {
                if (pieces.at(QPoint(x, y)) < 0) continue;
                inkTop = std::min(inkTop, y);
                inkBottom = std::max(inkBottom, y);
            }
        }
        if (inkTop > top + tenth || inkTop < top - 0.5 * height || inkBottom < from) continue;
        // Below the feet, a stroke in the middle of the S's own ink: narrow,
        // and all of it within the middle half.
        const QRect own = pieceAt(pieces, g.box);
        if (own.isEmpty() || own.width() < 4) continue;
        const double half = own.width() / 4.0, centre = own.left() + (own.width() - 1) / 2.0;
        bool stroke = true;
        for (int y = from; y <= inkBottom && stroke; ++y) {
            int across = 0;
            for (int x = own.left() - 2; x <= own.right() + 2; ++x) {
                if (pieces.at(QPoint(x, y)) < 0) continue;
                ++across;
                stroke = stroke && std::abs(x - centre) <= half + 0.5;
            }
            stroke = stroke && across <= std::max(2.0, 0.4 * own.width());
        }
        if (stroke) line.text[g.start] = QLatin1Char('$');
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


// A hexadecimal number (a request id, a commit, a webhook secret) has no l
// or i, but the recogniser, without a word list, reads its ones as either
// as often as not ("e1dca317" read "eldca317"). In a run of ten or more
// small hexadecimal letters and digits, with three digits or more, the l's
// and i's among them are ones; a run with any other letter is no number,
// but for a capital O, which is left for settleZeroes to read as a zero.
void mendHexOnes(OCR::Line& line) {
    auto runChar = [](QChar c) { return c.unicode() < 0x80 && c.isLetterOrNumber(); };
    for (qsizetype from = 0; from < line.text.size();) {
        if (!runChar(line.text.at(from))) {
            ++from;
            continue;
        }
        qsizetype to = from;
        int digits = 0, ones = 0;
        bool hex = true;
        for (; to < line.text.size() && runChar(line.text.at(to)); ++to) {
            const QChar c = line.text.at(to);
            digits += c.isDigit();
            ones += c == QLatin1Char('l') || c == QLatin1Char('i');
            hex = hex && (c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) || QStringView(u"liO").contains(c));
        }
        if (hex && ones > 0 && to - from >= 10 && digits >= 3 && ones <= std::max<qsizetype>(2, (to - from) / 4)) {
            for (qsizetype k = from; k < to; ++k) {
                if (line.text.at(k) == QLatin1Char('l') || line.text.at(k) == QLatin1Char('i')) line.text[k] = QLatin1Char('1');
            }
        }
        from = to;
    }
}


// The recogniser sometimes reads one period inside a word twice
// ("payments..yaml"), two glyph boxes over the same dot. Between the letters
// on either side the ink tells how many dots there are: where it holds one,
// one period goes. A real ".." ("1..10") keeps its two dots and stays.
void mendDoubledPeriods(OCR::Line& line, const QImage& stretched, QPoint offset) {
    if (!line.text.contains(QStringLiteral("..")) || line.box.isEmpty()) return;
    const InkPieces pieces(stretched, offset, line.box.adjusted(-2, -2, 2, 2));
    const double small = std::max(2.0, 0.35 * line.box.height());
    for (qsizetype k = line.glyphs.size() - 4; k >= 0; --k) {
        const OCR::Glyph &before = line.glyphs[k], &first = line.glyphs[k + 1], &second = line.glyphs[k + 2], &after = line.glyphs[k + 3];
        const bool inOrder = before.length == 1 && first.start == before.start + 1 && second.start == first.start + 1 && after.start == second.start + 1;
        if (!inOrder || before.box.isEmpty() || after.box.isEmpty() || line.text.at(first.start) != QLatin1Char('.') ||
            line.text.at(second.start) != QLatin1Char('.') || !line.text.at(before.start).isLetterOrNumber() ||
            !line.text.at(after.start).isLetterOrNumber() || after.box.left() <= before.box.right())
            continue;
        int dots = 0;
        for (size_t i = 0; i < pieces.boxes().size(); ++i) {
            const QRect& b = pieces.boxes()[i];
            const double centre = b.left() + (b.width() - 1) / 2.0;
            if (centre > before.box.right() && centre < after.box.left() && b.width() <= small && b.height() <= small) ++dots;
        }
        if (dots != 1) continue;
        const qsizetype at = second.start;
        line.text.remove(at, 1);
        line.glyphs.removeAt(k + 2);
        for (OCR::Word& w : line.words) {
            if (w.start <= at && at < w.start + w.length) --w.length;
            else if (w.start > at) --w.start;
        }
        for (OCR::Glyph& o : line.glyphs) {
            if (o.start > at) --o.start;
        }
    }
}

namespace {

bool keyCharacter(QChar c) { return c.unicode() < 0x80 && c.isLetterOrNumber(); }

}  // namespace

// Keys are letters and digits only, but the recogniser now and then reads a
// bar or a closing bracket among them: the stem of a j or J, or of a letter
// beside it, read a second time, or a J or j read as the mark whose stroke
// it shares ("nteP|Zeoh", "tEDMj]5A9").
void mendKeyBars(OCR::Line& line, const QImage& stretched, QPoint offset) {
    if (line.glyphs.size() < 12 || line.box.isEmpty()) return;
    if (!line.text.contains(QLatin1Char('|')) && !line.text.contains(QLatin1Char(']'))) return;
    auto ink = [&](int x, int y) {
        const int px = x - offset.x(), py = y - offset.y();
        return px >= 0 && py >= 0 && px < stretched.width() && py < stretched.height() && stretched.constScanLine(py)[px] < 128;
    };
    for (qsizetype k = line.glyphs.size() - 1; k >= 0; --k) {
        const OCR::Glyph bar = line.glyphs[k];
        if (bar.length != 1 || bar.box.isEmpty()) continue;
        const qsizetype at = bar.start;
        if (line.text.at(at) != QLatin1Char('|') && line.text.at(at) != QLatin1Char(']')) continue;
        // Letters and digits on both sides, a space after it at most.
        if (at == 0 || !keyCharacter(line.text.at(at - 1))) continue;
        qsizetype after = at + 1;
        if (after < line.text.size() && line.text.at(after) == QLatin1Char(' ')) ++after;
        if (after >= line.text.size() || !keyCharacter(line.text.at(after))) continue;
        // The key may hold one more space that the recogniser put in.
        qsizetype from = at, to = after;
        bool spaced = after > at + 1;
        while (from > 0 && keyCharacter(line.text.at(from - 1))) --from;
        if (!spaced && from > 1 && line.text.at(from - 1) == QLatin1Char(' ') && keyCharacter(line.text.at(from - 2))) {
            spaced = true;
            for (from -= 1; from > 0 && keyCharacter(line.text.at(from - 1));) --from;
        }
        while (to < line.text.size() && keyCharacter(line.text.at(to))) ++to;
        if (!spaced && to + 1 < line.text.size() && line.text.at(to) == QLatin1Char(' ') && keyCharacter(line.text.at(to + 1))) {
            for (to += 1; to < line.text.size() && keyCharacter(line.text.at(to));) ++to;
        }
        // A bracket that closes one opened before it on the line ("a[0]",
        // "[2026-04-22 16:43:17] health") is one.
        if (line.text.at(at) == QLatin1Char(']') &&
            line.text.left(at).count(QLatin1Char('[')) > line.text.left(at).count(QLatin1Char(']'))) {
            continue;
        }
        // A key: long, and of letters and digits, or of small letters and capitals.
        int digits = 0, small = 0, capitals = 0;
        for (qsizetype q = from; q < to; ++q) {
            const QChar c = line.text.at(q);
            if (c == QLatin1Char('|') || c == QLatin1Char(']')) continue;
            digits += c.isDigit();
            small += c.isLower();
            capitals += c.isUpper();
        }
        const bool mixed = (digits > 0 && small + capitals > 0) || (small > 0 && capitals > 0);
        if (at - from < 2 || to - after < 2 || digits + small + capitals < 12 || !mixed) continue;

        // The bar's stroke: the tallest column of ink in its box, and the
        // columns beside it that are nearly as tall, within the box's rows.
        const int top = int(std::floor(bar.box.top())), bottom = int(std::ceil(bar.box.bottom())) - 1;
        const int left = int(std::floor(bar.box.left())), right = int(std::ceil(bar.box.right())) - 1;
        const int height = bottom - top + 1;
        if (height < 6 || right < left) continue;
        auto inkRows = [&](int x) {
            int n = 0;
            for (int y = top; y <= bottom; ++y) n += ink(x, y);
            return n;
        };
        int tallest = left, tallestRows = inkRows(left);
        for (int x = left + 1; x <= right; ++x) {
            const int rows = inkRows(x);
            if (rows > tallestRows) tallest = x, tallestRows = rows;
        }
        const double stroke = 0.45 * height;
        if (tallestRows < stroke) continue;
        const int reach = std::max(2, int(std::lround(0.4 * height)));
        int stemLeft = tallest, stemRight = tallest;
        while (stemLeft > left - reach && inkRows(stemLeft - 1) >= stroke) --stemLeft;
        while (stemRight < right + reach && inkRows(stemRight + 1) >= stroke) ++stemRight;
        // A stroke inside the box of the letter beside it, the bar's box
        // mostly over that letter's, is that letter's: the bar is a second
        // reading of it. So is a stroke that runs on from the bar's box into
        // the box of a j or J before it.
        auto columnsOf = [](const QRectF& box) {
            return std::pair<int, int>{int(std::ceil(box.left() - 0.5)), int(std::ceil(box.right() - 0.5)) - 1};
        };
        bool secondReading = false;
        for (const qsizetype n : {k - 1, k + 1}) {
            if (n < 0 || n >= line.glyphs.size()) continue;
            const OCR::Glyph& o = line.glyphs[n];
            if (o.length != 1 || o.box.isEmpty() || (n < k ? o.start != at - 1 : o.start != at + 1)) continue;
            const auto [oLeft, oRight] = columnsOf(o.box);
            const auto [bLeft, bRight] = columnsOf(bar.box);
            const double shared = std::min(o.box.right(), bar.box.right()) - std::max(o.box.left(), bar.box.left());
            const bool inside = stemLeft >= oLeft && stemRight <= oRight && shared >= 0.5 * bar.box.width();
            const QChar c = line.text.at(o.start);
            const bool runsOn = n < k && (c == QLatin1Char('j') || c == QLatin1Char('J')) && stemLeft < bLeft && stemLeft >= oLeft;
            secondReading = secondReading || inside || runsOn;
        }
        if (secondReading) {
            line.removeCharacter(at);
            continue;
        }
        // Otherwise the stroke must bend left at its foot, as the hook of a
        // j or J does, with nothing reaching right there (the foot of a 1,
        // an I, an L).
        const InkPieces pieces(stretched, offset, QRectF(stemLeft - reach, top - 2, stemRight - stemLeft + 1 + 2 * reach, height + 4));
        int piece = pieces.at(QPoint(stemLeft, (top + bottom) / 2));
        for (int y = top; y <= bottom && piece < 0; ++y) piece = pieces.at(QPoint(tallest, y));
        if (piece < 0) continue;
        const QRect shape = pieces.boxes()[size_t(piece)];
        const int footFrom = shape.bottom() - std::max(1, shape.height() / 4);
        // In small text the hook may reach one column past the stroke only,
        // a column the stroke above the foot leaves blank.
        bool beside = false;
        for (int y = shape.top(); y < footFrom && !beside; ++y) beside = pieces.at(QPoint(stemLeft - 1, y)) == piece;
        bool hook = false, foot = false;
        for (int y = footFrom; y <= shape.bottom(); ++y) {
            for (int x = shape.left(); x <= shape.right(); ++x) {
                if (pieces.at(QPoint(x, y)) != piece) continue;
                hook = hook || x <= stemLeft - 2 || (x == stemLeft - 1 && !beside);
                foot = foot || x >= stemRight + 2;
            }
        }
        if (!hook || foot) continue;
        // A dot above the stroke tells the small j, apart or, in a small
        // serifed font, run into the stroke's top serif: a narrow top
        // with a wider row under it.
        bool dot = false;
        for (int y = shape.top() - 1; y >= top - 2 && !dot; --y) {
            for (int x = stemLeft; x <= stemRight && !dot; ++x) dot = pieces.at(QPoint(x, y)) >= 0 && pieces.at(QPoint(x, y)) != piece;
        }
        auto extent = [&](int y) {
            int first = INT_MAX, last = INT_MIN;
            for (int x = stemLeft - reach; x <= stemRight; ++x) {
                if (pieces.at(QPoint(x, y)) != piece) continue;
                first = std::min(first, x);
                last = std::max(last, x);
            }
            return first > last ? 0 : last - first + 1;
        };
        for (int y = shape.top() + 1; y <= shape.top() + shape.height() / 3 && !dot; ++y) dot = extent(y) >= extent(shape.top()) + 2;
        const QChar letter = dot ? QLatin1Char('j') : QLatin1Char('J');
        line.text[at] = letter;
        // A j or J read before it over the hook alone, with no ink of its own, goes.
        if (k > 0 && line.glyphs[k - 1].start == at - 1 && line.glyphs[k - 1].length == 1) {
            const QChar before = line.text.at(at - 1);
            const QRectF prior = line.glyphs[k - 1].box;
            if ((before == QLatin1Char('j') || before == QLatin1Char('J')) && !prior.isEmpty()) {
                bool own = false;
                const int x1 = std::min(int(std::ceil(prior.right())) - 1, stemLeft - 1);
                for (int y = int(std::floor(prior.top())); y < int(std::ceil(prior.bottom())) && !own; ++y) {
                    for (int x = int(std::floor(prior.left())); x <= x1 && !own; ++x) {
                        own = ink(x, y) && pieces.at(QPoint(x, y)) != piece;
                    }
                }
                if (!own) {
                    line.glyphs[k].box = bar.box.united(prior);
                    line.removeCharacter(at - 1);
                }
            }
        }
    }
}

void mendUnderscoreStems(OCR::Line& line, const QImage& stretched, QPoint offset) {
    if (line.box.isEmpty()) return;
    const QRect rows = line.box.toAlignedRect().translated(-offset).intersected(stretched.rect());
    if (rows.height() < 6) return;
    // How many rows of a column of the stretched picture hold ink, over the line.
    auto inkRows = [&](int x) {
        int n = 0;
        for (int y = rows.top(); y <= rows.bottom(); ++y) n += stretched.constScanLine(y)[x] < 128;
        return n;
    };
    for (qsizetype k = line.glyphs.size() - 1; k >= 0; --k) {
        const OCR::Glyph g = line.glyphs[k];
        if (g.length != 1 || line.text.at(g.start) != QLatin1Char('_') || g.box.isEmpty()) continue;
        // The glyph after it, in the same word, must stand clear of the stroke.
        const bool last = k + 1 >= line.glyphs.size() || line.glyphs[k + 1].start != g.start + 1;
        if (last || g.start + 1 >= line.text.size()) continue;
        const OCR::Glyph& next = line.glyphs[k + 1];
        const QChar after = line.text.at(next.start);
        if (!after.isLetterOrNumber()) continue;
        // From the box's right end leftwards: columns of a stroke at least
        // seven tenths of the line high, then the underscore's own.
        const int x1 = std::min(rows.right(), int(std::ceil(std::min(g.box.right(), next.box.left()))) - 1 - offset.x());
        const int x0 = std::max(rows.left(), int(std::floor(g.box.left())) - offset.x());
        int x = x1;
        while (x > x0 && inkRows(x) <= 2) --x;  // paper at the end
        const int stemRight = x;
        while (x > x0 && inkRows(x) >= 0.6 * rows.height()) --x;
        const int stemLeft = x + 1;
        const int stem = stemRight - stemLeft + 1;
        if (stem < 1 || stem > std::max(2.0, 0.2 * rows.height()) || x - x0 < 0.3 * rows.height()) continue;
        // Paper from the stroke to the next glyph: a stroke with more of
        // its letter after it (the stem of an L) is that letter's.
        bool clear = true;
        for (int p = stemRight + 1; p < int(std::floor(next.box.left())) - offset.x() && clear; ++p) clear = inkRows(p) == 0;
        if (!clear || int(std::floor(next.box.left())) - offset.x() <= stemRight) continue;
        // The letter the stroke is, by the word it stands in.
        const QChar letter = after.isDigit() ? QLatin1Char('1') : after.isUpper() ? QLatin1Char('I') : QLatin1Char('l');
        line.glyphs[k].box.setRight(stemLeft + offset.x());
        line.insertCharacter(g.start + 1, letter, QRectF(stemLeft + offset.x(), g.box.top(), stem, g.box.height()));
    }
}

}  // namespace pictova::GlyphShapes
