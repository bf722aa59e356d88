#include "reading/LayoutStretches.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace pictova::LayoutStretches {

namespace {

// Tesseract's largest side, and how tiles of a larger picture overlap.
constexpr int kMaxSide = 32767;
constexpr int kTile = 16384;
constexpr int kTileOverlap = 512;

// The stretches of one line's words (left to right) that no wide gap parts.
QList<QRectF> stretches(const std::vector<QRectF>& words) {
    QList<QRectF> out;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i == 0 || wideGap(words[i - 1], words[i])) {
            out.append(words[i]);
        } else {
            out.last() = out.last().united(words[i]);
        }
    }
    return out;
}

// The side of a field or cell beside a line's text is a thin "word" much
// taller than the line's words, and where rules cross a speck of them may
// stay behind; neither is text. Nor is a round or square shape twice as tall
// as the words beside it: an avatar with initials, an icon tile.
void dropRuleBlobs(std::vector<QRectF>& words) {
    std::vector<double> heights;
    for (const QRectF& w : words) {
        if (w.width() > 4) heights.push_back(w.height());
    }
    if (heights.empty()) return;
    std::sort(heights.begin(), heights.end());
    // The lower middle: with two words, the smaller one is the line's.
    const double usual = heights[(heights.size() - 1) / 2];
    words.erase(std::remove_if(words.begin(), words.end(),
                               [&](const QRectF& w) {
                                   const bool rule = w.width() <= std::max(3.0, 0.25 * w.height()) && w.height() > 1.5 * usual;
                                   const bool speck = w.width() < 0.4 * usual && w.height() < 0.4 * usual;
                                   const bool shape = w.height() > 1.8 * usual && w.width() < 1.6 * w.height();
                                   return rule || speck || shape;
                               }),
                words.end());
}

// Layout analysis puts the rows beside a tall shape (a name and the first
// line of a message beside an avatar) in one line; without the shape they are
// rows of their own. Words (left to right) go to the first row whose middle
// lies within half their height of theirs.
std::vector<std::vector<QRectF>> rowsOf(const std::vector<QRectF>& words) {
    std::vector<std::vector<QRectF>> rows;
    std::vector<QRectF> spans;  // each row's extent so far
    for (const QRectF& w : words) {
        size_t i = 0;
        while (i < spans.size() && std::abs(spans[i].center().y() - w.center().y()) >= 0.5 * std::max(w.height(), 1.0)) ++i;
        if (i == spans.size()) {
            rows.emplace_back();
            spans.push_back(w);
        } else {
            spans[i] = spans[i].united(w);
        }
        rows[i].push_back(w);
    }
    return rows;
}

// Whether a stretch that layout analysis offers is mostly ink: the edge of a
// filled shape (a button, a bar) rather than text, whose ink covers far less.
bool solid(const QImage& stretched, const QRect& rect) {
    const QRect r = rect.intersected(stretched.rect());
    if (r.isEmpty()) return true;
    qint64 ink = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const uchar* row = stretched.constScanLine(y);
        for (int x = r.left(); x <= r.right(); ++x) ink += row[x] < 128;
    }
    return ink * 20 > qint64(r.width()) * r.height() * 17;
}

// A stretch widened over the ink that continues it at either end: layout
// analysis may leave out a small last or first letter (the "o" of ".io").
QRectF alongTheInk(const QImage& stretched, const QRectF& stretch) {
    const QRect r = stretch.toAlignedRect().intersected(stretched.rect());
    if (r.isEmpty()) return stretch;
    const int gap = std::max(2, r.height() / 2);
    auto inkIn = [&](int x) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            if (stretched.constScanLine(y)[x] < 128) return true;
        }
        return false;
    };
    int right = r.right(), left = r.left();
    for (int x = right + 1, blank = 0; x < stretched.width() && blank <= gap; ++x) {
        if (inkIn(x)) {
            right = x;
            blank = 0;
        } else {
            ++blank;
        }
    }
    for (int x = left - 1, blank = 0; x >= 0 && blank <= gap; --x) {
        if (inkIn(x)) {
            left = x;
            blank = 0;
        } else {
            ++blank;
        }
    }
    QRectF out = stretch;
    out.setLeft(std::min(stretch.left(), double(left)));
    out.setRight(std::max(stretch.right(), double(right + 1)));
    return out;
}

