#include "platform/ocr/GlyphShapes.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace pictova::GlyphShapes {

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
    std::vector<double> steps, bottoms;
    for (qsizetype k = 1; k < count; ++k) {
        const OCR::Glyph& a = line.glyphs[k - 1];
        const OCR::Glyph& b = line.glyphs[k];
        if (b.start == a.start + a.length && !a.box.isEmpty() && !b.box.isEmpty()) steps.push_back(b.box.center().x() - a.box.center().x());
    }
    for (const OCR::Glyph& g : std::as_const(line.glyphs)) {
        if (g.length == 1 && !g.box.isEmpty() && QStringView(u"acemnorsuvwxz0123456789").contains(line.text.at(g.start))) bottoms.push_back(g.box.bottom());
    }
    if (steps.size() < 8 || bottoms.size() < 3) return;
    auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    const double step = median(steps), baseline = median(bottoms);
    const auto even = std::count_if(steps.begin(), steps.end(), [&](double s) { return std::abs(s - step) <= 0.15 * step; });
    if (step < 4 || even < 0.75 * double(steps.size())) return;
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

}  // namespace pictova::GlyphShapes
