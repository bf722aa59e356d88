#include "reading/TextPolarity.h"


#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace pictova {

namespace {

// A pixel this far from the paper's grey is ink.
constexpr int kInkContrast = 48;
// A filled shape that carries words is this much darker than the paper: a
// pale grey chip with dark words on a white page is one too.
constexpr int kShapeContrast = 32;
// A pixel of a shape's rim (between the shape and the page) this much
// lighter than the shape belongs to the page around it.
constexpr int kRim = 16;
// Paper is judged on a coarse histogram of grey levels (8 levels a bin).
constexpr int kBinShift = 3;
constexpr int kBins = 256 >> kBinShift;
// At most this many light-text areas are read on their own.
constexpr qsizetype kMaxAreas = 48;

// Grey levels of the picture laid on white paper: for premultiplied
// components, over white is c + (255 - alpha) in every channel.
QImage greyOf(const QImage& picture) {
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (rgba.isNull()) return {};
    QImage grey(rgba.size(), QImage::Format_Grayscale8);
    if (grey.isNull()) return {};
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar* in = rgba.constScanLine(y);
        uchar* out = grey.scanLine(y);
        for (int x = 0; x < rgba.width(); ++x, in += 4) {
            const int v = ((77 * in[0] + 150 * in[1] + 29 * in[2]) >> 8) + (255 - in[3]);
            out[x] = uchar(v > 255 ? 255 : v);
        }
    }
    return grey;
}

void invert(QImage& grey) {
    for (int y = 0; y < grey.height(); ++y) {
        uchar* row = grey.scanLine(y);
        for (int x = 0; x < grey.width(); ++x) row[x] = uchar(255 - row[x]);
    }
}

// Small filled shapes that carry their own text: chips, badges and chat
// bubbles, too small for the blocks to judge. Such a shape is one connected
// run of pixels darker than the paper, at least one and a half times
// as wide as high and a line or more high, that fills most of its box, with
// letters of a far other grey in it: light holes (white words on a coloured
// pill), or, where a dark page was turned over, darker marks (its light
// words on a pill lighter than that page).
struct Shape {
    QRect box;
    int fill = 0;         // its mean grey
    bool lightLetters = true;
};

QList<Shape> shapesWithLetters(const QImage& grey, int paper) {
    QList<Shape> shapes;
    const int W = grey.width(), H = grey.height();
    const int dark = paper - kShapeContrast;
    if (dark <= 0) return shapes;
    std::vector<bool> seen(size_t(W) * size_t(H), false);
    std::vector<QPoint> stack;
    for (int y0 = 0; y0 < H; ++y0) {
        for (int x0 = 0; x0 < W; ++x0) {
            const size_t i0 = size_t(y0) * size_t(W) + size_t(x0);
            if (seen[i0] || grey.constScanLine(y0)[x0] >= dark) continue;
            int left = x0, right = x0, top = y0, bottom = y0;
            qint64 count = 0, sum = 0;
            stack.assign(1, QPoint(x0, y0));
            seen[i0] = true;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                ++count;
                sum += grey.constScanLine(p.y())[p.x()];
                left = std::min(left, p.x()), right = std::max(right, p.x());
                top = std::min(top, p.y()), bottom = std::max(bottom, p.y());
                const QPoint next[] = {{p.x() - 1, p.y()}, {p.x() + 1, p.y()}, {p.x(), p.y() - 1}, {p.x(), p.y() + 1}};
                for (const QPoint& n : next) {
                    if (n.x() < 0 || n.y() < 0 || n.x() >= W || n.y() >= H) continue;
                    const size_t i = size_t(n.y()) * size_t(W) + size_t(n.x());
                    if (seen[i] || grey.constScanLine(n.y())[n.x()] >= dark) continue;
                    seen[i] = true;
                    stack.push_back(n);
                }
            }
            const int w = right - left + 1, h = bottom - top + 1;
            // Letters, even bold ones touching each other, fill far less of
            // their box; round avatars and badges are not wide enough.
            if (h < 16 || h > 64 || 2 * w < 3 * h) continue;
            const qint64 box = qint64(w) * h;
            // Letters of the box far lighter or far darker than the shape.
            const int fill = int(sum / count);
            qint64 lighter = 0, darker = 0;
            for (int y = top + 1; y < bottom; ++y) {
                const uchar* row = grey.constScanLine(y);
                for (int x = left + 1; x < right; ++x) {
                    lighter += row[x] > fill + kInkContrast && row[x] > paper - kInkContrast;
                    darker += row[x] < fill - kInkContrast;
                }
            }
            // Without its dark letters (counted in it, as they touch it) the
            // shape fills most of its box, but not all: a shape, not a bar.
            const qint64 filled = count - darker;
            if (filled * 5 < box * 3 || filled * 20 > box * 19) continue;
            // Solid along its top and its bottom between the rounded ends,
            // where a shape has a margin above and below its words; bold
            // letters run together are not.
            auto solidRow = [&](int y) {
                const uchar* row = grey.constScanLine(y);
                int inside = 0, all = 0;
                for (int x = left + w / 4; x <= right - w / 4; ++x, ++all) inside += row[x] < dark;
                return inside * 10 >= all * 9;
            };
            const int margin = std::max(1, h / 8);
            if (!solidRow(top + margin) || !solidRow(bottom - margin)) continue;
            const bool light = lighter >= darker;
            if (std::max(lighter, darker) * 20 >= box) shapes.append(Shape{QRect(left, top, w, h), fill, light});
        }
    }
    return shapes;
}

