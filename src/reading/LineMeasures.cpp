/*
 * Measures one read line from the boxes of its glyphs, and the ink under them from the picture.
 * The step measures build on each other: the steps between neighbouring letters give a median, and
 * ever stricter tests of how well the steps agree with it make it an even, a strictly even and a
 * monospace step, each giving up where the one before did. InkPieces labels the ink of its area
 * once, when it is built, and the lookups by pixel, glyph or group of pieces only read those
 * labels. Measures that lack enough evidence return an empty optional, which has to be checked
 * before use.
 */
#include "reading/LineMeasures.h"

#include <algorithm>
#include <cmath>

namespace pictova::LineMeasures {

// Takes a copy because nth_element reorders what it is given, and callers here go on using their
// own vectors. Each caller here checks its count first, as an empty vector has no element to read.
double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

std::vector<double> letterSteps(const OCR::Line& line) {
    std::vector<double> steps;
    for (qsizetype k = 1; k < line.glyphs.size(); ++k) {
        const OCR::Glyph& a = line.glyphs[k - 1];
        const OCR::Glyph& b = line.glyphs[k];
        // A pair with an empty box is left out, so one glyph without a box costs the steps on both
        // sides of it.
        if (b.start == a.start + a.length && !a.box.isEmpty() && !b.box.isEmpty()) steps.push_back(b.box.center().x() - a.box.center().x());
    }
    return steps;
}

std::optional<double> evenStep(const OCR::Line& line) {
    const std::vector<double> steps = letterSteps(line);
    if (steps.size() < 8) return std::nullopt;
    const double step = median(steps);
    // With a median of 10, steps from 8.5 to 11.5 count as even; of eight steps, six must.
    const auto even = std::count_if(steps.begin(), steps.end(), [&](double s) { return std::abs(s - step) <= 0.15 * step; });
    // The floor of 4 pixels also turns away a zero or negative median, for which a tolerance in
    // shares of the step means nothing.
    if (step < 4 || even < 0.75 * double(steps.size())) return std::nullopt;
    return step;
}

std::optional<double> strictlyEvenStep(const OCR::Line& line) {
    const std::optional<double> step = evenStep(line);
    if (!step) return std::nullopt;
    const std::vector<double> steps = letterSteps(line);
    // Tests the same median again with a narrower band: at a step of 10 only 9 to 11 counts, and
    // of eight steps seven must lie there.
    const auto close = std::count_if(steps.begin(), steps.end(), [&](double s) { return std::abs(s - *step) <= 0.1 * *step; });
    if (double(close) < 0.85 * double(steps.size())) return std::nullopt;
    return step;
}

std::optional<double> monospaceStep(const OCR::Line& line) {
    const std::optional<double> step = strictlyEvenStep(line);
    if (!step) return std::nullopt;
    // Glyphs whose ink leaves room in their place; not digits, which keep
    // the digits' step in most fonts.
    auto narrow = [&](const OCR::Glyph& g) {
        return g.length == 1 && !g.box.isEmpty() && g.box.width() <= 0.6 * *step && !line.text.at(g.start).isDigit();
    };
    int beside = 0, kept = 0;
    for (qsizetype k = 1; k < line.glyphs.size(); ++k) {
        const OCR::Glyph& a = line.glyphs[k - 1];
        const OCR::Glyph& b = line.glyphs[k];
        // A pair counts once when either glyph is narrow, so a period between two letters gives
        // two pairs to judge by.
        if (b.start != a.start + a.length || a.box.isEmpty() || b.box.isEmpty() || !(narrow(a) || narrow(b))) continue;
        ++beside;
        kept += std::abs(b.box.center().x() - a.box.center().x() - *step) <= 0.15 * *step;
    }
    // With just three such pairs all three must keep the step, since two of three fall short of
    // three quarters.
    if (beside < 3 || double(kept) < 0.75 * double(beside)) return std::nullopt;
    return step;
}

bool neighbouringPlaces(const OCR::Line& line, qsizetype at, double step) {
    auto toGoBy = [&](const OCR::Glyph& g) {
        return g.length == 1 && !g.box.isEmpty() && g.box.width() >= 0.2 * step && g.box.width() <= 1.3 * step;
    };
    // A glyph or two beside the point may have boxes not to go by (a
    // colon's box over the letter before it); no further.
    const int reach = 3;
    const OCR::Glyph* before = nullptr;
    const OCR::Glyph* after = nullptr;
    for (const OCR::Glyph& g : line.glyphs) {
        // Goes on overwriting, so the last match, the nearest before the point, stays, while the
        // next line keeps its first match. Both rely on the glyphs standing in text order. For
        // `at` 10, glyphs starting at 7 to 9 can serve before it and 10 to 12 after it.
        if (g.start + g.length <= at && at - g.start <= reach && toGoBy(g)) before = &g;
        if (!after && g.start >= at && g.start + g.length - at <= reach && toGoBy(g)) after = &g;
    }
    if (!before || !after) return false;
    // For glyphs at 7 and 9 with a space read at 8, this gives 2 - 1 = 1 place: middles one step
    // apart mean no room for the space, and two steps apart mean it is real.
    const qsizetype places = after->start - before->start - line.text.mid(before->start, after->start - before->start).count(QLatin1Char(' '));
    return places > 0 && std::abs(after->box.center().x() - before->box.center().x() - double(places) * step) < 0.3 * step;
}

std::optional<double> digitStep(const OCR::Line& line) {
    auto digit = [&](const OCR::Glyph& g) {
        // Compared with 0 to 9 directly, as isDigit would also take the digits of other scripts.
        return g.length == 1 && !g.box.isEmpty() && line.text.at(g.start) >= QLatin1Char('0') &&
               line.text.at(g.start) <= QLatin1Char('9');
    };
    std::vector<double> steps;
    for (qsizetype k = 1; k < line.glyphs.size(); ++k) {
        const OCR::Glyph& a = line.glyphs[k - 1];
        const OCR::Glyph& b = line.glyphs[k];
        if (b.start == a.start + a.length && digit(a) && digit(b)) steps.push_back(b.box.center().x() - a.box.center().x());
    }
    if (steps.size() < 3) return std::nullopt;
    return median(steps);
}

// The area is widened to whole pixels, moved into the stretched picture and clipped to it, so that
// the scan lines are read within bounds. The picture must hold one byte per pixel. An empty area
// leaves no pieces, and every lookup then gives -1.
InkPieces::InkPieces(const QImage& stretched, QPoint offset, const QRectF& area)
    : area_(area.toAlignedRect().translated(-offset).intersected(stretched.rect())), offset_(offset) {
    if (area_.isEmpty()) return;
    const QRect& r = area_;
    label_.assign(size_t(r.width()) * size_t(r.height()), 0);
    auto index = [&](int x, int y) { return size_t(y - r.top()) * size_t(r.width()) + size_t(x - r.left()); };
    auto inkAt = [&](int x, int y) { return stretched.constScanLine(y)[x] < 128; };
    std::vector<QPoint> stack;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (label_[index(x, y)] || !inkAt(x, y)) continue;
            const int label = int(boxes_.size()) + 1;
            label_[index(x, y)] = label;
            QRect box(x, y, 1, 1);
            int size = 0;
            // An explicit stack instead of recursion, so that a large piece of ink can't exhaust
            // the call stack.
            stack.assign(1, QPoint(x, y));
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                ++size;
                box = box.united(QRect(p, QSize(1, 1)));
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const QPoint q(p.x() + dx, p.y() + dy);
                        // The bounds come first, because the label index is only valid inside the
                        // area.
                        if (!r.contains(q) || label_[index(q.x(), q.y())] || !inkAt(q.x(), q.y())) continue;
                        // Labelled when pushed, not when popped; otherwise a pixel reached from
                        // two neighbours would be counted twice in the size.
                        label_[index(q.x(), q.y())] = label;
                        stack.push_back(q);
                    }
                }
            }
            // Boxes go back to picture pixels, while the labels stay in those of the stretched
            // picture.
            boxes_.push_back(box.translated(offset));
            sizes_.push_back(size);
        }
    }
}

