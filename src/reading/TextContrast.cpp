#include "reading/TextContrast.h"

#include "reading/LineMeasures.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <vector>

namespace pictova::TextContrast {

namespace {

constexpr int kBlock = 16;
constexpr int kBinShift = 3;
constexpr int kBins = 256 >> kBinShift;
// Within this distance of its paper a grey is paper; ink this far beyond that
// is black.
constexpr int kFlat = 28;
constexpr int kInkReach = 40;
// A second paper lies this many bins or more below the first, covers this
// share (in per cent) of a neighbourhood or more, and carries ink.
constexpr int kSecondPaperBins = 5;
constexpr int kSecondPaperShare = 30;
// A band of second paper runs on this many blocks to either side.
constexpr int kBandReach = 4;
// A rule (a border or a grid line) is a run of ink at least this long, with
// paper this many pixels to either side.
constexpr int kRuleLength = 48;
constexpr int kColumnRuleLength = 64;
constexpr int kRuleReach = 3;

uchar stretch(int v, int ink, int paper) {
    if (v >= paper) return 255;
    if (v <= ink) return 0;
    return uchar((v - ink) * 255 / (paper - ink));
}

}  // namespace

QImage stretchedLocally(const QImage& grey) {
    if (grey.isNull() || grey.format() != QImage::Format_Grayscale8) return {};
    const int W = grey.width(), H = grey.height();
    const int columns = (W + kBlock - 1) / kBlock, rows = (H + kBlock - 1) / kBlock;
    const size_t blocks = size_t(columns) * size_t(rows);
    std::vector<std::array<quint16, kBins>> histograms(blocks);
    for (auto& h : histograms) h.fill(0);
    for (int y = 0; y < H; ++y) {
        const uchar* row = grey.constScanLine(y);
        const size_t base = size_t(y / kBlock) * size_t(columns);
        for (int x = 0; x < W; ++x) ++histograms[base + size_t(x / kBlock)][row[x] >> kBinShift];
    }
    // Per block, the paper: the most common grey of the block and its neighbours.
    // Where a filled shape of a darker grey (a status bar, a tinted row) meets
    // the page, its grey covers much of the neighbourhood and carries darker
    // ink of its own: it is a second paper, not ink, or the text on it would
    // run into one dark blob with the shape's edge.
    std::vector<uchar> paper(blocks);
    std::vector<int> secondPaper(blocks, -1);
    std::vector<int> broadGrey(blocks, -1);  // such a grey, with ink below it or not
    std::array<int, kBins> around{};
    for (int by = 0; by < rows; ++by) {
        for (int bx = 0; bx < columns; ++bx) {
            around.fill(0);
            for (int ny = std::max(0, by - 1); ny <= std::min(rows - 1, by + 1); ++ny) {
                for (int nx = std::max(0, bx - 1); nx <= std::min(columns - 1, bx + 1); ++nx) {
                    const auto& h = histograms[size_t(ny) * size_t(columns) + size_t(nx)];
                    for (int i = 0; i < kBins; ++i) around[size_t(i)] += h[size_t(i)];
                }
            }
            const int mode = int(std::max_element(around.begin(), around.end()) - around.begin());
            const size_t block = size_t(by) * size_t(columns) + size_t(bx);
            paper[block] = uchar(std::min(255, (mode << kBinShift) + 4));
            int total = 0;
            for (int count : around) total += count;
            // The most common grey well below the paper...
            int second = -1;
            for (int i = 0; i + kSecondPaperBins <= mode; ++i) {
                if (second < 0 || around[size_t(i)] > around[size_t(second)]) second = i;
            }
            if (second < 0 || around[size_t(second)] * 100 < total * kSecondPaperShare) continue;
            broadGrey[block] = (second << kBinShift) + 4;
            // ...with ink below it.
            int inkBelow = 0;
            for (int i = 0; i + kSecondPaperBins <= second; ++i) inkBelow += around[size_t(i)];
            if (inkBelow * 100 >= total) secondPaper[block] = (second << kBinShift) + 4;
        }
    }
    // Only a band is a second paper: a grey that runs on along the row of
    // blocks, as paper or as a broad grey beside it (a bar, a tinted row). A
    // round avatar or an icon tile, a few blocks wide, stays the shape that
    // it is.
    {
        const std::vector<int> found = secondPaper;
        for (int by = 0; by < rows; ++by) {
            for (int bx = 0; bx < columns; ++bx) {
                const size_t block = size_t(by) * size_t(columns) + size_t(bx);
                if (found[block] < 0) continue;
                int along = 0, reach = 0;
                for (int nx = std::max(0, bx - kBandReach); nx <= std::min(columns - 1, bx + kBandReach); ++nx, ++reach) {
                    const size_t next = size_t(by) * size_t(columns) + size_t(nx);
                    auto same = [&](int grey) { return grey >= 0 && std::abs(grey - found[block]) <= (1 << kBinShift); };
                    along += same(broadGrey[next]) || same(paper[next]);
                }
                if (along < reach - 2) secondPaper[block] = -1;
            }
        }
    }
    // Ink this much darker than its paper turns black: faint grey text (a
    // contrast of 2.5:1 on either theme) as well as black text.
    QImage out(W, H, QImage::Format_Grayscale8);
    if (out.isNull()) return {};
    for (int y = 0; y < H; ++y) {
        const uchar* in = grey.constScanLine(y);
        uchar* o = out.scanLine(y);
        const size_t base = size_t(y / kBlock) * size_t(columns);
        for (int x = 0; x < W; ++x) {
            const size_t block = base + size_t(x / kBlock);
            const int below = paper[block] - in[x];
            const bool onSecond = secondPaper[block] >= 0 && std::abs(secondPaper[block] - in[x]) <= kFlat / 2;
            o[x] = below <= kFlat / 2 || onSecond ? 255 : uchar(std::max(0, 255 - (below - kFlat / 2) * 255 / kInkReach));
        }
    }
    return out;
}

void removeRules(QImage& grey, QImage& stretched) {
    if (grey.size() != stretched.size()) return;
    const int W = grey.width(), H = grey.height();
    // Faint too: a one-pixel rule off the pixel grid is two grey columns.
    auto dark = [&](int x, int y) { return stretched.constScanLine(y)[x] < 200; };
    // Both directions are found on the picture as it is (where rules cross,
    // each keeps its full length), then painted over: each pixel of a rule
    // with the paper beside it.
    struct Paint {
        int x, y, fromX, fromY;
    };
    std::vector<Paint> paint;
    // Horizontal rules: long runs of ink with paper a few pixels above and below.
    for (int y = 0; y < H; ++y) {
        int x = 0;
        while (x < W) {
            if (!dark(x, y)) {
                ++x;
                continue;
            }
            int end = x;
            while (end < W && dark(end, y)) ++end;
            if (end - x >= kRuleLength) {
                int clear = 0;
                for (int i = x; i < end; ++i) {
                    auto paper = [&](int yy) { return yy < 0 || yy >= H || !dark(i, yy); };
                    clear += paper(y - kRuleReach) && paper(y + kRuleReach) && paper(y - kRuleReach + 1) &&
                             paper(y + kRuleReach - 1);
                }
                if (clear * 20 >= (end - x) * 19) {
                    const int from = y >= kRuleReach ? y - kRuleReach : std::min(H - 1, y + kRuleReach);
                    for (int i = x; i < end; ++i) paint.push_back(Paint{i, y, i, from});
                }
            }
            x = end;
        }
    }
    // Vertical rules, likewise; they must be longer than any letter is tall.
    for (int x = 0; x < W; ++x) {
        int y = 0;
        while (y < H) {
            if (!dark(x, y)) {
                ++y;
                continue;
            }
            int end = y;
            while (end < H && dark(x, end)) ++end;
            if (end - y >= kColumnRuleLength) {
                int clear = 0;
                for (int i = y; i < end; ++i) {
                    auto paper = [&](int xx) { return xx < 0 || xx >= W || !dark(xx, i); };
                    clear += paper(x - kRuleReach) && paper(x + kRuleReach) && paper(x - kRuleReach + 1) &&
                             paper(x + kRuleReach - 1);
                }
                if (clear * 20 >= (end - y) * 19) {
                    const int from = x >= kRuleReach ? x - kRuleReach : std::min(W - 1, x + kRuleReach);
                    for (int i = y; i < end; ++i) paint.push_back(Paint{x, i, from, i});
                }
            }
            y = end;
        }
    }
    for (const Paint& p : paint) grey.scanLine(p.y)[p.x] = grey.constScanLine(p.fromY)[p.fromX];
    for (const Paint& p : paint) stretched.scanLine(p.y)[p.x] = 255;
}

void eraseShapesTouching(QImage& stretched, const QList<QRect>& areas) {
    const int W = stretched.width(), H = stretched.height();
    std::vector<QPoint> stack;
    auto visit = [&](int x, int y) {
        uchar& v = stretched.scanLine(y)[x];
        if (v >= 128) return;
        v = 255;
        stack.emplace_back(x, y);
    };
    for (const QRect& area : areas) {
        const QRect r = area.intersected(stretched.rect());
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                visit(x, y);
                while (!stack.empty()) {
                    const QPoint p = stack.back();
                    stack.pop_back();
                    if (p.x() > 0) visit(p.x() - 1, p.y());
                    if (p.x() + 1 < W) visit(p.x() + 1, p.y());
                    if (p.y() > 0) visit(p.x(), p.y() - 1);
                    if (p.y() + 1 < H) visit(p.x(), p.y() + 1);
                }
            }
        }
    }
}

