#include "reading/CodeAndDiffs.h"

#include "reading/LineMeasures.h"

#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <vector>

namespace pictova::CodeAndDiffs {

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

void mendHunkHeaders(OCR::Line& line) {
    static const QRegularExpression header(QStringLiteral("^(@@?) -\\d+(?:,\\d+)? \\+\\d+(?:,\\d+)? (@@?)(?= |$)"));
    const QRegularExpressionMatch m = header.match(line.text);
    if (!m.hasMatch()) return;
    // The closing pair first, so that the opening one keeps its place.
    for (const int pair : {2, 1}) {
        if (m.capturedLength(pair) != 1) continue;
        const qsizetype at = m.capturedStart(pair);
        line.text.insert(at + 1, QLatin1Char('@'));
        for (OCR::Word& w : line.words) {
            if (w.start > at) ++w.start;
            else if (w.start + w.length > at) ++w.length;
        }
        qsizetype sign = -1;
        for (qsizetype k = 0; k < line.glyphs.size(); ++k) {
            OCR::Glyph& g = line.glyphs[k];
            if (g.start > at) ++g.start;
            else if (g.start == at && g.length == 1) sign = k;
        }
        if (sign < 0) continue;
        QRectF& box = line.glyphs[sign].box;
        const QRectF second(box.center().x(), box.top(), box.width() / 2, box.height());
        box.setWidth(box.width() / 2);
        line.glyphs.insert(sign + 1, OCR::Glyph{at + 1, 1, second});
    }
}

}  // namespace pictova::CodeAndDiffs
