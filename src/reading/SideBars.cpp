#include "reading/SideBars.h"

#include <algorithm>
#include <vector>

namespace pictova::SideBars {

namespace {

// Ink, as the rules are found: faint grey counts.
constexpr int kInk = 200;
// A bar runs on at least this many pixels, and over this share of the
// picture's height when that is more (a tall capture's bar runs its length):
// three lines of the largest body text at least.
constexpr int kMinRun = 64;
// The widest bar: a scroll bar at twice the usual scale, with its borders.
constexpr int kMaxWidth = 48;
// Narrower strips are rules, which the rule remover takes where they stand
// alone; a bar is at least this wide.
constexpr int kMinWidth = 3;
// Strips this many pixels apart or closer are one bar.
constexpr int kJoin = 2;
// The paper that takes a bar's place is looked for this far to its sides.
constexpr int kPaperReach = 8;

struct Run {
    int from = 0, to = 0;  // rows, to exclusive
};

// The longest run of column x's ink in which no two rows of paper follow
// each other.
Run longestRun(const QImage& s, int x) {
    const int H = s.height();
    Run best, current{-1, -1};
    int gap = 0;
    for (int y = 0; y < H; ++y) {
        if (s.constScanLine(y)[x] < kInk) {
            if (current.from < 0) current.from = y;
            current.to = y + 1;
            gap = 0;
        } else if (current.from >= 0 && ++gap > 1) {
            if (current.to - current.from > best.to - best.from) best = current;
            current = Run{-1, -1};
            gap = 0;
        }
    }
    if (current.from >= 0 && current.to - current.from > best.to - best.from) best = current;
    return best;
}

// The thin lines along the picture's left and right edges (a window's frame
// that the capture cut along) that run on down the picture as a bar does:
// a column or two at the very edge. The rule remover leaves such a line where
// letters come within a few pixels of it, and then it reads as a bar before
// every line ("|log").
QList<QRect> edgeLines(const QImage& stretched) {
    QList<QRect> lines;
    const int W = stretched.width(), H = stretched.height();
    const int minRun = std::max(kMinRun, H / 3);
    if (H < minRun || W < 8) return lines;
    for (const bool left : {true, false}) {
        QRect line;
        for (int i = 0; i < 2; ++i) {
            const int x = left ? i : W - 1 - i;
            const Run r = longestRun(stretched, x);
            if (r.to - r.from < minRun) break;
            line = line.united(QRect(x, r.from, 1, r.to - r.from));
        }
        if (!line.isNull()) lines.append(line);
    }
    return lines;
}

}  // namespace

QList<QRect> find(const QImage& stretched) {
    QList<QRect> bars;
    if (stretched.isNull() || stretched.format() != QImage::Format_Grayscale8) return bars;
    const int W = stretched.width(), H = stretched.height();
    const int minRun = std::max(kMinRun, H / 3);
    if (H < minRun) return bars;
    std::vector<Run> runs(static_cast<size_t>(W), Run{});
    for (int x = 0; x < W; ++x) {
        const Run r = longestRun(stretched, x);
        if (r.to - r.from >= minRun) runs[size_t(x)] = r;
    }
    // Neighbouring columns whose runs overlap over most of their length make
    // one strip; strips a pixel or two apart (a bar and its border) one bar.
    QList<QRect> strips;
    int x = 0;
    while (x < W) {
        if (runs[size_t(x)].to == 0) {
            ++x;
            continue;
        }
        int end = x + 1;
        int top = runs[size_t(x)].from, bottom = runs[size_t(x)].to;
        while (end < W && runs[size_t(end)].to > 0) {
            const Run& r = runs[size_t(end)];
            const int overlap = std::min(bottom, r.to) - std::max(top, r.from);
            if (overlap < minRun) break;
            top = std::min(top, r.from);
            bottom = std::max(bottom, r.to);
            ++end;
        }
        const QRect strip(x, top, end - x, bottom - top);
        if (!strips.isEmpty() && strip.left() - strips.last().right() <= kJoin + 1 &&
            std::min(strip.bottom(), strips.last().bottom()) - std::max(strip.top(), strips.last().top()) >= minRun) {
            strips.last() = strips.last().united(strip);
        } else {
            strips.append(strip);
        }
        x = end;
    }
    for (const QRect& strip : std::as_const(strips))
        if (strip.width() >= kMinWidth && strip.width() <= kMaxWidth) bars.append(strip);
    return bars;
}

void erase(QImage& grey, QImage& stretched) {
    if (grey.size() != stretched.size() || grey.format() != QImage::Format_Grayscale8) return;
    const int W = grey.width();
    for (const QRect& bar : find(stretched) + edgeLines(stretched)) {
        // One pixel of the paper on each side goes too: the bar's shading
        // fades into it.
        const QRect r = bar.adjusted(-1, 0, 1, 0).intersected(grey.rect());
        for (int y = r.top(); y <= r.bottom(); ++y) {
            uchar* g = grey.scanLine(y);
            uchar* s = stretched.scanLine(y);
            // The paper beside the bar: the lightest grey a few pixels to
            // either side (a frame or the bar's own border may touch it).
            int paper = 0;
            for (int i = 1; i <= kPaperReach; ++i) {
                if (r.left() - i >= 0) paper = std::max(paper, int(g[r.left() - i]));
                if (r.right() + i < W) paper = std::max(paper, int(g[r.right() + i]));
            }
            if (paper == 0) paper = 255;
            std::fill(g + r.left(), g + r.right() + 1, uchar(paper));
            std::fill(s + r.left(), s + r.right() + 1, uchar(255));
        }
    }
}

}  // namespace pictova::SideBars
