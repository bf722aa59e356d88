/*
 * Makes and applies masks and samples colours by working directly on pixel bytes. The flood and
 * colour masks and the colour samplers first bring the picture into one layout through Pixels,
 * whose ok() has to be asked before any byte is read. Where a region has to be followed, the
 * caller marks and stacks the starting pixels and spread does the rest; grayImage then turns the
 * bytes into a mask.
 */
#include "model/Masker.h"

#include "platform/SubjectDetector.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace pictova::Masker {

namespace {

// The picture as premultiplied RGBA bytes, one 32-bit word per pixel, rows
// from the top without padding (4-byte pixels never need row padding).
struct Pixels {
    QImage image;
    int w = 0;
    int h = 0;

    explicit Pixels(const QImage& picture) {
        if (picture.isNull()) return;
        image = picture.format() == QImage::Format_RGBA8888_Premultiplied
                    ? picture
                    : picture.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        // px finds a pixel by index * 4 alone, which holds only when rows lie back to back.
        // Otherwise w and h stay 0 and ok() is false.
        if (image.isNull() || image.bytesPerLine() != qsizetype(image.width()) * 4) {
            image = QImage();
            return;
        }
        w = image.width();
        h = image.height();
    }
    bool ok() const { return w > 0 && h > 0; }
    qsizetype count() const { return qsizetype(w) * qsizetype(h); }
    const uint8_t* px(qsizetype index) const { return image.constBits() + index * 4; }
};

bool matches(const uint8_t* a, const uint8_t* b, int t) {
    return std::abs(int(a[0]) - int(b[0])) <= t && std::abs(int(a[1]) - int(b[1])) <= t &&
           std::abs(int(a[2]) - int(b[2])) <= t;
}

bool matches(const uint8_t* a, const int ref[3], int t) {
    return std::abs(int(a[0]) - ref[0]) <= t && std::abs(int(a[1]) - ref[1]) <= t &&
           std::abs(int(a[2]) - ref[2]) <= t;
}

// A grey picture holding the bytes (row-major, width w).
QImage grayImage(const std::vector<uint8_t>& bytes, int w, int h) {
    QImage out(w, h, QImage::Format_Grayscale8);
    if (out.isNull()) return out;
    // Copied row by row because QImage aligns its rows to 4 bytes: at w = 5 a row takes 8 bytes in
    // out but 5 in bytes.
    for (int y = 0; y < h; ++y)
        std::copy_n(bytes.data() + qsizetype(y) * w, w, out.scanLine(y));
    return out;
}

// Pushes the 4-neighbours of `index` whose byte is `from` and that pass
// `accept`, setting them to `to` first (left, right, up, down).
template <typename Accept>
void spread(std::vector<uint8_t>& bytes, std::vector<qsizetype>& stack, int w, int h, uint8_t from,
            uint8_t to, Accept accept) {
    while (!stack.empty()) {
        const qsizetype i = stack.back();
        stack.pop_back();
        const int x = int(i % w);
        const int y = int(i / w);
        // The tests on x and y keep a step from wrapping into another row: with w = 10, index 20
        // starts a row, and 19 would be the end of the row above.
        const qsizetype next[4] = {x > 0 ? i - 1 : -1, x < w - 1 ? i + 1 : -1, y > 0 ? i - w : -1,
                                   y < h - 1 ? i + w : -1};
        for (qsizetype n : next) {
            if (n < 0 || bytes[size_t(n)] != from || !accept(n)) continue;
            // Marked before it is pushed, so a pixel is pushed here at most once and the loop
            // ends; from and to must differ.
            bytes[size_t(n)] = to;
            stack.push_back(n);
        }
    }
}

// Column or row of a coordinate, truncated toward zero; nullopt when not finite.
std::optional<qint64> truncated(double v) {
    if (!std::isfinite(v)) return std::nullopt;
    // The clamp comes before the cast because converting a double outside qint64's range is
    // undefined; 1e12 is still beyond any picture, so the callers' bounds checks reject it.
    // Truncation takes -0.5 to 0, which counts as inside.
    return qint64(std::trunc(std::clamp(v, -1e12, 1e12)));
}

RGBA fromBytes(double r, double g, double b) { return RGBA(r / 255.0, g / 255.0, b / 255.0, 1); }

}  // namespace

int toleranceBytes(double tolerance) {
    if (!(tolerance > 0)) return 0;  // negative and NaN
    // For example 0.1 gives floor(25.5) = 25; from 1.0 upwards the result is 255 and every colour
    // matches.
    return int(std::floor(std::min(tolerance, 1.0) * 255));
}

