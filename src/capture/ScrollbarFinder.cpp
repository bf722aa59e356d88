#include "capture/ScrollbarFinder.h"

#include <algorithm>
#include <cstdlib>

namespace pictova {

void ScrollbarFinder::start(const QImage& frame, int columns) {
    columns_ = std::clamp(columns, 0, frame.width() / 2);
    height_ = frame.height();
    width_ = frame.width();
    for (Edge& e : edges_)
        e.columns.assign(size_t(columns_), Column{});
    take(frame, columns_, newest_);
    first_ = newest_;
}

void ScrollbarFinder::take(const QImage& frame, int columns, std::vector<quint32>& into) {
    const int w = frame.width(), h = frame.height();
    into.resize(size_t(h) * size_t(2 * columns));
    quint32* out = into.data();
    for (int y = 0; y < h; ++y) {
        const auto* px = reinterpret_cast<const quint32*>(frame.constScanLine(y));
        out = std::copy(px, px + columns, out);
        out = std::copy(px + w - columns, px + w, out);
    }
}

ScrollbarFinder::View ScrollbarFinder::view(const std::vector<quint32>& pixels, Side side, int i) const {
    const int at = side == left ? i : 2 * columns_ - 1 - i;
    return {pixels.data() + at, 2 * columns_};
}

void ScrollbarFinder::refresh(const QImage& frame) {
    if (columns_ <= 0 || frame.width() != width_ || frame.height() != height_)
        return;
    take(frame, columns_, newest_);
}

void ScrollbarFinder::moved(const QImage& frame, int shift, const QRect& covered) {
    if (columns_ <= 0 || frame.width() != width_ || frame.height() != height_ || shift <= 0)
        return;
    take(frame, columns_, taken_);
    for (const Side s : {left, right}) {
        Edge& e = edges_[size_t(s)];
        for (int i = 0; i < columns_; ++i) {
            Column& column = e.columns[size_t(i)];
            // A column seen moving with the content, and never as a bar,
            // is content: it need not be watched any longer.
            if (column.bar == 0 && column.content >= 2)
                continue;
            const int x = s == left ? i : width_ - 1 - i;
            // Where something stands in front of the content (the capture's
            // own panel), the column is watched on its longer part beside it.
            int from = 0, to = height_;
            if (!covered.isEmpty() && x >= covered.left() && x <= covered.right()) {
                if (covered.top() > height_ - 1 - covered.bottom())
                    to = std::clamp(covered.top(), 0, height_);
                else
                    from = std::clamp(covered.bottom() + 1, 0, height_);
            }
            judge(column, view(newest_, s, i), view(taken_, s, i), shift, from, to);
        }
    }
    newest_.swap(taken_);
}

void ScrollbarFinder::judge(Column& column, View older, View newer, int shift, int from, int to) const {
    // The rows that changed, from the first to the last.
    int first = -1, last = -1;
    for (int y = from; y < to; ++y) {
        if (older[y] != newer[y]) {
            first = y;
            break;
        }
    }
    if (first < 0)
        return;  // it stood still: nothing learnt
    for (int y = to - 1; y >= first; --y) {
        if (older[y] != newer[y]) {
            last = y;
            break;
        }
    }
    if (movedThumb(column, older, newer, first, last, shift)) {
        ++column.bar;
        return;
    }
    // Of the rows that changed, how many show what the content brought
    // there. Rows that stand still (a title bar, a heading) say nothing.
    int told = 0, along = 0;
    for (int y = first; y <= last && y + shift < to; ++y) {
        const quint32 was = older[y], is = newer[y];
        if (was != is) {
            ++told;
            along += is == older[y + shift];
        }
    }
    if (told >= 4 && 4 * along > 3 * told)
        ++column.content;
    else
        ++column.other;
}

bool ScrollbarFinder::movedThumb(Column& column, View older, View newer, int first, int last, int shift) const {
    // A thumb that moved down by d: the rows that changed run from its old
    // top to its new bottom; above its new top and below its old bottom the
    // column shows the track's one colour.
    const quint32 track = newer[first];
    if (older[last] != track || (column.bar > 0 && column.track != track))
        return false;
    int oldBottom = last;
    while (oldBottom > first && older[oldBottom] == track)
        --oldBottom;
    int newTop = first;
    while (newTop < last && newer[newTop] == track)
        ++newTop;
    const int downTop = newTop - first, downBottom = last - oldBottom;
    // Both ends moved down, by about as much (a stippled thumb may show an
    // end a row off; a terminal's thumb may grow a little as it leaves the
    // top), and no faster than the content.
    const int down = std::max(downTop, downBottom);
    if (downTop < 1 || downBottom < 1 || std::abs(downTop - downBottom) > std::max(2, down / 4) || down > shift + 1)
        return false;
    // A long thumb (one not stretched to a toolkit's least length) is to
    // the track what the view is to the page, and the view is no taller than
    // the frame: it moves at least that share of the content's move. Content
    // whose rows repeat, which can look like a thumb moving by less than a
    // row, is told apart by this.
    const qint64 length = oldBottom - first + 1;
    if (length >= kNaturalThumb && qint64(down + 2) * height_ < qint64(shift) * length)
        return false;
    // Where the thumb was and is, it shows the same: its pattern stays in
    // place (a plain or stippled thumb) or moves with it.
    int odd = 0;
    for (int y = newTop; y <= oldBottom; ++y) {
        const bool same = newer[y] == older[y] || newer[y] == older[y - downTop] ||
                          (y >= downBottom && newer[y] == older[y - downBottom]);
        if (!same && ++odd > 2)
            return false;
    }
    column.track = track;
    column.thumbTop = column.thumbTop < 0 ? first : std::min(column.thumbTop, first);
    column.thumbBottom = std::max(column.thumbBottom, last);
    return true;
}

std::optional<ScrollbarFinder::Paint> ScrollbarFinder::paint(Side side, const QImage& firstStrip) const {
    const Edge& e = edges_[size_t(side)];
    if (columns_ <= 0 || firstStrip.width() != width_ || firstStrip.height() < 1)
        return std::nullopt;
    int lo = -1, hi = -1;
    for (int i = 0; i < columns_; ++i) {
        if (e.columns[size_t(i)].isBar()) {
            if (lo < 0)
                lo = i;
            hi = i;
        }
    }
    if (lo < 0)
        return std::nullopt;
    auto pixel = [&](int i, int y) {
        const int x = side == left ? i : width_ - 1 - i;
        return reinterpret_cast<const quint32*>(firstStrip.constScanLine(y))[x];
    };
    // Columns between the bar's columns that hold nothing of their own (a
    // part of the trough the thumb does not reach) belong to it; one that
    // showed content ends the bar before it.
    int end = lo;
    while (end <= hi && (e.columns[size_t(end)].isBar() || e.columns[size_t(end)].quiet()))
        ++end;
    hi = end - 1;

    // Where the track begins in the first frame: above the highest thumb
    // seen, as far as the track's colour goes and the rows that the thumb
    // has left since (where it stood in the first frame). What lies above (a
    // title bar, a tool bar, a heading) is kept.
    const int rows = firstStrip.height();
    int top = 0;
    for (int i = lo; i <= hi; ++i) {
        const Column& c = e.columns[size_t(i)];
        if (!c.isBar())
            continue;
        const View start = view(first_, side, i), newest = view(newest_, side, i);
        int y = std::min(c.thumbTop, rows);
        while (y > 0 && (pixel(i, y - 1) == c.track || (y - 1 < height_ && start[y - 1] != newest[y - 1])))
            --y;
        top = std::max(top, y);
    }
    if (top >= rows)
        return std::nullopt;
    // Where the track ends in the newest frame: below the lowest thumb seen
    // and the lowest row that changed since the first frame (where the
    // thumb is now), as far as the track's colour goes. What lies below (a
    // status line) is kept.
    int bottom = height_;
    for (int i = lo; i <= hi; ++i) {
        const Column& c = e.columns[size_t(i)];
        if (!c.isBar())
            continue;
        const View newest = view(newest_, side, i), start = view(first_, side, i);
        int y = height_;
        while (y > c.thumbBottom + 1 && newest[y - 1] == start[y - 1])
            --y;
        while (y < height_ && newest[y] == c.track)
            ++y;
        bottom = std::min(bottom, y);
    }

    // Columns beside it that never changed and show mostly its track's
    // colour (the trough's rims, the sides of its arrows) are part of it.
    auto trackLike = [&](int i, quint32 track) {
        if (i < 0 || i >= columns_ || !e.columns[size_t(i)].quiet())
            return false;
        int same = 0;
        for (int y = top; y < rows; ++y)
            same += pixel(i, y) == track;
        return 10 * same >= 9 * (rows - top);
    };
    while (trackLike(lo - 1, e.columns[size_t(lo)].track))
        --lo;
    for (int i = hi; !e.columns[size_t(i)].isBar(); --i)
        hi = i - 1;
    const quint32 innerTrack = e.columns[size_t(hi)].track;
    while (trackLike(hi + 1, innerTrack))
        ++hi;

    // Toward the content, plain columns that never changed (the trough's
    // edge line, a margin) go with the bar, all but the last, whose colour
    // paints it.
    auto plain = [&](int i) {
        const quint32 first = pixel(i, top);
        for (int y = top + 1; y < rows; ++y)
            if (pixel(i, y) != first)
                return false;
        return true;
    };
    int beyond = hi + 1;
    while (beyond < columns_ && e.columns[size_t(beyond)].quiet() && plain(beyond))
        ++beyond;
    Paint p;
    p.from = lo;
    p.top = top;
    p.bottom = bottom;
    if (beyond > hi + 1) {
        p.to = beyond - 1;
        p.source = beyond - 1;
    } else {
        p.to = hi + 1;
        p.source = hi + 1;
    }
    if (p.source >= width_ / 2)
        return std::nullopt;
    return p;
}

}  // namespace pictova
