#include "capture/Stitcher.h"

#include "platform/PictureLimits.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>

namespace pictova {

namespace {

constexpr QImage::Format kFormat = QImage::Format_RGBA8888_Premultiplied;
constexpr std::uint64_t kFnvBasis = 0xcbf29ce484222325ull;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ull;

// Red, green, blue, alpha of one premultiplied pixel read as a little-endian
// 32-bit word (red lowest).
inline std::uint64_t pixelWord(const uchar* p) { return qFromLittleEndian<quint32>(p); }

std::optional<QImage> inFormat(const QImage& image) {
    if (image.isNull())
        return std::nullopt;
    if (image.format() == kFormat)
        return image;
    QImage converted = image.convertToFormat(kFormat);
    if (converted.isNull())
        return std::nullopt;
    return converted;
}

// A quarter turn clockwise: the left edge becomes the top row and the bottom
// edge the left-hand column.
std::optional<QImage> turnClockwise(const QImage& in) {
    const int w = in.width(), h = in.height();
    QImage out(h, w, kFormat);
    if (out.isNull())
        return std::nullopt;
    for (int y = 0; y < w; ++y) {
        auto* dst = reinterpret_cast<quint32*>(out.scanLine(y));
        for (int x = 0; x < h; ++x)
            dst[x] = reinterpret_cast<const quint32*>(in.constScanLine(h - 1 - x))[y];
    }
    return out;
}

// The inverse turn: a quarter turn anticlockwise.
std::optional<QImage> turnBack(const QImage& in) {
    const int w = in.width(), h = in.height();
    QImage out(h, w, kFormat);
    if (out.isNull())
        return std::nullopt;
    for (int y = 0; y < w; ++y) {
        auto* dst = reinterpret_cast<quint32*>(out.scanLine(y));
        const int srcX = w - 1 - y;
        for (int x = 0; x < h; ++x)
            dst[x] = reinterpret_cast<const quint32*>(in.constScanLine(x))[srcX];
    }
    return out;
}

// One cell of one row: its hash and whether it is plain (every sampled word
// equals the first).
struct Cell {
    std::uint64_t hash = kFnvBasis;
    std::uint64_t diff = 0;  // OR of every word XOR the first: 0 when plain
};

inline Cell hashCell(const uchar* row, int start, int end, int stride) {
    Cell cell;
    const std::uint64_t first = pixelWord(row + 4 * start);
    for (int x = 4 * start; x < 4 * end; x += 4 * stride) {
        const std::uint64_t w = pixelWord(row + x);
        cell.hash = (cell.hash ^ w) * kFnvPrime;
        cell.diff |= w ^ first;
    }
    return cell;
}

// The same for four rows at once: four independent hash chains that the
// processor overlaps.
inline void hashCell4(const uchar* const rows[4], int start, int end, int stride, Cell out[4]) {
    const uchar *r0 = rows[0], *r1 = rows[1], *r2 = rows[2], *r3 = rows[3];
    std::uint64_t h0 = kFnvBasis, h1 = kFnvBasis, h2 = kFnvBasis, h3 = kFnvBasis;
    const std::uint64_t f0 = pixelWord(r0 + 4 * start), f1 = pixelWord(r1 + 4 * start),
                        f2 = pixelWord(r2 + 4 * start), f3 = pixelWord(r3 + 4 * start);
    std::uint64_t d0 = 0, d1 = 0, d2 = 0, d3 = 0;
    for (int x = 4 * start; x < 4 * end; x += 4 * stride) {
        const std::uint64_t w0 = pixelWord(r0 + x), w1 = pixelWord(r1 + x), w2 = pixelWord(r2 + x),
                            w3 = pixelWord(r3 + x);
        h0 = (h0 ^ w0) * kFnvPrime;
        h1 = (h1 ^ w1) * kFnvPrime;
        h2 = (h2 ^ w2) * kFnvPrime;
        h3 = (h3 ^ w3) * kFnvPrime;
        d0 |= w0 ^ f0;
        d1 |= w1 ^ f1;
        d2 |= w2 ^ f2;
        d3 |= w3 ^ f3;
    }
    out[0] = {h0, d0};
    out[1] = {h1, d1};
    out[2] = {h2, d2};
    out[3] = {h3, d3};
}

}  // namespace

Stitcher::Stitcher(bool horizontal) : horizontal_(horizontal) {}

int Stitcher::cellBounds(int w, int starts[kCells], int ends[kCells]) const {
    // Leave the scrollbar strip out: at the right in vertical mode, at the
    // left (the turned bottom edge) in horizontal mode.
    const int bar = std::max(0, scrollbarWidth);
    int first = 0, span = 0;
    if (horizontal_) {
        first = std::min(bar, w - 1);
        span = w - first;
    } else {
        span = std::min(w, std::max(1, w - bar));
    }
    for (int c = 0; c < kCells; ++c) {
        starts[c] = first + int(qint64(span) * c / kCells);
        ends[c] = std::max(first + int(qint64(span) * (c + 1) / kCells), starts[c] + 1);
    }
    return span;
}

std::optional<Stitcher::Signature> Stitcher::signature(const QImage& input) const {
    const int w = input.width(), h = input.height();
    if (w < 1 || h < 1)
        return std::nullopt;
    const std::optional<QImage> frame = inFormat(input);
    if (!frame)
        return std::nullopt;

    int starts[kCells], ends[kCells];
    const int span = cellBounds(w, starts, ends);
    const int stride = span < 600 ? 1 : span / 600;

    Signature sig;
    sig.cells.resize(size_t(h) * kCells);
    sig.plain.resize(size_t(h) * kCells);
    const uchar* bits = frame->constBits();
    const qsizetype bpl = frame->bytesPerLine();
    auto store = [&](int y, int c, const Cell& cell) {
        const size_t k = size_t(y) * kCells + c;
        const bool plain = cell.diff == 0;
        sig.plain[k] = plain ? 1 : 0;
        sig.cells[k] = plain ? pixelWord(bits + y * bpl + 4 * starts[c]) : cell.hash;
    };
    int y = 0;
    for (; y + 4 <= h; y += 4) {
        const uchar* rows[4] = {bits + y * bpl, bits + (y + 1) * bpl, bits + (y + 2) * bpl,
                                bits + (y + 3) * bpl};
        Cell cells[4];
        for (int c = 0; c < kCells; ++c) {
            hashCell4(rows, starts[c], ends[c], stride, cells);
            for (int i = 0; i < 4; ++i)
                store(y + i, c, cells[i]);
        }
    }
    for (; y < h; ++y) {
        for (int c = 0; c < kCells; ++c)
            store(y, c, hashCell(bits + y * bpl, starts[c], ends[c], stride));
    }
    return sig;
}

std::optional<int> Stitcher::offset(const Signature& older, const Signature& newer,
                                    std::optional<int> expected,
                                    const std::vector<std::uint8_t>* sticky) {
    const int n = std::min(older.rows(), newer.rows());
    if (n == 0)
        return 0;
    const int cellCount = n * kCells;
    const std::uint64_t* a = older.cells.data();
    const std::uint64_t* b = newer.cells.data();

    // Only cells textured in the new frame take part.
    int textured = 0, movable = 0, unchanged = 0, unchangedMovable = 0;
    std::vector<int> changed;
    changed.reserve(size_t(cellCount));
    for (int k = 0; k < cellCount; ++k) {
        if (newer.plain[size_t(k)])
            continue;
        const bool isSticky = sticky && size_t(k) < sticky->size() && (*sticky)[size_t(k)];
        ++textured;
        if (!isSticky)
            ++movable;
        if (a[k] == b[k]) {
            ++unchanged;
            if (!isSticky)
                ++unchangedMovable;
        } else {
            changed.push_back(k);
        }
    }
    if (textured <= 7 || unchanged >= 0.97 * textured || changed.size() <= 7)
        return 0;

    // Candidate shifts 1..maxShift. A changed cell k of the new frame votes
    // for t when the old frame showed the same cell value 8t cells further
    // on, inside the overlap. Rather than trying every t against every cell,
    // look the value up among the old cells of the same column.
    const int limit = n <= 128 ? n - 16 : n - n / 8;
    const int maxShift = std::max(limit, 2) - 1;
    std::vector<int> votes(size_t(maxShift) + 1, 0);
    {
        int bitsCount = 4;
        while ((1 << bitsCount) < 2 * cellCount)
            ++bitsCount;
        const std::uint64_t mask = (std::uint64_t(1) << bitsCount) - 1;
        auto slotOf = [&](std::uint64_t value, int column) {
            const std::uint64_t mixed = (value ^ (std::uint64_t(column) * 0x9e3779b97f4a7c15ull)) *
                                        0xbf58476d1ce4e5b9ull;
            return size_t((mixed >> 32) & mask);
        };
        std::vector<int> head(size_t(mask) + 1, -1);
        std::vector<int> next(size_t(cellCount), -1);
        for (int p = kCells; p < cellCount; ++p) {
            const size_t slot = slotOf(a[p], p % kCells);
            next[size_t(p)] = head[slot];
            head[slot] = p;
        }
        for (const int k : changed) {
            const int column = k % kCells;
            for (int p = head[slotOf(b[k], column)]; p >= 0; p = next[size_t(p)]) {
                if (p <= k || p % kCells != column || a[p] != b[k])
                    continue;
                const int t = (p - k) / kCells;
                if (t <= maxShift)
                    ++votes[size_t(t)];
            }
        }
    }
    // How many changed cells lie inside the overlap for shift t.
    auto tried = [&](int t) {
        const auto end = std::lower_bound(changed.begin(), changed.end(), kCells * (n - t));
        return std::max<qsizetype>(1, end - changed.begin());
    };

    int best = 0, bestVotes = 0;
    for (int t = 1; t <= maxShift; ++t) {
        if (votes[size_t(t)] > bestVotes) {
            best = t;
            bestVotes = votes[size_t(t)];
        }
    }

    auto fallback = [&]() -> std::optional<int> {
        if (expected && *expected == 0)
            return 0;
        if (sticky) {
            if (unchangedMovable > 23 && unchangedMovable >= 0.3 * movable)
                return 0;
            return std::nullopt;
        }
        if (unchanged >= 0.6 * textured)
            return 0;
        return std::nullopt;
    };

    if (bestVotes < 12)
        return fallback();
    if (bestVotes >= 0.25 * double(tried(best)))
        return best;
    int rival = 0;
    for (int t = 1; t <= maxShift; ++t) {
        if (std::abs(t - best) > 2)
            rival = std::max(rival, votes[size_t(t)]);
    }
    if (bestVotes >= 40 && bestVotes >= 4 * rival)
        return best;
    if (!expected || std::abs(best - *expected) > 2)
        return fallback();
    if (bestVotes >= 1.5 * rival)
        return best;
    return fallback();
}

int Stitcher::footerRows(const Signature& previous, const Signature& current) {
    const int n = std::min(previous.rows(), current.rows());
    if (n < 3)
        return 0;
    const int most = n / 3;
    int found = 0, textured = 0;
    bool exact = true, endedByMove = false;
    for (int row = n - 1; row >= 0 && found < most; --row) {
        int differing = 0;
        bool anyTextured = false;
        for (int c = 0; c < kCells; ++c) {
            const size_t k = size_t(row) * kCells + c;
            if (previous.cells[k] != current.cells[k])
                ++differing;
            if (!current.plain[k])
                anyTextured = true;
        }
        if (differing >= 2) {
            endedByMove = true;
            break;
        }
        ++found;
        if (differing)
            exact = false;
        if (anyTextured)
            ++textured;
    }
    if (found >= 8 && textured >= 3)
        return found;
    // A thin edge under the scrolling content (a window's frame line, a
    // list's border) is fixed too, or it would be pasted in again after every
    // step: a few rows identical to the last cell, right under rows that moved.
    if (found > 0 && found < 8 && exact && endedByMove)
        return found;
    return 0;
}

std::optional<QImage> Stitcher::rows(const QImage& frame, int start, int end) {
    QImage piece = frame.copy(0, start, frame.width(), end - start);
    if (piece.isNull())
        return std::nullopt;
    return piece;
}

Stitcher::Step Stitcher::add(const QImage& input, std::optional<int> expected, bool trust) {
    std::optional<QImage> prepared = inFormat(input);
    if (prepared && horizontal_)
        prepared = turnClockwise(*prepared);
    if (!prepared)
        return Step::lost();
    const QImage frame = *prepared;
    std::optional<Signature> sig = signature(frame);
    if (!sig)
        return Step::lost();
    leaveOutCovered(*sig, frame.width());

    if (recent_.empty() || strips_.empty()) {
        width_ = frame.width();
        frameHeight_ = height_ = frame.height();
        strips_ = {frame};
        stitched_ = frame.height();
        recent_ = {Recent{std::move(*sig), 0}};
        lastSlice_ = RowRange{0, frameHeight_};
        lastFrame_ = frame;
        return Step::first();
    }
    if (frame.width() != width_ || frame.height() != frameHeight_)
        return Step::lost();

    // Match against the recent frames, newest first.
    const int top0 = recent_.front().top;
    std::optional<int> shift;
    bool trusted = false;
    for (const Recent& entry : recent_) {
        std::optional<int> expectedHere;
        if (expected) {
            const qint64 e = qint64(*expected) + (top0 - entry.top);
            expectedHere = int(std::clamp<qint64>(e, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
        }
        const std::vector<std::uint8_t>* stickyHere =
            entry.top == top0 && sticky_ ? &*sticky_ : nullptr;
        if (const std::optional<int> d = offset(entry.sig, *sig, expectedHere, stickyHere)) {
            shift = entry.top + *d - top0;
            break;
        }
    }
    if (shift) {
        if (*shift == 0) {
            refresh(frame, std::move(*sig));
            return Step::same();
        }
        if (*shift < 0)  // scrolled back to rows the picture already has
            return Step::same();
    } else if (expected && trust && *expected > 0 && *expected < frameHeight_ - footer_) {
        shift = *expected;
        trusted = true;
    } else {
        return Step::lost();
    }

    const Signature& newest = recent_.front().sig;
    const int fixedRows = footerRows(newest, *sig);
    if (fixedRows > footer_ && stitched_ - (fixedRows - footer_) >= frameHeight_ / 2) {
        // The rows the earlier frames contributed there are the footer: take
        // them off the end; the footer is added once, in image().
        trimEnd(fixedRows - footer_);
        footer_ = fixedRows;
    }

    const int start = frameHeight_ - footer_ - *shift;
    const int end = frameHeight_ - fixedRows;
    if (start < 0 || end <= start)
        return Step::lost();
    if (qint64(stitched_) + (end - start) + fixedRows > rowLimit())
        return Step::full();
    std::optional<QImage> piece = rows(frame, start, end);
    if (!piece)
        return Step::lost();
    strips_.append(*piece);
    stitched_ += end - start;

    std::vector<std::uint8_t> stillCells(std::min(newest.cells.size(), sig->cells.size()));
    for (size_t k = 0; k < stillCells.size(); ++k)
        stillCells[k] = newest.cells[k] == sig->cells[k] && !sig->plain[k];
    sticky_ = std::move(stillCells);

    watchOtherEdge(lastFrame_, frame, *shift, frameHeight_ - std::max(footer_, fixedRows) - *shift);

    lastSlice_ = RowRange{start, end};
    lastShift_ = *shift;
    lastShiftTrusted_ = trusted;
    footer_ = fixedRows;
    recent_.insert(recent_.begin(), Recent{std::move(*sig), top0 + *shift});
    if (recent_.size() > size_t(kRecent))
        recent_.pop_back();
    lastFrame_ = frame;
    height_ = stitched_ + footer_;
    return Step::added(end - start);
}

void Stitcher::leaveOutCovered(Signature& sig, int frameWidth) const {
    if (covered.isEmpty() || frameWidth < 1)
        return;
    // In turned terms: in horizontal mode the frame's rows become columns,
    // its bottom row the left-hand column.
    const QRect turned = horizontal_ ? QRect(frameWidth - 1 - covered.bottom(), covered.left(),
                                             covered.height(), covered.width())
                                     : covered;
    int starts[kCells], ends[kCells];
    cellBounds(frameWidth, starts, ends);
    const int last = std::min(sig.rows() - 1, turned.bottom());
    for (int r = std::max(0, turned.top()); r <= last; ++r) {
        for (int c = 0; c < kCells; ++c) {
            if (ends[c] <= turned.left() || starts[c] > turned.right())
                continue;
            const size_t k = size_t(r) * kCells + size_t(c);
            sig.cells[k] = 0;
            sig.plain[k] = 1;
        }
    }
}

void Stitcher::watchOtherEdge(const QImage& older, const QImage& newer, int shift, int count) {
    const int bar = scrollbarWidth;
    if (bar <= 0 || bar >= width_ / 4 || shift <= 0 || count <= 0 || older.size() != newer.size() ||
        older.width() != width_)
        return;
    count = std::min(count, older.height() - shift);
    edgeTold_.resize(size_t(bar), 0);
    edgeMoved_.resize(size_t(bar), 0);
    for (int i = 0; i < bar; ++i) {
        const int x = horizontal_ ? width_ - 1 - i : i;
        qint64 told = 0, moved = 0;
        for (int r = 0; r < count; ++r) {
            const quint32 still = reinterpret_cast<const quint32*>(older.constScanLine(r))[x];
            const quint32 along = reinterpret_cast<const quint32*>(older.constScanLine(r + shift))[x];
            if (still == along)
                continue;
            ++told;
            if (reinterpret_cast<const quint32*>(newer.constScanLine(r))[x] == along)
                ++moved;
        }
        edgeTold_[size_t(i)] += told;
        edgeMoved_[size_t(i)] += moved;
    }
}

int Stitcher::otherBarWidth() const {
    // Columns that stay in place, from the edge inwards; plain columns (a
    // trough's border) between them count with them. The first column that
    // moves with the content ends the bar. The plain columns between the bar
    // and the content (its edge line, the page's margin) are painted too,
    // with the one nearest the content, so that no line is left beside the
    // text.
    constexpr qint64 kEnough = 4;
    const int bar = std::min<int>(scrollbarWidth, int(edgeTold_.size()));
    int lastStill = -1, firstMoving = bar;
    for (int i = 0; i < bar; ++i) {
        const qint64 told = edgeTold_[size_t(i)], moved = edgeMoved_[size_t(i)];
        if (told < kEnough)
            continue;
        if (2 * moved >= told) {
            firstMoving = i;
            break;
        }
        lastStill = i;
    }
    if (lastStill < 0)
        return 0;
    return std::max(lastStill + 1, firstMoving - 1);
}

void Stitcher::refresh(const QImage& frame, Signature sig) {
    recent_.front().sig = std::move(sig);
    lastFrame_ = frame;
    // Content that finished drawing late replaces its earlier state.
    if (lastSlice_ && !strips_.isEmpty() && strips_.last().height() == lastSlice_->length()) {
        if (std::optional<QImage> piece = rows(frame, lastSlice_->start, lastSlice_->end))
            strips_.last() = *piece;
    }
}

void Stitcher::trimEnd(int count) {
    if (lastSlice_) {
        if (count < lastSlice_->length())
            lastSlice_->end -= count;
        else
            lastSlice_.reset();
    }
    while (count > 0 && !strips_.isEmpty()) {
        const int h = strips_.last().height();
        if (h > count) {
            strips_.last() = strips_.last().copy(0, 0, strips_.last().width(), h - count);
            stitched_ -= count;
            return;
        }
        strips_.removeLast();
        stitched_ -= h;
        count -= h;
    }
}

qint64 Stitcher::rowLimit() const {
    qint64 limit = std::min<qint64>(maxHeight, PictureLimits::kMaxSide);
    if (width_ > 0) limit = std::min<qint64>(limit, PictureLimits::kMaxPixels / width_);
    return limit;
}

std::optional<QImage> Stitcher::image() const {
    if (strips_.isEmpty())
        return std::nullopt;
    QList<QImage> pieces = strips_;
    if (footer_ > 0 && !lastFrame_.isNull()) {
        if (std::optional<QImage> bottom = rows(lastFrame_, frameHeight_ - footer_, frameHeight_))
            pieces.append(*bottom);
    }
    qint64 total = 0;
    for (const QImage& p : pieces)
        total += p.height();
    if (total > std::numeric_limits<int>::max())
        return std::nullopt;
    QImage out(width_, int(total), kFormat);
    if (out.isNull())
        return std::nullopt;
    int y = 0;
    const size_t rowBytes = size_t(width_) * 4;
    for (const QImage& p : pieces) {
        const size_t bytes = std::min(rowBytes, size_t(p.width()) * 4);
        for (int r = 0; r < p.height(); ++r, ++y)
            std::memcpy(out.scanLine(y), p.constScanLine(r), bytes);
    }

    const int bar = scrollbarWidth;
    if (hideScrollbar && bar > 0 && bar < width_ / 4) {
        // The other edge's bar, as wide as it was seen to be.
        const int other = otherBarWidth();
        for (int r = 0; r < out.height(); ++r) {
            auto* px = reinterpret_cast<quint32*>(out.scanLine(r));
            if (horizontal_) {
                std::fill(px, px + bar, px[bar]);
                if (other > 0)
                    std::fill(px + width_ - other, px + width_, px[width_ - other - 1]);
            } else {
                std::fill(px + width_ - bar, px + width_, px[width_ - bar - 1]);
                if (other > 0)
                    std::fill(px, px + other, px[other]);
            }
        }
    }
    if (horizontal_)
        return turnBack(out);
    return out;
}

}  // namespace pictova