QImage apply(const QImage& picture, const QImage& mask) {
    if (picture.isNull() || mask.isNull()) return picture;
    QImage out = picture.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    QImage cover = mask.convertToFormat(QImage::Format_Grayscale8);
    if (out.isNull() || cover.isNull()) return picture;
    if (cover.size() != out.size())
        cover = cover.scaled(out.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (cover.isNull()) return picture;
    for (int y = 0; y < out.height(); ++y) {
        // out may still share its pixels with picture; the non-const scanLine detaches it, so the
        // caller's picture is not changed.
        uint8_t* p = out.scanLine(y);
        const uint8_t* m = cover.constScanLine(y);
        for (int x = 0; x < out.width(); ++x) {
            const uint32_t k = m[x];
            if (k == 255) continue;
            // All four bytes are scaled alike, which keeps the premultiplied colour in step with
            // alpha. Adding 127 rounds to nearest: 200 at k = 128 gives 25727 / 255 = 100.
            for (int c = 0; c < 4; ++c) p[x * 4 + c] = uint8_t((p[x * 4 + c] * k + 127) / 255);
        }
    }
    return out;
}

std::optional<QImage> floodMask(const QImage& picture, QPointF seed, double tolerance) {
    const Pixels px(picture);
    if (!px.ok()) return std::nullopt;
    const auto sx = truncated(seed.x());
    const auto sy = truncated(seed.y());
    if (!sx || !sy || *sx < 0 || *sy < 0 || *sx >= px.w || *sy >= px.h) return std::nullopt;

    const int t = toleranceBytes(tolerance);
    const qsizetype start = qsizetype(*sy) * px.w + qsizetype(*sx);
    const uint8_t* seedColor = px.px(start);
    std::vector<uint8_t> bytes(size_t(px.count()), 0);
    bytes[size_t(start)] = 255;
    std::vector<qsizetype> stack{start};
    // Pixels are compared with the seed, not with their neighbour, so a slow gradient cannot carry
    // the region away from the seed colour.
    spread(bytes, stack, px.w, px.h, 0, 255, [&](qsizetype n) { return matches(px.px(n), seedColor, t); });
    return grayImage(bytes, px.w, px.h);
}

RGBA surroundColor(const QImage& picture, const QRectF& around) {
    const RGBA white(1, 1, 1, 1);
    // A reversed rectangle counts by its corners, and an empty one (a point
    // or a line) still has a frame around it once grown.
    const QRectF box = around.normalized();
    if (picture.isNull() || !std::isfinite(box.x()) || !std::isfinite(box.y()) || !std::isfinite(box.width()) ||
        !std::isfinite(box.height()))
        return white;
    const QRectF grown = box.adjusted(-3, -3, 3, 3) & QRectF(picture.rect());
    if (grown.isEmpty()) return white;
    // Clipping in floating point first keeps huge rectangles from overflowing here; toAlignedRect
    // then rounds outwards to whole pixels.
    const QRect r = grown.toAlignedRect() & picture.rect();
    const Pixels px(picture.copy(r));
    if (!px.ok()) return white;

    double sr = 0, sg = 0, sb = 0;
    qsizetype n = 0;
    for (int y = 0; y < px.h; ++y) {
        const bool edgeRow = y < 2 || y >= px.h - 2;
        for (int x = 0; x < px.w; ++x) {
            // Skips the inside of the frame. A box over columns 10 to 19 grows to 7 to 22, so
            // columns 7, 8, 21 and 22 are read and one column on each side lies between. Crops up
            // to 4 pixels across are read in full.
            if (!edgeRow && x >= 2 && x < px.w - 2) continue;
            const uint8_t* p = px.px(qsizetype(y) * px.w + x);
            sr += p[0];
            sg += p[1];
            sb += p[2];
            ++n;
        }
    }
    if (n == 0) return white;
    return fromBytes(sr / double(n), sg / double(n), sb / double(n));
}

std::optional<RGBA> edgeColor(const QImage& picture) {
    const Pixels px(picture);
    if (!px.ok()) return std::nullopt;
    // Integer steps: a width of 1000 gives step 2 and 500 columns; sides under 800 are read pixel
    // by pixel.
    const int sx = px.w >= 400 ? px.w / 400 : 1;
    const int sy = px.h >= 400 ? px.h / 400 : 1;

    std::vector<qsizetype> samples;
    samples.reserve(size_t(2 * (px.w / sx + px.h / sy + 2)));
    for (int x = 0; x < px.w; x += sx) {
        samples.push_back(x);
        samples.push_back(qsizetype(px.h - 1) * px.w + x);
    }
    for (int y = 0; y < px.h; y += sy) {
        samples.push_back(qsizetype(y) * px.w);
        samples.push_back(qsizetype(y) * px.w + px.w - 1);
    }
    auto bucket = [&](qsizetype i) {
        const uint8_t* p = px.px(i);
        // Packs the top 5 bits of each byte into a 15-bit key: (200, 100, 50) becomes 25, 12, 6
        // and key 25990.
        return (p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3);
    };
    std::vector<int> counts(1 << 15, 0);
    for (qsizetype i : samples) ++counts[size_t(bucket(i))];
    // Ties go to the bucket sampled first.
    int top = -1;
    for (qsizetype i : samples) {
        const int b = bucket(i);
        if (top < 0 || counts[size_t(b)] > counts[size_t(top)]) top = b;
    }
    double sr = 0, sg = 0, sb = 0;
    int n = 0;
    // Averaging the winning bucket's full bytes regains the precision the key dropped, without
    // mixing in other border colours.
    for (qsizetype i : samples) {
        if (bucket(i) != top) continue;
        const uint8_t* p = px.px(i);
        sr += p[0];
        sg += p[1];
        sb += p[2];
        ++n;
    }
    if (n == 0) return std::nullopt;
    return fromBytes(sr / n, sg / n, sb / n);
}

std::optional<QImage> colorMask(const QImage& picture, const RGBA& color, double tolerance,
                                bool connected) {
    const Pixels px(picture);
    if (!px.ok()) return std::nullopt;
    const int t = toleranceBytes(tolerance);
    // Truncates, so 0.5 becomes 127; a component that is not finite counts as 0.
    auto byte = [](double c) { return std::isfinite(c) ? int(std::clamp(c, 0.0, 1.0) * 255) : 0; };
    const int ref[3] = {byte(color.r), byte(color.g), byte(color.b)};
    const int w = px.w, h = px.h;
    std::vector<uint8_t> bytes(size_t(px.count()), 255);

    bool dropped = false;
    if (!connected) {
        for (qsizetype i = 0; i < px.count(); ++i) {
            if (matches(px.px(i), ref, t)) {
                bytes[size_t(i)] = 0;
                dropped = true;
            }
        }
    } else {
        std::vector<qsizetype> stack;
        stack.reserve(size_t(4) * size_t(w));
        auto seed = [&](qsizetype i) {
            // The test for 255 keeps a corner, reached from both a row and a column, from being
            // pushed twice.
            if (bytes[size_t(i)] == 255 && matches(px.px(i), ref, t)) {
                bytes[size_t(i)] = 0;
                stack.push_back(i);
            }
        };
        for (int x = 0; x < w; ++x) {
            seed(x);
            seed(qsizetype(h - 1) * w + x);
        }
        for (int y = 0; y < h; ++y) {
            seed(qsizetype(y) * w);
            seed(qsizetype(y) * w + w - 1);
        }
        // Has to be read before spread, which leaves the stack empty.
        dropped = !stack.empty();
        spread(bytes, stack, w, h, 255, 0, [&](qsizetype n) { return matches(px.px(n), ref, t); });
    }
    if (!dropped) return std::nullopt;

    // Feather the edge of the kept area; the outer frame of rows and columns
    // is left alone, so pictures under 3 pixels across are not feathered.
    if (h >= 3 && w >= 3) {
        // Sums are read from bytes and results go to a copy; writing in place would let feathered
        // values distort their neighbours' sums.
        std::vector<uint8_t> feathered = bytes;
        for (int y = 1; y <= h - 2; ++y) {
            for (int x = 1; x <= w - 2; ++x) {
                const qsizetype i = qsizetype(y) * w + x;
                if (bytes[size_t(i)] != 255) continue;
                const int sum = bytes[size_t(i - 1)] + bytes[size_t(i + 1)] + bytes[size_t(i - w)] +
                                bytes[size_t(i + w)];
                // bytes holds only 0 and 255 here, so 1020 means no dropped neighbour. One dropped
                // gives 765 >> 3 = 95, and setting the top bit makes 223; four dropped give 0 and
                // so 128.
                if (sum <= 1019) feathered[size_t(i)] = uint8_t((sum >> 3) | 0x80);
            }
        }
        bytes.swap(feathered);
    }
    return grayImage(bytes, w, h);
}

std::optional<QImage> subjectMask(const QImage& picture) {
    if (picture.isNull()) return std::nullopt;
    return SubjectDetector::foregroundMask(picture);
}

std::optional<RGBA> color(const QImage& picture, QPointF at) {
    const auto x = truncated(at.x());
    const auto y = truncated(at.y());
    if (picture.isNull() || !x || !y || *x < 0 || *y < 0 || *x >= picture.width() || *y >= picture.height())
        return std::nullopt;
    // Only the one pixel is copied out, so reading a colour does not convert the whole picture.
    const Pixels px(picture.copy(int(*x), int(*y), 1, 1));
    if (!px.ok()) return std::nullopt;
    const uint8_t* p = px.px(0);
    // The colour as shown, not as stored: a half-transparent pixel (after
    // background removal) keeps its colour. A fully transparent one reads black.
    const int a = p[3];
    if (a == 0) return fromBytes(0, 0, 0);
    // Divides alpha out again with rounding: stored 100 at alpha 128 gives (25500 + 64) / 128 =
    // 199. The cap covers bytes larger than their alpha.
    auto plain = [a](int c) { return std::min(255, (c * 255 + a / 2) / a); };
    return fromBytes(plain(p[0]), plain(p[1]), plain(p[2]));
}

}  // namespace pictova::Masker
