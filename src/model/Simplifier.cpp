/*
 * Turns a picture into flat marks in two independent passes, both reading the original pixels. One
 * shrinks the picture, grows regions of similar colour by flood fill, takes the largest as
 * background and keeps big, solid, contrasting ones as blocks scaled back to full size. The other
 * takes recognised lines of text, measures paper and ink colours from brightness around the
 * median, and lays paper rectangles and word bars. Both prepare pixels through the same helper,
 * which guarantees opaque, tightly packed rows. The order of the returned list matters, since
 * later marks cover earlier ones.
 */
#include "model/Simplifier.h"
#include "model/Marks.h"

#include "reading/OCR.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pictova::Simplifier {

namespace {

constexpr int kLongestSide = 420;     // the working copy is at most this long
constexpr int kSeedTolerance = 6;     // per channel, against the region's seed
constexpr int kMaxBlocks = 120;
constexpr double kMinFill = 0.55;     // of the bounding box
constexpr double kMinContrast = 0.04; // summed channel difference to the background
constexpr int kInkContrast = 70;      // luma difference from the median
constexpr int kPaperTolerance = 7;

// One connected area of similar colour in the working copy.
struct Region {
    // Bounds are inclusive working-copy coordinates, so a width is maxX - minX + 1.
    int minX, minY, maxX, maxY;
    qint64 count = 0;
    qint64 r = 0, g = 0, b = 0;
};

// The weights add up to 1000, so the result stays within 0 to 255.
inline int luma(const uchar* p) { return (299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000; }

// The picture upright in RGBA bytes (premultiplied), scaled by `scale` with
// smooth interpolation; rows of exactly 4 × width bytes. Null when it cannot be made.
// The copy is the picture as it is seen, laid on white: where a background was
// removed, the transparent pixels read as the white they show on, not as the
// black their colour bytes hold. An opaque picture keeps its pixels.
QImage pixels(const QImage& picture, double scale) {
    if (picture.isNull()) return {};
    // Truncation could bring a very thin picture to zero, so each side keeps at least one pixel: 5
    // pixels at scale 0.1 give 0.5, then 0, then 1.
    const int w = std::max(1, int(picture.width() * scale));
    const int h = std::max(1, int(picture.height() * scale));
    QImage copy = picture.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (copy.isNull()) return {};
    if (w != copy.width() || h != copy.height()) {
        copy = copy.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // Callers address pixel i as 4 * i across the whole buffer, which works only when rows have no
    // padding.
    if (copy.isNull() || copy.bytesPerLine() != 4 * qsizetype(w)) return {};
    if (copy.hasAlphaChannel()) {
        // Premultiplied over white: each colour gains what the pixel lets through.
        for (int y = 0; y < h; ++y) {
            uchar* px = copy.scanLine(y);
            for (int x = 0; x < w; ++x, px += 4) {
                const int through = 255 - px[3];
                if (through == 0) continue;
                // Black at alpha 128 lets 127 through and becomes grey 127. The cap stops a sum
                // above 255 from wrapping round in the byte.
                for (int c = 0; c < 3; ++c) px[c] = uchar(std::min(255, px[c] + through));
                px[3] = 255;
            }
        }
    }
    return copy;
}

// Rounds outward so no partly covered pixel is lost: a span from 10.4 to 20.2 becomes 10 to 21.
QRectF integral(const QRectF& r) {
    const double x0 = std::floor(r.left()), y0 = std::floor(r.top());
    const double x1 = std::ceil(r.right()), y1 = std::ceil(r.bottom());
    return QRectF(x0, y0, x1 - x0, y1 - y0);
}

Annotation filledRect(const QRectF& rect, const RGBA& color, double radius) {
    Annotation a = Marks::filledBox(Annotation::Kind::rect, rect, color);
    a.radius = radius;
    a.tag = tag();
    return a;
}

// The words of a line as the platform's word breaking finds them: segments
// that hold a letter or a digit.
QList<std::pair<qsizetype, qsizetype>> wordRanges(const QString& text) {
    // Pairs of start and length in UTF-16 units. "Hi, you" gives {0, 2} and {4, 3}; the comma and
    // the space are dropped.
    QList<std::pair<qsizetype, qsizetype>> words;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    qsizetype start = 0;
    for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary()) {
        // Decoding to whole code points lets letters stored as surrogate pairs be recognised;
        // their halves alone are not letters.
        const QList<uint> scalars = QStringView(text).mid(start, next - start).toUcs4();
        const bool word =
            std::any_of(scalars.begin(), scalars.end(), [](uint c) { return QChar::isLetterOrNumber(c); });
        if (word) words.append({start, next - start});
        start = next;
    }
    return words;
}

bool blankOnly(const QString& text) {
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); });
}

}  // namespace

QString tag() { return QStringLiteral("simplify"); }

RGBA neutralBarColor() { return RGBA(0.72, 0.74, 0.78, 1); }