// Lines of monospace text set one under the other ("log line 1", "log
// line 2", ...) look like a table to layout analysis: it cuts them into
// columns at their spaces and now and then leaves a column out altogether,
// the short numbers at the lines' ends. Ink a word space after the end of a
// stretch that no stretch holds continues it, as a reader would take it;
// ink that reaches well above and below the row (the side of a field, a
// rule) does not.
void reachLostInk(QList<QRectF>& rects, const QImage& stretched, QPoint offset) {
    const QRectF page = QRectF(stretched.rect()).translated(offset);
    auto dark = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < stretched.width() && y < stretched.height() && stretched.constScanLine(y)[x] < 128;
    };
    for (qsizetype i = 0; i < rects.size(); ++i) {
        const QRect r = rects[i].translated(-QPointF(offset)).toAlignedRect().intersected(stretched.rect());
        if (r.isEmpty() || !page.contains(rects[i].center())) continue;
        const int space = std::max(2, r.height()), reach = std::max(2, r.height() / 4);
        // Whether column x of the row is held by another stretch.
        auto held = [&](int x) {
            const QPointF at(x + offset.x() + 0.5, r.center().y() + offset.y());
            for (qsizetype j = 0; j < rects.size(); ++j)
                if (j != i && rects[j].contains(at)) return true;
            return false;
        };
        auto inkIn = [&](int x) {
            for (int y = r.top(); y <= r.bottom(); ++y)
                if (dark(x, y)) return true;
            return false;
        };
        auto offTheRow = [&](int x) {
            bool above = true, below = true;
            for (int k = 1; k <= reach; ++k) {
                above = above && dark(x, r.top() - k);
                below = below && dark(x, r.bottom() + k);
            }
            return above && below;
        };
        auto widen = [&](int from, int step, int edge) {
            for (int x = from, blank = 0; x >= 0 && x < stretched.width() && blank <= space; x += step) {
                if (held(x)) break;
                if (inkIn(x)) {
                    if (offTheRow(x)) break;
                    edge = x;
                    blank = 0;
                } else {
                    ++blank;
                }
            }
            return edge;
        };
        const int right = widen(r.right() + 1, 1, r.right());
        if (right == r.right()) continue;
        QRectF& out = rects[i];
        out.setRight(std::max(out.right(), double(right + 1 + offset.x())));
    }
}

// Whether a mark that layout analysis left out joins two stretches of one
// row, as the "=" of "TOKEN = process" does: both about as tall, sharing most
// of their height, and between them ink with no blank wider than a word
// space and the glyphs' side bearings. Stretches with nothing between them
// stay apart here.
bool bridged(const QImage& stretched, const QRectF& left, const QRectF& right) {
    const double shorter = std::min(left.height(), right.height());
    const double taller = std::max(left.height(), right.height());
    if (shorter <= 0 || taller > 1.45 * shorter) return false;
    if (std::min(left.bottom(), right.bottom()) - std::max(left.top(), right.top()) < 0.6 * shorter) return false;
    const int from = int(std::ceil(left.right())), to = int(std::floor(right.left()));
    // A blank beside the mark is a word space and the side bearings of the
    // glyphs on either side, which are wide beside narrow marks (quotes).
    const int space = int(0.9 * taller), blankest = int(1.2 * taller);
    if (to - from <= 0 || to - from > 3 * space) return false;
    const int top = std::max(0, int(std::min(left.top(), right.top())));
    const int bottom = std::min(stretched.height() - 1, int(std::ceil(std::max(left.bottom(), right.bottom()))));
    if (from < 0 || to > stretched.width()) return false;
    bool ink = false;
    int blank = 0;
    for (int x = from; x < to; ++x) {
        bool here = false;
        for (int y = top; y <= bottom && !here; ++y) here = stretched.constScanLine(y)[x] < 128;
        ink = ink || here;
        blank = here ? 0 : blank + 1;
        if (blank > blankest) return false;
    }
    return ink;
}