// A band of one grey along the picture's top or bottom edge (a header bar
// with a breadcrumb, an editor's status bar), darker than the paper, with
// light text on it: its rectangle, or an empty one. The blocks judge such a
// band badly where its inner edge cuts through a row of blocks: the page and
// the band share those blocks, and where letters take some of the band's
// pixels the page's grey wins, so the band's text falls out of its area.
QRect edgeBand(const QImage& grey, int paper, bool top) {
    const int W = grey.width(), H = grey.height();
    if (W < 64 || H < 48) return {};
    auto binOf = [](int v) { return v >> kBinShift; };
    const uchar* edge = grey.constScanLine(top ? 0 : H - 1);
    std::array<int, kBins> histogram{};
    for (int x = 0; x < W; ++x) ++histogram[size_t(binOf(edge[x]))];
    const int bin = int(std::max_element(histogram.begin(), histogram.end()) - histogram.begin());
    const int band = (bin << kBinShift) + 4;
    if (paper - band < kShapeContrast) return {};
    auto inBand = [&](uchar v) { return std::abs(binOf(v) - bin) <= 1; };
    // Its extent: the longest run of the band's grey along the edge, across
    // the letters that the edge cuts (gaps of up to two band heights).
    constexpr int kLetterGap = 48;
    int from = 0, to = -1, runFrom = -1, last = -kLetterGap - 1;
    for (int x = 0; x < W; ++x) {
        if (!inBand(edge[x])) continue;
        if (x - last > kLetterGap) runFrom = x;
        last = x;
        if (last - runFrom > to - from) from = runFrom, to = last;
    }
    if ((to - from + 1) * 2 < W) return {};
    // Its depth: the rows, inwards from the edge, that are mostly its grey.
    int depth = 0;
    for (; depth < std::min(64, H / 2); ++depth) {
        const uchar* row = grey.constScanLine(top ? depth : H - 1 - depth);
        int inside = 0;
        for (int x = from; x <= to; ++x) inside += inBand(row[x]);
        if (inside * 5 < (to - from + 1) * 3) break;
    }
    if (depth < 12 || depth >= std::min(64, H / 2)) return {};
    const QRect rect(from, top ? 0 : H - depth, to - from + 1, depth);
    qint64 lighter = 0, darker = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = rect.left(); x <= rect.right(); ++x) {
            lighter += row[x] > band + kInkContrast;
            darker += row[x] < band - kInkContrast;
        }
    }
    if (lighter <= darker || lighter * 400 < qint64(rect.width()) * rect.height()) return {};
    return rect;
}

// The connected groups of light blocks (side by side or one above the
// other) that fill nine tenths of their bounding box or more, at least two
// blocks wide and high: their boxes, in blocks.
QList<QRect> nearlyRectangles(const std::vector<bool>& light, int columns, int rows) {
    QList<QRect> boxes;
    std::vector<bool> seen(light.size(), false);
    std::vector<int> stack;
    for (size_t start = 0; start < light.size(); ++start) {
        if (!light[start] || seen[start]) continue;
        seen[start] = true;
        stack.assign(1, int(start));
        int left = columns, top = rows, right = -1, bottom = -1;
        qint64 count = 0;
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            const int x = i % columns, y = i / columns;
            ++count;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const auto& n : next) {
                if (n[0] < 0 || n[1] < 0 || n[0] >= columns || n[1] >= rows) continue;
                const size_t j = size_t(n[1]) * size_t(columns) + size_t(n[0]);
                if (!light[j] || seen[j]) continue;
                seen[j] = true;
                stack.push_back(int(j));
            }
        }
        const int w = right - left + 1, h = bottom - top + 1;
        if (w >= 2 && h >= 2 && 10 * count >= 9 * qint64(w) * h) boxes.append(QRect(left, top, w, h));
    }
    return boxes;
}

}  // namespace