Blocks findBlocks(const QImage& picture) {
    // White with no blocks is also the answer when the picture is null or its working copy cannot
    // be made.
    Blocks result{RGBA(1, 1, 1, 1), {}};
    if (picture.isNull() || picture.width() < 1 || picture.height() < 1) return result;
    // Capped at 1, so small pictures are never enlarged. An 840 × 400 picture gets 0.5 and is
    // searched at 420 × 200.
    const double s = std::min(1.0, double(kLongestSide) / std::max(picture.width(), picture.height()));
    const QImage copy = pixels(picture, s);
    if (copy.isNull()) return result;
    const int w = copy.width(), h = copy.height();
    const int n = w * h;
    const uchar* px = copy.constBits();

    // Grow regions from seeds in reading order; neighbours are compared with the
    // seed, never with each other, so a gradient does not creep into one region.
    std::vector<int> label(size_t(n), -1);
    std::vector<Region> regions;
    std::vector<int> stack;
    for (int start = 0; start < n; ++start) {
        if (label[size_t(start)] >= 0) continue;
        const int id = int(regions.size());
        const uchar* seed = px + 4 * start;
        Region region{start % w, start / w, start % w, start / w};
        label[size_t(start)] = id;
        stack.push_back(start);
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            const int x = i % w, y = i / w;
            const uchar* p = px + 4 * i;
            region.minX = std::min(region.minX, x);
            region.minY = std::min(region.minY, y);
            region.maxX = std::max(region.maxX, x);
            region.maxY = std::max(region.maxY, y);
            ++region.count;
            region.r += p[0];
            region.g += p[1];
            region.b += p[2];
            // -1 stands for a neighbour beyond the edge. The x tests are needed because i - 1 at
            // the start of a row would be the last pixel of the row above.
            const int neighbours[4] = {x > 0 ? i - 1 : -1, x + 1 < w ? i + 1 : -1, y > 0 ? i - w : -1,
                                       y + 1 < h ? i + w : -1};
            for (int j : neighbours) {
                if (j < 0 || label[size_t(j)] >= 0) continue;
                const uchar* q = px + 4 * j;
                // A seed channel of 100 accepts 94 to 106. A pixel at 107 stays unlabelled here
                // and may later join or seed another region.
                if (std::abs(q[0] - seed[0]) <= kSeedTolerance && std::abs(q[1] - seed[1]) <= kSeedTolerance &&
                    std::abs(q[2] - seed[2]) <= kSeedTolerance) {
                    // Labelled when pushed, not when popped, so a pixel enters the stack only once
                    // and its colour is summed only once.
                    label[size_t(j)] = id;
                    stack.push_back(j);
                }
            }
        }
        regions.push_back(region);
    }

    auto mean = [](const Region& r) {
        const double c = double(r.count) * 255.0;
        return RGBA(r.r / c, r.g / c, r.b / c, 1);
    };
    // At least one region exists because the copy has at least one pixel. On equal counts the
    // region found first wins.
    size_t background = 0;
    for (size_t i = 1; i < regions.size(); ++i) {
        if (regions[i].count > regions[background].count) background = i;
    }
    result.background = mean(regions[background]);

    // The two branches meet at 38400 / 1600 = 24. A 420 × 200 copy asks for 84000 / 1600 = 52
    // pixels.
    const qint64 minSize = n < 38400 ? 24 : n / 1600;
    std::vector<size_t> candidates;
    for (size_t i = 0; i < regions.size(); ++i) {
        if (i == background) continue;
        const Region& r = regions[i];
        const int rw = r.maxX - r.minX + 1, rh = r.maxY - r.minY + 1;
        if (r.count < minSize || rw < 3 || rh < 3) continue;
        // Rejects outlines and scattered shapes: a one-pixel frame of 20 × 20 fills 76 / 400 =
        // 0.19, while a disc fills about 0.79 and passes.
        if (double(r.count) / (double(rw) * rh) < kMinFill) continue;
        const RGBA c = mean(r);
        // Ranges from 0 to 3. Differing by 4 levels in each channel gives 12 / 255 = 0.047 and
        // passes; 3 levels give 0.035 and fail.
        const double contrast = std::abs(c.r - result.background.r) + std::abs(c.g - result.background.g) +
                                std::abs(c.b - result.background.b);
        if (contrast < kMinContrast) continue;
        candidates.push_back(i);
    }
    // Largest first means the cap below drops the smallest, and small blocks are later drawn over
    // large ones that enclose them. Ties keep reading order.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](size_t a, size_t b) { return regions[a].count > regions[b].count; });
    for (size_t i : candidates) {
        if (result.blocks.size() >= kMaxBlocks) break;
        const Region& r = regions[i];
        // Back to full-size pixels: columns 10 to 19 at scale 0.5 become left 20, width 20.
        const QRectF rect(r.minX / s, r.minY / s, (r.maxX - r.minX + 1) / s, (r.maxY - r.minY + 1) / s);
        result.blocks.append(Block{integral(rect).toRect(), mean(r)});
    }
    return result;
}