// How many rows of text the ink inside a stretch falls into: runs of pixel
// rows with ink, parted by rows of paper, that are at least a third as high
// as the highest (a dot or an underline apart).
int inkRows(const QImage& stretched, const QRect& r) {
    const QRect area = r.intersected(stretched.rect());
    std::vector<int> runs;
    int run = 0;
    for (int y = area.top(); y <= area.bottom() + 1; ++y) {
        bool ink = false;
        if (y <= area.bottom()) {
            const uchar* line = stretched.constScanLine(y);
            for (int x = area.left(); x <= area.right() && !ink; ++x) ink = line[x] < 128;
        }
        if (ink) {
            ++run;
        } else if (run > 0) {
            runs.push_back(run);
            run = 0;
        }
    }
    if (runs.empty()) return 0;
    const int highest = *std::max_element(runs.begin(), runs.end());
    return int(std::count_if(runs.begin(), runs.end(), [&](int h) { return 3 * h >= highest; }));
}

// A terminal's cursor waits on the row under the last line, a filled cell
// below the line's first letters, and layout analysis may take it into that
// line's word: the stretch is then two rows high, and the line is read at
// half its size, its first letters lost in the block. A stretch whose lowest
// rows hold nothing but one filled cell, at least a third of the stretch
// high and no wider than it is high, ends above the cell.
QRectF withoutCursorBelow(const QImage& stretched, const QRectF& stretch) {
    const QRect area = stretch.toAlignedRect().intersected(stretched.rect());
    if (area.height() < 6) return stretch;
    // The one run of ink in row y, or nothing when it has none or several.
    auto onlyRun = [&](int y) -> std::optional<std::pair<int, int>> {
        const uchar* line = stretched.constScanLine(y);
        int from = -1, to = -1;
        for (int x = area.left(); x <= area.right(); ++x) {
            if (line[x] >= 128) continue;
            if (from >= 0 && x != to + 1) return std::nullopt;
            if (from < 0) from = x;
            to = x;
        }
        if (from < 0) return std::nullopt;
        return std::make_pair(from, to);
    };
    int y = area.bottom();
    while (y >= area.top() && !onlyRun(y)) {
        // Paper rows under the cell are part of the stretch's margin.
        const uchar* line = stretched.constScanLine(y);
        if (std::any_of(line + area.left(), line + area.right() + 1, [](uchar v) { return v < 128; })) return stretch;
        --y;
    }
    if (y < area.top()) return stretch;
    const std::pair<int, int> cell = *onlyRun(y);
    const int bottom = y;
    while (y >= area.top() && onlyRun(y) == cell) --y;
    const int cellHeight = bottom - y, cellWidth = cell.second - cell.first + 1;
    if (y < area.top() || 3 * cellHeight < area.height() || cellWidth < 3 || cellWidth > cellHeight) return stretch;
    QRectF out = stretch;
    out.setBottom(double(y + 1) + (stretch.top() - area.top()));
    return out;
}

// Lines of monospace text set one under the other ("log line 1", "log
// line 2", ...) look like a table to layout analysis: it puts each column of
// words in a block of its own, and a short number at a line's end, read
// alone, has no letters beside it to be measured by ("a1" for "71"). A
// piece of a few characters and the piece of its row a word space or less
// beside it, about as tall, are one stretch, as the reading puts them
// together afterwards anyway; the gutter between table cells, or between a
// label and its value, is wider.
void joinSpaced(QList<QRectF>& rects) {
    for (bool joined = true; joined;) {
        joined = false;
        for (qsizetype i = 0; i < rects.size() && !joined; ++i) {
            qsizetype next = -1;
            for (qsizetype j = 0; j < rects.size(); ++j) {
                const QRectF& a = rects[i];
                const QRectF& b = rects[j];
                if (i == j || b.left() < a.right()) continue;
                const double shorter = std::min(a.height(), b.height()), taller = std::max(a.height(), b.height());
                if (shorter <= 0 || taller > 1.45 * shorter) continue;
                if (std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) < 0.6 * shorter) continue;
                if (b.left() - a.right() > 0.9 * taller) continue;
                // Only a piece of a few characters is joined: longer
                // pieces are read well enough on their own.
                if (a.width() > 2 * a.height() && b.width() > 2 * b.height()) continue;
                if (next < 0 || b.left() < rects[next].left()) next = j;
            }
            if (next < 0) continue;
            rects[i] = rects[i].united(rects[next]);
            rects.removeAt(next);
            joined = true;
        }
    }
}

}  // namespace

// Tesseract may run one line across columns or join labels far apart on one
// row; a gap wider than one and a half word heights parts them, as a reader would.
bool wideGap(const QRectF& before, const QRectF& after) {
    return after.left() - before.right() > 1.5 * std::max(before.height(), after.height());
}