namespace {

// Rows of three or more hyphens ("-------", "----  ----", the rule under a
// table's heading in a terminal): short flat bars of a size, on one height,
// each a little apart from the next. Layout analysis takes such a row for a
// rule and leaves it out, but it is text the user captured. Each row becomes
// a line of the page's line height, the bars at the middle of its letters.
QList<QRect> rowsOfHyphens(QList<QRect> bars, double usual) {
    QList<QRect> rows;
    // No taller than a fifth of a line and no wider than a line is high.
    bars.removeIf([&](const QRect& bar) { return bar.height() > std::max(3.0, 0.2 * usual) || bar.width() > usual; });
    if (usual <= 0 || bars.size() < 3) return rows;
    std::stable_sort(bars.begin(), bars.end(), [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
    QList<QList<QRect>> runs;
    for (const QRect& bar : std::as_const(bars)) {
        bool placed = false;
        for (QList<QRect>& run : runs) {
            const QRect& last = run.last();
            // On one height, of one width, and no further off than a few
            // spaces' worth (the gap between two columns of a table's rule).
            if (std::abs(last.center().y() - bar.center().y()) <= 1 && std::abs(last.width() - bar.width()) <= std::max(2, last.width() / 4) &&
                bar.left() > last.right() && bar.left() - last.right() <= 1.5 * usual) {
                run.append(bar);
                placed = true;
                break;
            }
        }
        if (!placed) runs.append(QList<QRect>{bar});
    }
    for (const QList<QRect>& run : std::as_const(runs)) {
        if (run.size() < 3) continue;
        // Hyphens step evenly, each apart from the next by less than its
        // own width, where a row of them has no space.
        int close = 0;
        for (qsizetype i = 1; i < run.size(); ++i) close += run[i].left() - run[i - 1].right() - 1 < run[i - 1].width();
        if (close < 2) continue;
        const int middle = run.first().center().y();
        const int height = int(std::lround(usual));
        rows.append(QRect(run.first().left() - 1, middle - height / 2, run.last().right() - run.first().left() + 3, height));
    }
    return rows;
}

}  // namespace

QList<QRect> inkLinesOutside(const QImage& stretched, const QList<QRectF>& known) {
    QList<QRect> lines;
    const int W = stretched.width(), H = stretched.height();
    if (W < 1 || H < 1) return lines;
    std::vector<bool> seen(size_t(W) * size_t(H), false);
    std::vector<QPoint> stack;
    QList<QRect> marks;
    QList<bool> glued;  // per mark: letters in one piece
    QList<bool> letter;  // per mark: the size and stroke of one character of the page's lines
    QList<bool> denseLetter;  // per mark: as letter, in ink up to a filled shape's
    QList<bool> pair;  // per mark: two such characters that touch
    QList<QRect> hyphens;  // flat bars outside the known lines
    std::vector<double> heights;
    for (const QRectF& k : known) heights.push_back(k.height());
    double usual = 0;  // the page's usual line height
    if (heights.size() >= 3) {
        std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
        usual = heights[heights.size() / 2];
    }
    for (int y0 = 0; y0 < H; ++y0) {
        const uchar* row = stretched.constScanLine(y0);
        for (int x0 = 0; x0 < W; ++x0) {
            if (row[x0] >= 128 || seen[size_t(y0) * size_t(W) + size_t(x0)]) continue;
            // One connected mark of ink (eight neighbours).
            int left = x0, right = x0, top = y0, bottom = y0;
            qint64 ink = 0;
            stack.assign(1, QPoint(x0, y0));
            seen[size_t(y0) * size_t(W) + size_t(x0)] = true;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                ++ink;
                left = std::min(left, p.x()), right = std::max(right, p.x());
                top = std::min(top, p.y()), bottom = std::max(bottom, p.y());
                for (int dy = -1; dy <= 1; ++dy) {
                    const int y = p.y() + dy;
                    if (y < 0 || y >= H) continue;
                    const uchar* r = stretched.constScanLine(y);
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int x = p.x() + dx;
                        if (x < 0 || x >= W || r[x] >= 128) continue;
                        const size_t i = size_t(y) * size_t(W) + size_t(x);
                        if (seen[i]) continue;
                        seen[i] = true;
                        stack.emplace_back(x, y);
                    }
                }
            }
            const QRect mark(QPoint(left, top), QPoint(right, bottom));
            // A hyphen: a flat bar that fills its box, two to eight times as
            // wide as high (measured against the lines below).
            const bool bar = mark.height() <= 8 && mark.width() >= 2 * mark.height() && mark.width() <= 8 * mark.height() &&
                             ink * 10 >= qint64(mark.width()) * mark.height() * 6;
            const bool sized = mark.height() >= 4 && mark.height() <= 120 && mark.width() <= 3 * std::max(mark.height(), 12);
            if (!bar && !sized) continue;
            const QPointF middle = QRectF(mark).center();
            const bool covered = std::any_of(known.begin(), known.end(), [&](const QRectF& k) {
                return k.adjusted(-2, -2, 2, 2).contains(middle);
            });
            if (bar && !covered) hyphens.append(mark);
            if (!sized) continue;
            if (!covered) {
                marks.append(mark);
                // Small letters often touch: a word in one piece is at least
                // twice as wide as high, and far from filling its box as a bar does.
                glued.append(mark.width() >= 2 * mark.height() && ink * 2 <= qint64(mark.width()) * mark.height());
                // A line may be one character (a closing brace, a line
                // number): a stroked mark as tall as the page's lines, as
                // narrow as a letter, but no bar.
                const bool letterSized = usual > 0 && mark.height() >= 0.6 * usual && mark.height() <= 1.2 * usual;
                letter.append(letterSized && mark.width() >= 0.25 * mark.height() && mark.width() <= mark.height() &&
                              ink * 5 <= qint64(mark.width()) * mark.height() * 3);
                // Among others a character may be denser (an "8" in a small
                // font), though not filled as a dot or a bar is.
                denseLetter.append(letterSized && mark.width() >= 0.25 * mark.height() && mark.width() <= mark.height() &&
                                   ink * 10 <= qint64(mark.width()) * mark.height() * 7);
                // Two such characters may touch (the foot of a "1" runs
                // into the next digit): a stroked mark as tall, up to twice
                // as wide as high.
                pair.append(letterSized && mark.width() > mark.height() && mark.width() < 2 * mark.height() &&
                            ink * 5 <= qint64(mark.width()) * mark.height() * 3);
            }
        }
    }
    // Marks into lines, left to right.
    std::vector<qsizetype> order(size_t(marks.size()));
    for (size_t i = 0; i < order.size(); ++i) order[i] = qsizetype(i);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return marks[a].left() < marks[b].left(); });
    // A comma or the lower dot of a semicolon: small beside the page's lines.
    auto punctuation = [&](const QRect& m) { return usual > 0 && m.height() < 0.6 * usual && m.width() <= 0.5 * usual; };
    QList<QRect> joined;
    QList<int> counts;
    QList<bool> single;  // one mark that is a character of its own
    QList<int> letters;  // marks of one character's size and stroke
    QList<bool> small;  // every other mark no taller than punctuation
    QList<bool> characters;  // every mark a character of its own, or two
    QList<int> places;  // how many characters those are
    for (const qsizetype k : order) {
        const QRect& m = marks[k];
        bool placed = false;
        for (qsizetype i = 0; i < joined.size() && !placed; ++i) {
            const double h = std::max(joined[i].height(), m.height());
            // A round shape far taller than the letters beside it (an avatar
            // before a name) is no part of their line when it stands apart
            // from them; one close beside them is read with them, and the
            // reading takes it out then (a line read on its own would hold
            // its edge).
            auto round = [](const QRect& r) { return r.height() >= 14 && r.width() >= 0.7 * r.height(); };
            const int apart = m.left() - joined[i].right() - 1;
            const bool shapeThenLetter = counts[i] == 1 && round(joined[i]) && joined[i].height() > 1.8 * m.height() &&
                                         m.height() >= 6 && apart >= 0.8 * m.height();
            const bool lettersThenShape = round(m) && m.height() > 1.8 * joined[i].height() && joined[i].height() >= 6 &&
                                          apart >= 0.8 * joined[i].height();
            if (shapeThenLetter || lettersThenShape) continue;
            if (std::abs(QRectF(joined[i]).center().y() - QRectF(m).center().y()) < 0.5 * h &&
                m.left() - joined[i].right() < 1.2 * h) {
                joined[i] = joined[i].united(m);
                ++counts[i];
                letters[i] += letter[k] ? 1 : 0;
                small[i] = small[i] && (letter[k] || punctuation(m));
                characters[i] = characters[i] && (denseLetter[k] || pair[k]);
                places[i] += pair[k] ? 2 : 1;
                placed = true;
            }
        }
        if (!placed) {
            joined.append(m);
            counts.append(glued[k] ? 2 : 1);
            single.append(letter[k]);
            letters.append(letter[k] ? 1 : 0);
            small.append(!glued[k] && (letter[k] || punctuation(m)));
            characters.append(denseLetter[k] || pair[k]);
            places.append(pair[k] ? 2 : 1);
        }
    }
    // A mark of one character right beside a line that layout analysis
    // found is an icon before it (a handset before a number), not text that
    // analysis left out: that would have been part of the line.
    auto besideKnown = [&](const QRect& mark) {
        const double h = mark.height();
        return std::any_of(known.begin(), known.end(), [&](const QRectF& k) {
            if (std::abs(k.center().y() - QRectF(mark).center().y()) >= 0.5 * std::max(h, k.height())) return false;
            const double gap = std::max(k.left() - (mark.right() + 1), mark.left() - k.right());
            return gap < 2 * std::max(h, k.height());
        });
    };
    // So is a short run of two or three such characters, or of one with
    // punctuation ("18", "};"), narrower than the rule for lines allows, and
    // a short run of marks that are each such a character, standing apart
    // (a two-digit line number in a gutter, its digits touching or not).
    for (qsizetype i = 0; i < joined.size(); ++i) {
        const bool character = counts[i] == 1 && single[i] && !besideKnown(joined[i]);
        const bool shortRun = counts[i] >= 2 && counts[i] <= 3 && letters[i] >= 1 && small[i] &&
                              joined[i].height() <= 1.2 * usual && joined[i].width() <= 3 * joined[i].height() &&
                              !besideKnown(joined[i]);
        const bool fewCharacters = characters[i] && places[i] >= 2 && !besideKnown(joined[i]);
        if ((counts[i] >= 2 && joined[i].width() >= 1.5 * joined[i].height()) || character || shortRun || fewCharacters) {
            lines.append(joined[i]);
        }
    }
    // Rows of hyphens are measured by the lines found, however few, by
    // layout analysis or here.
    double lineHeight = usual;
    if (lineHeight == 0) {
        for (const QRectF& k : known) lineHeight = std::max(lineHeight, k.height());
    }
    if (lineHeight == 0) {
        for (const QRect& l : std::as_const(lines)) lineHeight = std::max(lineHeight, double(l.height()));
    }
    lines.append(rowsOfHyphens(hyphens, lineHeight));
    return lines;
}