int InkPieces::at(QPoint pixel) const {
    const QPoint p = pixel - offset_;
    // Also covers an empty area, where there are no labels to index.
    if (!area_.contains(p)) return -1;
    return label_[size_t(p.y() - area_.top()) * size_t(area_.width()) + size_t(p.x() - area_.left())] - 1;
}

std::optional<Baseline> baselineOf(const OCR::Line& line) {
    std::vector<double> bottoms, smallHeights, tallHeights;
    for (const OCR::Glyph& g : std::as_const(line.glyphs)) {
        if (g.length != 1 || g.box.isEmpty()) continue;
        const QChar c = line.text.at(g.start);
        // Only letters without a stem above or a tail below, so that their height is the height of
        // small letters.
        const bool small = QStringView(u"acemnorsuvwxz").contains(c);
        const bool tall = c.isDigit() || (c.isUpper() && c != QLatin1Char('Q') && c != QLatin1Char('J'));
        if (small) smallHeights.push_back(g.box.height());
        if (tall) tallHeights.push_back(g.box.height());
        if (small || tall) bottoms.push_back(g.box.bottom());
    }
    if (bottoms.size() < 3 || (smallHeights.size() < 2 && tallHeights.size() < 3)) return std::nullopt;
    // Small heights are preferred from two on; else digits and capitals 20 high give a
    // small-letter height of 14.
    const Baseline measured{median(bottoms), smallHeights.size() >= 2 ? median(smallHeights) : 0.7 * median(tallHeights)};
    if (measured.xHeight < 4) return std::nullopt;
    return measured;
}

std::optional<size_t> soleMark(const InkPieces& pieces, const std::vector<size_t>& own) {
    int total = 0;
    for (const size_t i : own) total += pieces.size(i);
    // Returns for an empty `own` too, before its front is read.
    if (total == 0) return std::nullopt;
    size_t main = own.front();
    int large = 0;
    for (const size_t i : own) {
        if (pieces.size(i) > pieces.size(main)) main = i;
        // Of 100 pixels, a piece of 9 is a speck and one of 10 a second mark. Where the ink is
        // scattered so finely that no piece reaches a tenth, the count stays at zero and there is
        // no sole mark either.
        large += pieces.size(i) * 10 >= total;
    }
    if (large != 1) return std::nullopt;
    return main;
}

int pieceIndexAt(const InkPieces& pieces, const QRectF& glyph) {
    const int middle = int(std::lround(glyph.center().x()));
    int best = -1;
    for (int y = int(std::floor(glyph.top())); y <= int(std::ceil(glyph.bottom())); ++y) {
        const int piece = pieces.at(QPoint(middle, y));
        // Pieces are compared by all their ink, not by their share of this column: where it
        // crosses the dot and the stem of an "i", the larger stem wins. On equal sizes the upper
        // one stays.
        if (piece >= 0 && (best < 0 || pieces.size(size_t(piece)) > pieces.size(size_t(best)))) best = piece;
    }
    return best;
}

QRect pieceAt(const InkPieces& pieces, const QRectF& glyph) {
    const int best = pieceIndexAt(pieces, glyph);
    // The test keeps -1 from being turned into a huge unsigned index.
    return best < 0 ? QRect() : pieces.boxes()[size_t(best)];
}

}  // namespace pictova::LineMeasures