TextPolarity::TextPolarity(const QImage& picture) {
    if (picture.isNull() || picture.width() < 1 || picture.height() < 1) return;
    grey_ = greyOf(picture);
    if (grey_.isNull()) return;
    const int W = grey_.width(), H = grey_.height();
    const int columns = (W + kBlock - 1) / kBlock;
    const int rows = (H + kBlock - 1) / kBlock;
    const size_t blocks = size_t(columns) * size_t(rows);

    // A coarse histogram per block, and the page's: its most common grey is
    // the paper; a dark page is turned over so that most text reads dark on light.
    std::vector<quint16> histograms(blocks * kBins, 0);  // at most 256 pixels a block
    std::array<qint64, kBins> page{};
    for (int y = 0; y < H; ++y) {
        const uchar* row = grey_.constScanLine(y);
        quint16* h = histograms.data() + size_t(y / kBlock) * size_t(columns) * kBins;
        for (int x0 = 0; x0 < W; x0 += kBlock, h += kBins) {
            const int x1 = std::min(W, x0 + kBlock);
            for (int x = x0; x < x1; ++x) ++h[row[x] >> kBinShift];
        }
    }
    for (size_t i = 0; i < histograms.size(); ++i) page[i % kBins] += histograms[i];
    const bool darkPage = std::max_element(page.begin(), page.end()) - page.begin() < (128 >> kBinShift);
    if (darkPage) {
        invert(grey_);
        for (size_t b = 0; b < blocks; ++b) {
            std::reverse(histograms.begin() + b * kBins, histograms.begin() + (b + 1) * kBins);
        }
    }

    // Block by block: the paper is the most common grey of the block and its
    // neighbours (so that thick letters filling one block do not pass for
    // paper); the block's own ink is mostly lighter or mostly darker than it.
    // A block without ink goes with its paper: dark paper carries light text.
    std::vector<bool> light(blocks, false);  // per block, row by row
    std::array<int, kBins> around{};
    for (int by = 0; by < rows; ++by) {
        for (int bx = 0; bx < columns; ++bx) {
            around.fill(0);
            for (int ny = std::max(0, by - 1); ny <= std::min(rows - 1, by + 1); ++ny) {
                for (int nx = std::max(0, bx - 1); nx <= std::min(columns - 1, bx + 1); ++nx) {
                    const quint16* h = histograms.data() + (size_t(ny) * size_t(columns) + size_t(nx)) * kBins;
                    for (int i = 0; i < kBins; ++i) around[size_t(i)] += h[i];
                }
            }
            const int paper = int(std::max_element(around.begin(), around.end()) - around.begin());
            const quint16* own = histograms.data() + (size_t(by) * size_t(columns) + size_t(bx)) * kBins;
            const int reach = kInkContrast >> kBinShift;
            int lighter = 0, darker = 0;
            for (int i = paper + reach + 1; i < kBins; ++i) lighter += own[i];
            for (int i = 0; i < paper - reach; ++i) darker += own[i];
            light[size_t(by) * size_t(columns) + size_t(bx)] =
                lighter == darker ? (paper << kBinShift) < 128 : lighter > darker;
        }
    }

    // Cover the light blocks with rectangles: runs along a row, grown downwards
    // while the whole run continues. Areas too small to hold a line are left out.
    std::vector<bool> taken(light.size(), false);
    auto free = [&](int bx, int by) {
        const size_t i = size_t(by) * size_t(columns) + size_t(bx);
        return light[i] && !taken[i];
    };
    // First the areas that are rectangles but for their outline's steps (a
    // window whose title bar begins with an icon, rounded corners): the runs
    // would cut them where the outline steps, and the seam would run through
    // every line of text. Such an area is covered whole.
    for (const QRect& box : nearlyRectangles(light, columns, rows)) {
        for (int r = box.top(); r <= box.bottom(); ++r) {
            for (int c = box.left(); c <= box.right(); ++c) taken[size_t(r) * size_t(columns) + size_t(c)] = true;
        }
        areas_.append(Area{QRect(box.x() * kBlock, box.y() * kBlock, box.width() * kBlock, box.height() * kBlock).intersected(grey_.rect())});
    }
    for (int by = 0; by < rows; ++by) {
        for (int bx = 0; bx < columns; ++bx) {
            if (!free(bx, by)) continue;
            int bx1 = bx;
            while (bx1 + 1 < columns && free(bx1 + 1, by)) ++bx1;
            int by1 = by;
            auto rowFree = [&](int r) {
                for (int c = bx; c <= bx1; ++c) {
                    if (!free(c, r)) return false;
                }
                return true;
            };
            while (by1 + 1 < rows && rowFree(by1 + 1)) ++by1;
            for (int r = by; r <= by1; ++r) {
                for (int c = bx; c <= bx1; ++c) taken[size_t(r) * size_t(columns) + size_t(c)] = true;
            }
            if (bx1 - bx + 1 >= 2 && by1 - by + 1 >= 2) {
                areas_.append(Area{QRect(bx * kBlock, by * kBlock, (bx1 - bx + 1) * kBlock, (by1 - by + 1) * kBlock)
                                       .intersected(grey_.rect())});
            }
        }
    }
    const int paperBin = int(std::max_element(page.begin(), page.end()) - page.begin());
    const int paper = darkPage ? 255 - ((paperBin << kBinShift) + 4) : (paperBin << kBinShift) + 4;
    // A band along the top or bottom edge is read whole, in place of the
    // pieces of it that the blocks found.
    for (const bool top : {true, false}) {
        const QRect band = edgeBand(grey_, paper, top);
        if (band.isEmpty()) continue;
        const QRect reach = band.adjusted(-kBlock, -kBlock, kBlock, kBlock);
        areas_.removeIf([&](const Area& a) { return a.fill < 0 && reach.contains(a.rect); });
        areas_.append(Area{band});
    }
    // A shape is read whole, also where the blocks' areas cut through it.
    for (const Shape& shape : shapesWithLetters(grey_, paper)) {
        areas_.append(Area{shape.box, shape.lightLetters, shape.fill});
    }
    // Each area costs a reading of its own: a busy picture (a photograph, a
    // pattern) keeps only its largest areas, the rest is read as it is.
    if (areas_.size() > kMaxAreas) {
        auto size = [](const Area& a) { return qint64(a.rect.width()) * a.rect.height(); };
        std::stable_sort(areas_.begin(), areas_.end(), [&](const Area& a, const Area& b) { return size(a) > size(b); });
        areas_.resize(kMaxAreas);
        std::sort(areas_.begin(), areas_.end(), [](const Area& a, const Area& b) {
            return a.rect.top() != b.rect.top() ? a.rect.top() < b.rect.top() : a.rect.left() < b.rect.left();
        });
    }
    for (const Area& area : std::as_const(areas_)) rects_.append(area.rect);
}