QRect textAfterShape(const QImage& stretched, const QRect& line) {
    const QRect area = line.intersected(stretched.rect());
    if (area.height() < 12 || area.width() < 2 * area.height()) return {};
    const LineMeasures::InkPieces pieces(stretched, QPoint(), QRectF(area));
    const std::vector<QRect>& boxes = pieces.boxes();
    if (boxes.empty()) return {};
    size_t first = 0;
    for (size_t i = 1; i < boxes.size(); ++i) {
        if (boxes[i].left() < boxes[first].left()) first = i;
    }
    const QRect shape = boxes[first];
    const double h = shape.height(), w = shape.width();
    if (h < 0.7 * area.height() || w < 0.7 * h || w > 1.4 * h || pieces.size(first) < 0.45 * w * h) return {};
    QRect text;
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (i == first || boxes[i].right() <= shape.right()) continue;
        if (boxes[i].left() <= shape.right() + 1) return {};  // touches the shape
        text = text.united(boxes[i]);
    }
    if (text.isEmpty() || text.height() > 0.65 * h) return {};
    text.setLeft(shape.right() + 1);
    return text;
}

int dashBefore(const QImage& stretched, const QRect& line, int reach) {
    const int h = line.height();
    if (h < 6) return 0;
    const int top = std::max(0, line.top()), bottom = std::min(stretched.height() - 1, line.bottom());
    auto inkIn = [&](int x, int& first, int& last) {
        first = INT_MAX, last = INT_MIN;
        for (int y = top; y <= bottom; ++y) {
            if (stretched.constScanLine(y)[x] >= 128) continue;
            first = std::min(first, y);
            last = std::max(last, y);
        }
        return first != INT_MAX;
    };
    // Paper from the line's start back to the dash, then the dash, then
    // paper again for a line's height.
    int x = line.left() - 1, first = 0, last = 0;
    const int farthest = line.left() - 2 * h;
    while (x >= std::max(0, farthest) && !inkIn(x, first, last)) --x;
    if (x < std::max(0, farthest) || line.left() - 1 - x < reach) return 0;
    const int right = x;
    int markTop = INT_MAX, markBottom = INT_MIN;
    while (x >= 0 && inkIn(x, first, last)) {
        markTop = std::min(markTop, first);
        markBottom = std::max(markBottom, last);
        --x;
    }
    const int left = x + 1, width = right - left + 1, thick = markBottom - markTop + 1;
    const double middle = (markTop + markBottom) / 2.0 - top;
    if (width < 0.2 * h || width > 0.8 * h || thick > std::max(2.0, 0.2 * h) || middle < 0.3 * h || middle > 0.75 * h) return 0;
    for (int k = x; k >= std::max(0, left - h); --k) {
        if (inkIn(k, first, last)) return 0;
    }
    return line.left() - left + 2 - reach;
}