QList<Span> tiles(int length) {
    if (length <= kMaxSide) return {Span{0, length, -1e18, 1e18}};
    QList<Span> spans;
    for (int core = 0; core < length; core += kTile) {
        const int coreEnd = std::min(length, core + kTile);
        spans.append(Span{std::max(0, core - kTileOverlap), std::min(length, coreEnd + kTileOverlap),
                          core == 0 ? -1e18 : double(core), coreEnd == length ? 1e18 : double(coreEnd)});
    }
    return spans;
}


QList<QRectF> ofLine(std::vector<QRectF> words, const QImage& stretched) {
    dropRuleBlobs(words);
    QList<QRectF> found;
    for (const std::vector<QRectF>& row : rowsOf(words)) found += stretches(row);
    QList<QRectF> out;
    for (const QRectF& stretch : std::as_const(found)) {
        if (solid(stretched, stretch.toAlignedRect())) continue;
        out.append(alongTheInk(stretched, stretch));
    }
    return out;
}

void tidy(QList<QRectF>& rects, const QImage& stretched, QPoint offset) {
    // Pieces of one row that a left-out mark joins are one stretch; what lay
    // inside it (the mark, found as a stretch of its own) goes with it.
    for (bool joined = true; joined;) {
        joined = false;
        for (qsizetype i = 0; i < rects.size() && !joined; ++i) {
            for (qsizetype j = 0; j < rects.size() && !joined; ++j) {
                if (i == j || rects[j].left() < rects[i].right()) continue;
                if (!bridged(stretched, rects[i].translated(-QPointF(offset)), rects[j].translated(-QPointF(offset)))) continue;
                const QRectF both = rects[i].united(rects[j]);
                rects[i] = both;
                rects.removeAt(j);
                rects.removeIf([&](const QRectF& r) { return r != both && both.contains(r); });
                joined = true;
            }
        }
    }
    // Now and then a whole block (or the whole page) comes back as one word:
    // a stretch far taller than the lines around it is no line.
    if (rects.size() >= 3) {
        std::vector<double> heights;
        for (const QRectF& r : std::as_const(rects)) heights.push_back(r.height());
        std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
        const double limit = std::max(48.0, 4 * heights[heights.size() / 2]);
        rects.removeIf([&](const QRectF& r) { return r.height() > limit; });
    }
    for (QRectF& r : rects) r = withoutCursorBelow(stretched, r.translated(-QPointF(offset))).translated(offset);
    // Nor is a stretch whose ink lies in three rows or more, parted by paper:
    // where layout analysis gives few stretches, the lines around it can't
    // tell (a terminal's column of short lines taken for one block).
    rects.removeIf([&](const QRectF& r) { return inkRows(stretched, r.translated(-QPointF(offset)).toAlignedRect()) >= 3; });
    // A block of a few lines taken for one word is no line either: it holds
    // stretches of two rows or more.
    const QList<QRectF> before = rects;
    rects.removeIf([&](const QRectF& r) {
        QList<double> rows;
        for (const QRectF& o : before) {
            if (o == r || o.height() >= r.height() / 1.5) continue;
            const QRectF in = o.intersected(r);
            if (in.width() * in.height() < 0.8 * o.width() * o.height()) continue;
            if (std::none_of(rows.begin(), rows.end(), [&](double y) { return std::abs(y - o.center().y()) < o.height() / 2; }))
                rows.append(o.center().y());
        }
        return rows.size() >= 2;
    });
    joinSpaced(rects);
    reachLostInk(rects, stretched, offset);
    // Two stretches over the same ink (layout analysis put one text in two
    // blocks, or the widening met) are one: otherwise it would be read twice.
    auto area = [](const QRectF& r) { return r.width() * r.height(); };
    for (qsizetype i = 0; i < rects.size(); ++i) {
        for (qsizetype j = rects.size() - 1; j > i; --j) {
            const QRectF both = rects[i].intersected(rects[j]);
            if (both.isEmpty() || area(both) <= 0.5 * std::min(area(rects[i]), area(rects[j]))) continue;
            const double taller = std::max(rects[i].height(), rects[j].height());
            if (std::min(rects[i].height(), rects[j].height()) < taller / 1.5) continue;  // not one line
            rects[i] = rects[i].united(rects[j]);
            rects.removeAt(j);
        }
    }
}

}  // namespace pictova::LayoutStretches