std::optional<Colors> colors(const QImage& picture, const QRectF& rect) {
    if (picture.isNull()) return std::nullopt;
    // Clipping matters because QImage::copy fills the area outside the picture with transparent
    // pixels, which would then count as white paper.
    const QRect crop = integral(rect).toRect().intersected(picture.rect());
    if (crop.isEmpty()) return std::nullopt;
    const QImage copy = pixels(picture.copy(crop), 1);
    if (copy.isNull() || copy.width() * copy.height() == 0) return std::nullopt;
    const int n = copy.width() * copy.height();
    const uchar* px = copy.constBits();

    std::vector<int> lumas(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) lumas[size_t(i)] = luma(px + 4 * i);
    std::vector<int> sorted = lumas;
    // Works on a copy because the second pass needs the lumas in pixel order. The median stands
    // for the paper as long as letters cover less than half the area.
    std::nth_element(sorted.begin(), sorted.begin() + n / 2, sorted.end());
    const int median = sorted[size_t(n / 2)];

    qint64 ink[3] = {0, 0, 0}, paper[3] = {0, 0, 0};
    qint64 inkCount = 0, paperCount = 0;
    for (int i = 0; i < n; ++i) {
        // With a median of 240, lumas 233 to 247 are paper and those below 170 are ink. The band
        // between, mostly smoothed letter edges, counts for neither. The absolute difference also
        // handles light text on dark.
        const int d = std::abs(lumas[size_t(i)] - median);
        const uchar* p = px + 4 * i;
        if (d > kInkContrast) {
            for (int c = 0; c < 3; ++c) ink[c] += p[c];
            ++inkCount;
        } else if (d <= kPaperTolerance) {
            for (int c = 0; c < 3; ++c) paper[c] += p[c];
            ++paperCount;
        }
    }
    if (paperCount == 0) return std::nullopt;
    auto meanOf = [](const qint64 sums[3], qint64 count) {
        const double c = double(count) * 255.0;
        return RGBA(sums[0] / c, sums[1] / c, sums[2] / c, 1);
    };
    Colors result{std::nullopt, meanOf(paper, paperCount)};
    // Fewer than four pixels are too few for a colour, so ink stays empty and textBars falls back
    // to the neutral grey.
    if (inkCount >= 4) result.ink = meanOf(ink, inkCount);
    return result;
}

QList<Annotation> textBars(const QImage& picture, bool matchColor) {
    QList<Annotation> rects, bars;
    if (picture.isNull()) return rects;
    for (const OCR::Line& line : OCR::read(picture, false)) {
        if (line.text.isEmpty()) continue;
        if (const std::optional<QRectF> box = line.boxFor(0, line.text.size())) {
            const double dy = std::max(3.0, 0.12 * box->height());
            const QRectF r = integral(box->adjusted(-3, -dy, 3, dy));
            if (const std::optional<Colors> c = colors(picture, r)) rects.append(filledRect(r, c->paper, 0));
        }

        QList<std::pair<qsizetype, qsizetype>> words = wordRanges(line.text);
        // A line of punctuation alone still gets one bar over its full length.
        if (words.isEmpty() && !blankOnly(line.text)) words.append({0, line.text.size()});
        for (const auto& [start, length] : words) {
            const std::optional<QRectF> word = line.boxFor(start, length);
            if (!word || word->width() < 2 || word->height() < 4) continue;
            // A word 20 pixels high gets a bar of 11, centred on it; the radius of half that
            // height makes the ends round.
            const double b = std::max(3.0, 0.55 * word->height());
            const QRectF bar(word->left(), word->center().y() - b / 2, word->width(), b);
            RGBA color = neutralBarColor();
            if (matchColor) {
                const std::optional<Colors> c = colors(picture, *word);
                if (c && c->ink) color = *c->ink;
            }
            bars.append(filledRect(bar, color, b / 2));
        }
    }
    // Padded rectangles of close lines can overlap, so bars follow all of them lest one line's
    // paper hide another's words.
    return rects + bars;
}

QList<Annotation> simplify(const QImage& picture, const Options& options) {
    QList<Annotation> marks;
    if (picture.isNull()) return marks;
    if (options.wholePicture) {
        const Blocks found = findBlocks(picture);
        const double W = picture.width(), H = picture.height();
        marks.append(filledRect(QRectF(0, 0, W, H), found.background, 0));
        for (const Block& block : found.blocks) {
            const QRectF r(block.rect);
            // A QRectF's right edge is left plus width, so a block reaching the last column has
            // right equal to W.
            const bool atBorder = r.left() <= 2 || r.top() <= 2 || r.right() >= W - 2 || r.bottom() >= H - 2;
            // Blocks at the border keep square corners, so no background shows in the picture's
            // corners. Elsewhere a 100 × 50 block gets radius 6, and the cap of 24 is reached at a
            // shorter side of 200.
            const double radius = atBorder ? 0 : std::min(24.0, 0.12 * std::min(r.width(), r.height()));
            marks.append(filledRect(r, block.color, radius));
        }
    }
    marks += textBars(picture, options.matchTextColor);
    return marks;
}

}  // namespace pictova::Simplifier