LineImage lineForReading(const QImage& grey, const QRect& crop, int height) {
    LineImage line;
    QRect area = crop.intersected(grey.rect());
    area.setWidth(std::min(area.width(), 32000 - 2 * height));
    if (area.isEmpty() || grey.format() != QImage::Format_Grayscale8) return line;
    QImage part = grey.copy(area);

    // Paper is the most common grey; ink lies mostly on one side of it.
    std::array<int, 256> histogram{};
    for (int y = 0; y < part.height(); ++y) {
        const uchar* row = part.constScanLine(y);
        for (int x = 0; x < part.width(); ++x) ++histogram[row[x]];
    }
    std::array<int, kBins> coarse{};
    for (int v = 0; v < 256; ++v) coarse[size_t(v >> kBinShift)] += histogram[size_t(v)];
    const int paperBin = int(std::max_element(coarse.begin(), coarse.end()) - coarse.begin());
    int paperLevel = 0, paperCount = -1;
    for (int v = paperBin << kBinShift; v < (paperBin + 1) << kBinShift; ++v) {
        if (histogram[size_t(v)] > paperCount) paperCount = histogram[size_t(v)], paperLevel = v;
    }
    qint64 darker = 0, lighter = 0;
    for (int v = 0; v < 256; ++v) {
        if (v < paperLevel - 24) darker += qint64(histogram[size_t(v)]) * (paperLevel - v);
        if (v > paperLevel + 24) lighter += qint64(histogram[size_t(v)]) * (v - paperLevel);
    }
    const bool invert = lighter > darker;
    if (invert) {
        std::reverse(histogram.begin(), histogram.end());
        paperLevel = 255 - paperLevel;
    }
    // The ink: the darkest grey that a few pixels reach (not a lone speck).
    const int total = part.width() * part.height();
    int inkLevel = 0, seen = 0;
    for (int v = 0; v < 256; ++v) {
        seen += histogram[size_t(v)];
        if (seen * 200 >= total) {
            inkLevel = v;
            break;
        }
    }
    inkLevel = std::min(inkLevel, paperLevel - 1);
    for (int y = 0; y < part.height(); ++y) {
        uchar* row = part.scanLine(y);
        for (int x = 0; x < part.width(); ++x) {
            const int v = invert ? 255 - row[x] : row[x];
            row[x] = paperLevel - inkLevel < 8 ? uchar(v) : stretch(v, inkLevel, paperLevel);
        }
    }

    // Enlarged within the engine's limit of 32,767 pixels a side.
    const double widest = 32000.0 / (area.width() + 2.0 * height);
    line.scale = std::clamp(std::min(double(height) / std::max(1, area.height()), widest), 1.0, 6.0);
    if (line.scale > 1.01) {
        part = part.scaled(qRound(part.width() * line.scale), qRound(part.height() * line.scale),
                           Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                   .convertToFormat(QImage::Format_Grayscale8);
    } else {
        line.scale = 1;
    }
    const int margin = std::max(10, part.height() / 3);
    QImage padded(part.width() + 2 * margin, part.height() + 2 * margin, QImage::Format_Grayscale8);
    if (padded.isNull() || part.isNull()) return LineImage{};
    padded.fill(255);
    for (int y = 0; y < part.height(); ++y) {
        std::copy_n(part.constScanLine(y), part.width(), padded.scanLine(y + margin) + margin);
    }
    line.image = padded;
    line.origin = QPointF(area.left() - margin / line.scale, area.top() - margin / line.scale);
    return line;
}

}  // namespace pictova::TextContrast
