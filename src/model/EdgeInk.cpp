#include "model/EdgeInk.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pictova::EdgeInk {

namespace {

// Ink differs from the edge's background luma by more than this.
constexpr int kInkContrast = 70;

inline int luma(const uchar* p) { return (299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000; }

}  // namespace

std::vector<std::pair<int, int>> runs(const std::vector<bool>& ink, int unit) {
    std::vector<std::pair<int, int>> stretches;
    const int n = int(ink.size());
    for (int i = 0; i < n;) {
        if (!ink[size_t(i)]) {
            ++i;
            continue;
        }
        int j = i;
        while (j + 1 < n && ink[size_t(j) + 1]) ++j;
        // A long stretch is a bar, a border or a picture, not a letter.
        if (j - i + 1 <= 2 * unit) stretches.emplace_back(i, j);
        i = j + 1;
    }

    std::vector<std::pair<int, int>> ranges;
    std::vector<std::pair<int, int>> group;
    auto flush = [&] {
        if (group.size() >= 4 && group.back().second - group.front().first >= unit) {
            ranges.emplace_back(group.front().first, group.back().second);
        }
        group.clear();
    };
    for (const auto& s : stretches) {
        if (!group.empty() && s.first - group.back().second > unit) flush();
        group.push_back(s);
    }
    flush();
    return ranges;
}

QList<QRect> cutText(const QImage& picture, double lineHeight) {
    QList<QRect> bands;
    const int W = picture.width();
    const int H = picture.height();
    if (W < 9 || H < 9) return bands;
    const QImage pixels = picture.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (pixels.isNull() || !pixels.constBits()) return bands;

    // No edge is anywhere near kLongestUnit pixels long, so a larger line
    // height behaves the same (no range can reach a unit that long), and the
    // sums below stay far from overflowing.
    constexpr double kLongestUnit = 1 << 26;
    const double height = std::isnan(lineHeight) ? 0.0 : std::clamp(lineHeight, 0.0, kLongestUnit);
    const int J = std::max(6, int(std::lround(height)));
    const int T = J / 3;
    const int K = std::min(J + T, H);
    const int D = std::min(6 * J, W);

    enum Edge { top, bottom, left, right };
    for (Edge edge : {top, bottom, left, right}) {
        const bool horizontal = edge == top || edge == bottom;
        const int L = horizontal ? W : H;
        // The pixel at position `pos` along the edge on its line `k` (0 is outermost).
        auto pixel = [&](int pos, int k) -> const uchar* {
            int x = 0, y = 0;
            switch (edge) {
            case top: x = pos, y = k; break;
            case bottom: x = pos, y = H - 1 - k; break;
            case left: x = k, y = pos; break;
            case right: x = W - 1 - k, y = pos; break;
            }
            return pixels.constScanLine(y) + 4 * x;
        };

        std::array<int, 256> histogram{};
        for (int pos = 0; pos < L; ++pos) {
            for (int k = 0; k < 3; ++k) ++histogram[size_t(luma(pixel(pos, k)))];
        }
        // The most common luma; the lowest one among equal counts.
        const int background = int(std::max_element(histogram.begin(), histogram.end()) - histogram.begin());

        // Ink at a position means a glyph that the edge cuts: its ink lies on
        // the outermost line itself. Whole letters that merely come within a
        // pixel or two of the edge (a title close to the top) leave that line
        // blank, and are text lying near the edge, not text cut off by it.
        std::vector<bool> ink(size_t(L), false);
        for (int pos = 0; pos < L; ++pos) {
            ink[size_t(pos)] = std::abs(luma(pixel(pos, 0)) - background) > kInkContrast;
        }

        for (const auto& [lo, hi] : runs(ink, J)) {
            const int a = std::max(0, lo - T);
            const int b = std::min(L, hi + T);
            switch (edge) {
            case top: bands.append(QRect(a, 0, b - a, K)); break;
            case bottom: bands.append(QRect(a, H - K, b - a, K)); break;
            case left: bands.append(QRect(0, a, D, b - a)); break;
            case right: bands.append(QRect(W - D, a, D, b - a)); break;
            }
        }
    }
    return bands;
}

}  // namespace pictova::EdgeInk