QImage TextPolarity::areaPicture(qsizetype index) const {
    if (index < 0 || index >= areas_.size()) return {};
    const Area& area = areas_[index];
    QImage copy = grey_.copy(area.rect);
    if (copy.isNull()) return copy;
    if (area.fill >= 0) {
        // The page around a shape (beyond its rounded ends and corners) takes
        // the shape's grey, so that only its letters stand out; so does the
        // blurred rim between them, lighter than the shape, which would read
        // as brackets. Its letters, inside the shape, are not reached.
        const int W = copy.width(), H = copy.height();
        std::vector<bool> outside(size_t(W) * size_t(H), false);
        std::vector<QPoint> stack;
        auto visit = [&](int x, int y) {
            const size_t i = size_t(y) * size_t(W) + size_t(x);
            if (outside[i] || copy.constScanLine(y)[x] <= area.fill + kRim) return;
            outside[i] = true;
            stack.emplace_back(x, y);
        };
        for (int x = 0; x < W; ++x) visit(x, 0), visit(x, H - 1);
        for (int y = 0; y < H; ++y) visit(0, y), visit(W - 1, y);
        while (!stack.empty()) {
            const QPoint p = stack.back();
            stack.pop_back();
            if (p.x() > 0) visit(p.x() - 1, p.y());
            if (p.x() + 1 < W) visit(p.x() + 1, p.y());
            if (p.y() > 0) visit(p.x(), p.y() - 1);
            if (p.y() + 1 < H) visit(p.x(), p.y() + 1);
        }
        for (int y = 0; y < H; ++y) {
            uchar* row = copy.scanLine(y);
            for (int x = 0; x < W; ++x) {
                if (outside[size_t(y) * size_t(W) + size_t(x)]) row[x] = uchar(area.fill);
            }
        }
    }
    if (area.lightText) invert(copy);
    return copy;
}

qsizetype TextPolarity::ownerOf(QPointF point) const {
    qsizetype owner = -1;
    qint64 smallest = 0;
    for (qsizetype i = 0; i < rects_.size(); ++i) {
        const QRect& r = rects_[i];
        if (point.x() < r.left() || point.y() < r.top() || point.x() >= r.left() + r.width() || point.y() >= r.top() + r.height()) {
            continue;
        }
        const qint64 size = qint64(r.width()) * r.height();
        if (owner < 0 || size < smallest) owner = i, smallest = size;
    }
    return owner;
}

}  // namespace pictova
