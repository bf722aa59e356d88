#include "platform/TextPolarity.h"

#include <QPainter>

#include <algorithm>
#include <array>

namespace pictova {

namespace {

// A pixel this far from its block's paper luma is ink.
constexpr int kInkContrast = 48;

QImage greyOf(const QImage& picture) {
    QImage rgba;
    if (picture.hasAlphaChannel()) {
        rgba = QImage(picture.size(), QImage::Format_RGBA8888);
        if (rgba.isNull()) return {};
        rgba.fill(Qt::white);
        QPainter painter(&rgba);
        painter.drawImage(0, 0, picture);
    } else {
        rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    }
    if (rgba.isNull()) return {};
    QImage grey(rgba.size(), QImage::Format_Grayscale8);
    if (grey.isNull()) return {};
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar* in = rgba.constScanLine(y);
        uchar* out = grey.scanLine(y);
        for (int x = 0; x < rgba.width(); ++x, in += 4) {
            out[x] = uchar((299 * in[0] + 587 * in[1] + 114 * in[2]) / 1000);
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

int mostCommon(const std::array<int, 256>& histogram) {
    return int(std::max_element(histogram.begin(), histogram.end()) - histogram.begin());
}

}  // namespace

TextPolarity::TextPolarity(const QImage& picture) {
    if (picture.isNull() || picture.width() < 1 || picture.height() < 1) return;
    grey_ = greyOf(picture);
    if (grey_.isNull()) return;
    const int W = grey_.width(), H = grey_.height();

    // The page as a whole: the most common grey is its paper.
    std::array<int, 256> page{};
    for (int y = 0; y < H; ++y) {
        const uchar* row = grey_.constScanLine(y);
        for (int x = 0; x < W; ++x) ++page[row[x]];
    }
    if (mostCommon(page) < 128) invert(grey_);

    // Block by block: the most common grey is the paper; the ink is either
    // mostly lighter or mostly darker than it. A block without ink goes with
    // its paper (dark paper carries light text).
    columns_ = (W + kBlock - 1) / kBlock;
    rows_ = (H + kBlock - 1) / kBlock;
    light_.assign(size_t(columns_) * size_t(rows_), false);
    for (int by = 0; by < rows_; ++by) {
        for (int bx = 0; bx < columns_; ++bx) {
            std::array<int, 256> histogram{};
            const int x0 = bx * kBlock, y0 = by * kBlock;
            const int x1 = std::min(W, x0 + kBlock), y1 = std::min(H, y0 + kBlock);
            for (int y = y0; y < y1; ++y) {
                const uchar* row = grey_.constScanLine(y);
                for (int x = x0; x < x1; ++x) ++histogram[row[x]];
            }
            const int paper = mostCommon(histogram);
            int lighter = 0, darker = 0;
            for (int v = 0; v < 256; ++v) {
                if (v > paper + kInkContrast) lighter += histogram[size_t(v)];
                if (v < paper - kInkContrast) darker += histogram[size_t(v)];
            }
            light_[size_t(by) * size_t(columns_) + size_t(bx)] =
                lighter == darker ? paper < 128 : lighter > darker;
        }
    }

    // Cover the light blocks with rectangles: runs along a row, grown downwards
    // while the whole run continues. Areas too small to hold a line are left out.
    std::vector<bool> taken(light_.size(), false);
    auto free = [&](int bx, int by) {
        const size_t i = size_t(by) * size_t(columns_) + size_t(bx);
        return light_[i] && !taken[i];
    };
    for (int by = 0; by < rows_; ++by) {
        for (int bx = 0; bx < columns_; ++bx) {
            if (!free(bx, by)) continue;
            int bx1 = bx;
            while (bx1 + 1 < columns_ && free(bx1 + 1, by)) ++bx1;
            int by1 = by;
            auto rowFree = [&](int r) {
                for (int c = bx; c <= bx1; ++c) {
                    if (!free(c, r)) return false;
                }
                return true;
            };
            while (by1 + 1 < rows_ && rowFree(by1 + 1)) ++by1;
            for (int r = by; r <= by1; ++r) {
                for (int c = bx; c <= bx1; ++c) taken[size_t(r) * size_t(columns_) + size_t(c)] = true;
            }
            if (bx1 - bx + 1 >= 2 && by1 - by + 1 >= 2) {
                areas_.append(QRect(bx * kBlock, by * kBlock, (bx1 - bx + 1) * kBlock, (by1 - by + 1) * kBlock)
                                  .intersected(grey_.rect()));
            }
        }
    }
}

QImage TextPolarity::inverted() const {
    QImage copy = grey_.copy();
    invert(copy);
    return copy;
}

bool TextPolarity::isLightText(QPointF point) const {
    const int bx = int(point.x()) / kBlock, by = int(point.y()) / kBlock;
    if (point.x() < 0 || point.y() < 0 || bx >= columns_ || by >= rows_) return false;
    return light_[size_t(by) * size_t(columns_) + size_t(bx)];
}

}  // namespace pictova
