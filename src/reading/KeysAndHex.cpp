#include "reading/KeysAndHex.h"

#include "reading/Addresses.h"
#include "reading/LineMeasures.h"

#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace pictova::KeysAndHex {

using namespace LineMeasures;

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

namespace {

// Whether the line's letters, not its digits alone, step evenly by `step`:
// three in four of the steps between neighbouring glyphs that are not both
// digits lie within a tenth of it, and at least eight were measured. Digits
// are tabular in most interface fonts, so that a name beside a phone number
// or a date steps about evenly over its digits while its letters do not.
bool lettersStepEvenly(const OCR::Line& line, double step) {
    int steps = 0, even = 0;
    for (qsizetype k = 1; k < line.glyphs.size(); ++k) {
        const OCR::Glyph& a = line.glyphs[k - 1];
        const OCR::Glyph& b = line.glyphs[k];
        if (b.start != a.start + a.length || a.box.isEmpty() || b.box.isEmpty()) continue;
        if (line.text.at(a.start).isDigit() && line.text.at(b.start).isDigit()) continue;
        ++steps;
        even += std::abs(b.box.center().x() - a.box.center().x() - step) <= 0.1 * step;
    }
    return steps >= 8 && even >= 0.75 * steps;
}

}  // namespace

// In evenly spaced text every character has a place of one step. The
// recogniser now and then reads a second, narrow glyph inside the place of
// a letter beside it ("AKIA2ZQSE4" for "AKIA2QSE4", the Z squeezed in
// between the 2 and the Q): a glyph less than half a step from a neighbour
// of its word whose box it overlaps, narrower than a letter's place while
// the neighbour fills one, is a second reading of that place and goes.
void dropSharedPlaces(OCR::Line& line) {
    // digits: between digits only, by the digits' own step.
    auto squeezed = [&](qsizetype k, double step, bool digits = false) {
        const OCR::Glyph& g = line.glyphs[k];
        auto kind = [&](const OCR::Glyph& o) { return digits ? line.text.at(o.start).isDigit() : line.text.at(o.start).isLetterOrNumber(); };
        if (g.length != 1 || g.box.isEmpty() || g.box.width() >= 0.6 * step || !kind(g)) return false;
        auto sharesWith = [&](qsizetype n) {
            if (n < 0 || n >= line.glyphs.size()) return false;
            const OCR::Glyph& o = line.glyphs[n];
            const bool neighbour = n < k ? o.start + o.length == g.start : g.start + g.length == o.start;
            const bool overlapping = std::min(o.box.right(), g.box.right()) - std::max(o.box.left(), g.box.left()) >= 1;
            return neighbour && overlapping && !o.box.isEmpty() && o.box.width() >= 0.6 * step && kind(o) &&
                   std::abs(o.box.center().x() - g.box.center().x()) < 0.45 * step;
        };
        return sharesWith(k - 1) || sharesWith(k + 1);
    };
    auto drop = [&](qsizetype k) {
        const qsizetype at = line.glyphs[k].start;
        // Only inside a word of two letters or more after it goes.
        const auto word = std::find_if(line.words.begin(), line.words.end(),
                                       [&](const OCR::Word& w) { return w.start <= at && at < w.start + w.length; });
        if (word == line.words.end() || word->length < 3) return;
        line.text.remove(at, 1);
        line.glyphs.removeAt(k);
        --word->length;
        for (OCR::Word& w : line.words) {
            if (w.start > at) --w.start;
        }
        for (OCR::Glyph& o : line.glyphs) {
            if (o.start > at) --o.start;
        }
    };
    // Digits step evenly in interface fonts too, whatever the letters do
    // ("777.246.174.201" for "77.246.174.201").
    if (const std::optional<double> digits = LineMeasures::digitStep(line)) {
        for (qsizetype k = line.glyphs.size() - 1; k >= 0; --k) {
            if (squeezed(k, *digits, true)) drop(k);
        }
    }
    // The second readings, and the boxes the recogniser stretches over a
    // place beside their letter, upset the steps around them themselves: the
    // line is measured without the glyphs that may be such, and three steps
    // in four are enough to call it evenly spaced.
    const std::optional<double> rough = LineMeasures::evenStep(line);
    if (!rough) return;
    OCR::Line measured = line;
    for (qsizetype k = line.glyphs.size() - 1; k >= 0; --k) {
        if (squeezed(k, *rough)) measured.glyphs.removeAt(k);
    }
    // A long line: a short one may step evenly by chance. And its letters
    // must step so, not its tabular digits alone.
    const std::optional<double> step = LineMeasures::evenStep(measured);
    if (!step || LineMeasures::letterSteps(measured).size() < 16 || !lettersStepEvenly(measured, *step)) return;
    for (qsizetype k = line.glyphs.size() - 1; k >= 0; --k) {
        if (squeezed(k, *step)) drop(k);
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

void mendKeyZeros(OCR::Line& line, const QImage& stretched, QPoint offset) {
    // An at sign inside a run of letters, digits and underscores with no
    // host after it ("sk_live_@E3qcLUX"): a zero drawn small and round.
    static const QRegularExpression at(QStringLiteral("(?<=[A-Za-z0-9_])@(?=[A-Za-z0-9])(?![A-Za-z0-9-]*\\.[A-Za-z0-9])"));
    for (auto it = at.globalMatch(line.text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The run around it: a key is long and mixes digits and letters of
        // both cases; a login at a host ("jenkins@build12") is no key.
        qsizetype from = m.capturedStart(), to = m.capturedEnd();
        auto inRun = [&](QChar c) { return (c.unicode() < 0x80 && c.isLetterOrNumber()) || c == QLatin1Char('_') || c == QLatin1Char('@'); };
        while (from > 0 && inRun(line.text.at(from - 1))) --from;
        while (to < line.text.size() && inRun(line.text.at(to))) ++to;
        int digits = 0;
        bool small = false, capital = false;
        for (qsizetype k = from; k < to; ++k) {
            const QChar c = line.text.at(k);
            digits += c.isDigit();
            small = small || (c.isLetter() && c.isLower());
            capital = capital || (c.isLetter() && c.isUpper());
        }
        if (to - from < 12 || digits < 2 || !small || !capital) continue;
        // A host misread after it ("@105 189.223.67") leaves an "@" that
        // its ink still shows.
        qsizetype k = 0;
        while (k < line.glyphs.size() && !(line.glyphs[k].start == m.capturedStart() && line.glyphs[k].length == 1)) ++k;
        if (Addresses::glyphShowsAtSign(line, k, stretched, offset)) continue;
        line.text[m.capturedStart()] = QLatin1Char('0');
    }
    // A capital O among the digit groups of a phone number ("+33 6 O7 60"):
    // a zero, as the number's other groups show.
    // Each group a word of its own with a digit in it; a name after the
    // number ("… 56 78 Omar") is no group.
    static const QRegularExpression groups(QStringLiteral("\\+\\d{1,3}(?: (?=[0-9Oo]*[0-9])[0-9Oo]{1,4}(?![\\w]))+"));
    for (auto it = groups.globalMatch(line.text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        for (qsizetype k = m.capturedStart(); k < m.capturedEnd(); ++k) {
            if (line.text.at(k) == QLatin1Char('O') || line.text.at(k) == QLatin1Char('o')) line.text[k] = QLatin1Char('0');
        }
    }
}

void mendCurrencySigns(OCR::Line& line) {
    const QChar pound(0x00A3), euro(0x20AC), yen(0x00A5);
    auto alnum = [](QChar c) { return c.unicode() < 0x80 && c.isLetterOrNumber(); };
    auto sign = [&](QChar c) { return c == pound || c == euro || c == yen; };
    auto inRun = [&](QChar c) { return alnum(c) || sign(c); };
    for (qsizetype i = 0; i + 1 < line.text.size(); ++i) {
        const QChar c = line.text.at(i);
        if (!sign(c) || !alnum(line.text.at(i + 1))) continue;
        const bool inside = i > 0 && alnum(line.text.at(i - 1));
        if (!inside && c != euro) continue;
        // The run of digits, letters and signs around it.
        qsizetype from = i, to = i + 1;
        while (from > 0 && inRun(line.text.at(from - 1))) --from;
        while (to < line.text.size() && inRun(line.text.at(to))) ++to;
        int digits = 0, letters = 0;
        bool small = false, capital = false;
        for (qsizetype k = from; k < to; ++k) {
            const QChar r = line.text.at(k);
            digits += r.isDigit();
            letters += r.isLetter();
            small = small || (r.isLetter() && r.isLower());
            capital = capital || (r.isLetter() && r.isUpper());
        }
        const bool hex = to - from >= 8 && digits >= letters;
        const bool key = to - from >= 12 && digits > 0 && small && capital;
        if (c == pound && inside && (hex || key)) line.text[i] = QLatin1Char('f');
        // The recogniser takes a capital Y for the yen sign drawn like it
        // now and then; inside a key it is the letter.
        if (c == yen && inside && key) line.text[i] = QLatin1Char('Y');
        // A euro sign opens the run: a key follows, not an amount, only
        // where small letters and digits follow, for long, and mixed (an
        // amount may end in a unit).
        if (c == euro && !inside && to - from >= 12 && small) {
            qsizetype firstLetter = to, lastDigit = from;
            for (qsizetype k = i + 1; k < to; ++k) {
                if (line.text.at(k).isLetter()) firstLetter = std::min(firstLetter, k);
                if (line.text.at(k).isDigit()) lastDigit = k;
            }
            if (firstLetter < lastDigit) line.text[i] = QLatin1Char('e');
        }
    }
}

namespace {

bool isKeyCharacter(QChar c) {
    return (c.unicode() < 128 && c.isLetterOrNumber()) || c == QLatin1Char('_') || c == QLatin1Char('-');
}

bool isDoubtful(QChar c) {
    return c == QLatin1Char(')') || c == QLatin1Char('}') || c == QLatin1Char(']');
}

QChar openerOf(QChar c) {
    if (c == QLatin1Char(')')) return QLatin1Char('(');
    if (c == QLatin1Char('}')) return QLatin1Char('{');
    if (c == QLatin1Char(']')) return QLatin1Char('[');
    return {};
}

// Whether the character at `at` stands inside a key: a run of key
// characters (the doubtful ones counted in) at least 16 long, holding
// letters and digits both, with the doubtful character after a letter,
// digit or underscore. A bracket whose opening mate comes earlier in the
// same word closes it and stays.
bool insideKey(const QString& text, qsizetype at) {
    qsizetype from = at, to = at + 1;
    auto counts = [&](qsizetype i) { return isKeyCharacter(text.at(i)) || isDoubtful(text.at(i)); };
    while (from > 0 && counts(from - 1)) --from;
    while (to < text.size() && counts(to)) ++to;
    if (to - from < 16 || at == from) return false;
    const QChar before = text.at(at - 1);
    if (!before.isLetterOrNumber() && before != QLatin1Char('_')) return false;
    int letters = 0, digits = 0;
    for (qsizetype i = from; i < to; ++i) {
        letters += text.at(i).isLetter();
        digits += text.at(i).isDigit();
    }
    if (letters < 4 || digits < 2) return false;
    if (const QChar opener = openerOf(text.at(at)); !opener.isNull()) {
        qsizetype wordStart = at;
        while (wordStart > 0 && !text.at(wordStart - 1).isSpace()) --wordStart;
        if (text.mid(wordStart, at - wordStart).contains(opener)) return false;
    }
    return true;
}

// Whether the glyph's ink is a capital J: one stroke, whose top is a short stroke at its right and whose foot
// reaches back to its left. A closing parenthesis, brace or square bracket
// begins at its left.
bool inkIsCapitalJ(const OCR::Line& line, qsizetype k, const QImage& stretched, QPoint offset) {
    const OCR::Glyph& g = line.glyphs[k];
    const double h = line.box.height();
    const QRectF area(g.box.left() - 1, std::min(g.box.top(), line.box.top()) - 0.2 * h, g.box.width() + 2,
                      std::max(g.box.bottom(), line.box.bottom()) - std::min(g.box.top(), line.box.top()) + 0.5 * h);
    const InkPieces pieces(stretched, offset, area);
    std::vector<size_t> own;
    for (size_t i = 0; i < pieces.boxes().size(); ++i) {
        const double middle = QRectF(pieces.boxes()[i]).center().x();
        if (middle < g.box.left() || middle > g.box.right()) continue;
        // A neighbour's box that reaches over this one keeps its own ink.
        auto neighbours = [&](qsizetype n) {
            return n >= 0 && n < line.glyphs.size() && middle >= line.glyphs[n].box.left() && middle <= line.glyphs[n].box.right();
        };
        if (neighbours(k - 1) || neighbours(k + 1)) continue;
        own.push_back(i);
    }
    const std::optional<size_t> sole = soleMark(pieces, own);
    if (!sole) return false;
    const int main = int(*sole);
    const QRect box = pieces.boxes()[*sole];
    if (box.height() < 6 || box.height() < 1.5 * box.width()) return false;
    const int band = std::max(1, box.height() / 5);
    auto extent = [&](int top, int bottom) {
        int left = box.right() + 1, right = box.left() - 1;
        for (int y = top; y <= bottom; ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (pieces.at(QPoint(x, y)) == main) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return std::pair{left, right};
    };
    const auto [topLeft, topRight] = extent(box.top(), box.top() + band - 1);
    const auto [footLeft, footRight] = extent(box.bottom() - band + 1, box.bottom());
    if (topRight < topLeft || footRight < footLeft) return false;
    const double w = box.width();
    return topLeft - box.left() >= 0.4 * w && footLeft - box.left() <= 0.25 * w;
}

}  // namespace

void mendCapitalJs(OCR::Line& line, const QImage& stretched, QPoint offset) {
    if (line.glyphs.isEmpty() || line.text.size() < 16) return;
    for (qsizetype k = 0; k < line.glyphs.size(); ++k) {
        const OCR::Glyph& g = line.glyphs[k];
        if (g.length != 1 || g.box.isEmpty() || g.start >= line.text.size() || !isDoubtful(line.text.at(g.start))) continue;
        if (!insideKey(line.text, g.start) || !inkIsCapitalJ(line, k, stretched, offset)) continue;
        line.text[g.start] = QLatin1Char('J');
    }
    // One J read twice, as a bracket and as a letter J beside it ("mJjy" for
    // "mJy"): of the two, the glyph without ink of its own goes, and the
    // other is the capital.
    for (qsizetype k = line.glyphs.size() - 1; k > 0; --k) {
        const OCR::Glyph first = line.glyphs[k - 1], second = line.glyphs[k];
        if (first.length != 1 || second.length != 1 || first.start + 1 != second.start ||
            line.text.at(first.start) != QLatin1Char('J') || line.text.at(second.start).toUpper() != QLatin1Char('J')) {
            continue;
        }
        // (Read with room on both sides, so that a neighbour's piece is whole.)
        const double room = first.box.width() + second.box.width();
        const QRectF both = first.box.united(second.box);
        const InkPieces pieces(stretched, offset, both.adjusted(-room, -0.2 * both.height(), room, 0.2 * both.height()));
        auto ownInk = [&](const QRectF& box) {
            return std::any_of(pieces.boxes().begin(), pieces.boxes().end(), [&](const QRect& piece) {
                const double middle = QRectF(piece).center().x();
                return middle >= box.left() && middle <= box.right();
            });
        };
        if (!ownInk(second.box)) {
            line.removeCharacter(second.start);
        } else if (!ownInk(first.box)) {
            line.text[second.start] = QLatin1Char('J');
            line.removeCharacter(first.start);
        }
    }
}

// Small bitmap terminal fonts draw the seven with a bent stem that the
// recogniser takes for a question mark's hook, also among the letters of a
// key ("Aju?faz", "ba?/3dad"), where no word list helps it. A key holds no
// question mark; where the ink of the one read there is a single stroke,
// with no dot of its own apart under it, it is the seven. A question mark
// in a link ("page?id=") or after a word keeps its dot and stays.
void mendKeySevens(OCR::Line& line, const QImage& stretched, QPoint offset) {
    if (!line.text.contains(QLatin1Char('?')) || line.box.isEmpty()) return;
    auto inRun = [](QChar c) {
        return (c.unicode() < 0x80 && c.isLetterOrNumber()) || c == QLatin1Char('?') || c == QLatin1Char('/') || c == QLatin1Char('+') ||
               c == QLatin1Char('_') || c == QLatin1Char('-');
    };
    for (qsizetype k = line.glyphs.size() - 1; k >= 0; --k) {
        const OCR::Glyph g = line.glyphs[k];
        if (g.length != 1 || g.box.isEmpty() || line.text.at(g.start) != QLatin1Char('?')) continue;
        const qsizetype at = g.start;
        if (at == 0 || at + 1 >= line.text.size() || !keyCharacter(line.text.at(at - 1)) || !inRun(line.text.at(at + 1)) ||
            line.text.at(at + 1) == QLatin1Char('?')) {
            continue;
        }
        // A key: a long run, letters and digits mixed.
        qsizetype from = at, to = at + 1;
        while (from > 0 && inRun(line.text.at(from - 1))) --from;
        while (to < line.text.size() && inRun(line.text.at(to))) ++to;
        int digits = 0, letters = 0;
        for (qsizetype q = from; q < to; ++q) {
            digits += line.text.at(q).isDigit();
            letters += line.text.at(q).isLetter();
        }
        if (to - from < 12 || digits == 0 || letters == 0) continue;
        // The glyph's ink, with room below its box for a dot the box left
        // out; pieces whose middle lies outside the box are the neighbours'.
        const InkPieces pieces(stretched, offset, g.box.adjusted(-1, -1, 1, std::max(2.0, 0.25 * g.box.height())));
        std::vector<size_t> own;
        for (size_t i = 0; i < pieces.boxes().size(); ++i) {
            const double middle = QRectF(pieces.boxes()[i]).center().x();
            if (middle >= g.box.left() && middle <= g.box.right()) own.push_back(i);
        }
        if (!soleMark(pieces, own)) continue;
        line.text[at] = QLatin1Char('7');
    }
}

// A closing bracket is an upright stroke with bars at its top and foot that
// reach left only; terminal fonts draw the small l alike but for its foot,
// which reaches right of the stem as well, and the recogniser reads it as
// the bracket where no word list guides it ("sk_]ive_"). A bracket with
// none open before it on the line, inside a word of letters, digits and
// underscores, whose foot reaches right of its stem, is that letter: an l
// before small letters, an I before capitals, a 1 before digits.
void mendBracketStems(OCR::Line& line, const QImage& stretched, QPoint offset) {
    if (!line.text.contains(QLatin1Char(']')) || line.box.isEmpty()) return;
    for (qsizetype k = line.glyphs.size() - 1; k >= 0; --k) {
        const OCR::Glyph g = line.glyphs[k];
        if (g.length != 1 || g.box.isEmpty() || line.text.at(g.start) != QLatin1Char(']')) continue;
        const qsizetype at = g.start;
        if (at == 0 || at + 1 >= line.text.size()) continue;
        const QChar before = line.text.at(at - 1), after = line.text.at(at + 1);
        if (!(keyCharacter(before) || before == QLatin1Char('_')) || !keyCharacter(after)) continue;
        const QStringView left = QStringView(line.text).left(at);
        if (left.count(QLatin1Char('[')) > left.count(QLatin1Char(']'))) continue;
        // The stroke: the largest piece of ink in the glyph's box, its stem
        // the columns that hold ink over most of its height.
        const InkPieces pieces(stretched, offset, g.box.adjusted(-1, -1, 1, 1));
        int largest = -1;
        for (size_t i = 0; i < pieces.boxes().size(); ++i)
            if (largest < 0 || pieces.size(i) > pieces.size(size_t(largest))) largest = int(i);
        if (largest < 0) continue;
        const QRect shape = pieces.boxes()[size_t(largest)];
        if (shape.height() < 6 || shape.height() < 0.6 * g.box.height()) continue;
        auto rowsAt = [&](int x) {
            int n = 0;
            for (int y = shape.top(); y <= shape.bottom(); ++y) n += pieces.at(QPoint(x, y)) == largest;
            return n;
        };
        int stemLeft = INT_MAX, stemRight = INT_MIN;
        for (int x = shape.left(); x <= shape.right(); ++x) {
            if (rowsAt(x) >= 0.7 * shape.height()) stemLeft = std::min(stemLeft, x), stemRight = std::max(stemRight, x);
        }
        if (stemLeft > stemRight || stemRight - stemLeft + 1 > std::max(2, shape.height() / 4)) continue;
        // Its foot: the lowest rows, within a sixth of its height.
        const int footFrom = shape.bottom() - std::max(0, shape.height() / 6);
        bool right = false;
        for (int y = footFrom; y <= shape.bottom() && !right; ++y)
            for (int x = stemRight + 1; x <= shape.right() && !right; ++x) right = pieces.at(QPoint(x, y)) == largest;
        if (!right) continue;
        line.text[at] = after.isDigit() ? QLatin1Char('1') : after.isUpper() ? QLatin1Char('I') : QLatin1Char('l');
    }
}

}  // namespace pictova::KeysAndHex
