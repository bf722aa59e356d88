/*
 * Joins overlapping frames of scrolling content into one long picture. Each frame given to add is
 * reduced to a table of cell values per row; offset compares it with the tables of recent frames
 * and votes on how far the content moved, and add appends just the newly shown rows as a strip. A
 * fixed footer is kept out of the strips and put back once by image, which also paints over scroll
 * bars. For horizontal scrolling frames are turned on entry and the result is turned back, so
 * everything between deals in rows.
 */
#include "capture/Stitcher.h"

#include "capture/RowHash.h"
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

// An image already in the working format is returned sharing its pixels; null means an empty input
// or a failed conversion.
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
    // For an image 3 wide and 2 high the result is 2 wide and 3 high, and its top left pixel is
    // the input's bottom left one.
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
        // Row 0 of the result is the input's last column, which undoes turnClockwise pixel for
        // pixel.
        const int srcX = w - 1 - y;
        for (int x = 0; x < h; ++x)
            dst[x] = reinterpret_cast<const quint32*>(in.constScanLine(x))[srcX];
    }
    return out;
}

// The hash of one cell of one row.
inline std::uint64_t hashCell(const uchar* row, int start, int end, int stride) {
    std::uint64_t hash = kFnvBasis;
    for (int x = 4 * start; x < 4 * end; x += 4 * stride)
        hash = (hash ^ pixelWord(row + x)) * kFnvPrime;
    return hash;
}

// The hashes of one cell in four rows at once: four independent chains
// that the processor overlaps, with nothing else in the loop.
inline void hashCell4(const uchar* row0, qsizetype bpl, int start, int end, int stride,
                      std::uint64_t out[4]) {
    std::uint64_t h0 = kFnvBasis, h1 = kFnvBasis, h2 = kFnvBasis, h3 = kFnvBasis;
    const uchar* const stop = row0 + 4 * qsizetype(end);
    const qsizetype step = 4 * qsizetype(stride);
    for (const uchar* p = row0 + 4 * qsizetype(start); p < stop; p += step) {
        h0 = (h0 ^ pixelWord(p)) * kFnvPrime;
        h1 = (h1 ^ pixelWord(p + bpl)) * kFnvPrime;
        h2 = (h2 ^ pixelWord(p + 2 * bpl)) * kFnvPrime;
        h3 = (h3 ^ pixelWord(p + 3 * bpl)) * kFnvPrime;
    }
    out[0] = h0;
    out[1] = h1;
    out[2] = h2;
    out[3] = h3;
}

// Whether every sampled pixel of a cell has the colour of the first; a
// textured cell is told at its first pixel of another colour.
inline bool plainCell(const uchar* row, int start, int end, int stride) {
    const auto* px = reinterpret_cast<const quint32*>(row);
    const quint32 first = px[start];
    for (int x = start + stride; x < end; x += stride) {
        if (px[x] != first)
            return false;
    }
    return true;
}

}  // namespace

Stitcher::Stitcher(bool horizontal) : horizontal_(horizontal) {}

// Splits the used width into kCells columns and returns that width. A cell ends where the next
// begins, so no pixel column is skipped; in a frame narrower than kCells, cells are widened to one
// pixel and may overlap.
int Stitcher::cellBounds(int w, int starts[kCells], int ends[kCells]) const {
    // Leave the scrollbar strip out: at the right in vertical mode, at the
    // left (the turned bottom edge) in horizontal mode.
    const int bar = std::max(0, scrollbarWidth);
    int first = 0, span = 0;
    if (horizontal_) {
        // Leaves at least one column even when the strip is as wide as the frame.
        first = std::min(bar, w - 1);
        span = w - first;
    } else {
        span = std::min(w, std::max(1, w - bar));
    }
    for (int c = 0; c < kCells; ++c) {
        // Multiplied in 64 bits so that a wide frame cannot overflow.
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
    // Keeps the samples per row near 600 on wide frames: a span of 984 is read in full, one of
    // 1920 at every third pixel, which is 640 samples.
    const int stride = span < 600 ? 1 : span / 600;

    Signature sig;
    sig.cells.resize(size_t(h) * kCells);
    sig.plain.resize(size_t(h) * kCells);
    const uchar* bits = frame->constBits();
    const qsizetype bpl = frame->bytesPerLine();
    // A cell of one colour stores that colour instead of its hash and is flagged plain, since it
    // says nothing about where the content moved.
    auto store = [&](int y, int c, std::uint64_t hash) {
        const size_t k = size_t(y) * kCells + c;
        const uchar* row = bits + y * bpl;
        const bool plain = plainCell(row, starts[c], ends[c], stride);
        sig.plain[k] = plain ? 1 : 0;
        sig.cells[k] = plain ? pixelWord(row + 4 * starts[c]) : hash;
    };
    int y = 0;
    // The eight-row hash takes no stride, so it serves only when every pixel is read. The three
    // loops share y: of 30 rows, the first takes 0 to 23, the second 24 to 27 and the last 28 and
    // 29. All must hash equal pixels alike, because scrolling carries content from one group to
    // another.
    if (stride == 1 && rowhash::available()) {
        std::uint64_t hashes[kCells * 8];
        for (; y + 8 <= h; y += 8) {
            rowhash::hash8(bits + y * bpl, bpl, starts, ends, kCells, hashes);
            for (int c = 0; c < kCells; ++c)
                for (int i = 0; i < 8; ++i)
                    store(y + i, c, hashes[c * 8 + i]);
        }
    }
    for (; y + 4 <= h; y += 4) {
        const uchar* row = bits + y * bpl;
        std::uint64_t hashes[4];
        for (int c = 0; c < kCells; ++c) {
            hashCell4(row, bpl, starts[c], ends[c], stride, hashes);
            for (int i = 0; i < 4; ++i)
                store(y + i, c, hashes[i]);
        }
    }
    for (; y < h; ++y) {
        for (int c = 0; c < kCells; ++c)
            store(y, c, hashCell(bits + y * bpl, starts[c], ends[c], stride));
    }
    return sig;
}

// Gives the number of rows the content moved up between the two frames, 0 for no movement, or null
// when the evidence is too thin. It is never negative; scrolling back shows only in add, through a
// match with an older frame.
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
        // A sticky cell kept its value through the last added step, as a fixed header does, so its
        // staying the same again is no proof that the content stood still.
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
    // Too little texture or too little change to speak of movement. With 400 textured cells, 390
    // unchanged ones pass the limit of 388 and the ten that changed, perhaps a blinking cursor,
    // are ignored.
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
        // The table has a power of two slots, at least twice the number of cells, to keep the
        // chains short: 6400 cells get 16384 slots.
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
        // Starts at the second row, since a match must lie at least one row below the cell that
        // votes.
        for (int p = kCells; p < cellCount; ++p) {
            const size_t slot = slotOf(a[p], p % kCells);
            next[size_t(p)] = head[slot];
            head[slot] = p;
        }
        for (const int k : changed) {
            const int column = k % kCells;
            for (int p = head[slotOf(b[k], column)]; p >= 0; p = next[size_t(p)]) {
                // Different values can share a slot, so value and column are checked again. A cell
                // in new row 100 that equals one in old row 130 votes for shift 30; repeated
                // content votes for several shifts, while the true one gathers votes from all over
                // the frame.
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
        // The changed cells are in ascending order, so this finds the first one past the overlap.
        // At least 1 is returned, so a shift with none cannot pass on a share of zero.
        const auto end = std::lower_bound(changed.begin(), changed.end(), kCells * (n - t));
        return std::max<qsizetype>(1, end - changed.begin());
    };

    int best = 0, bestVotes = 0;
    for (int t = 1; t <= maxShift; ++t) {
        // Strictly greater, so among equal counts the smallest shift wins.
        if (votes[size_t(t)] > bestVotes) {
            best = t;
            bestVotes = votes[size_t(t)];
        }
    }

    // Decides when the votes do not. An expected shift of 0 is accepted; otherwise enough of the
    // frame must have stood still, judged without the sticky cells where these are known. Null
    // leaves it to add to try an older frame.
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
    // The tests loosen step by step. With 1000 changed cells in the overlap, 300 votes are enough
    // alone; 100 votes pass if the rival has at most 25; against a rival of 60 they pass only when
    // the expected shift is within 2 rows, as 100 is at least 1.5 times 60.
    if (bestVotes >= 0.25 * double(tried(best)))
        return best;
    int rival = 0;
    for (int t = 1; t <= maxShift; ++t) {
        // Shifts within 2 rows of the best count as the same peak, not as rivals.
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

// Counts the rows at the bottom that stayed in place between two frames, up to a third of the
// height. One differing cell per row is tolerated; two or more end the count.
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
    // Eight rows or more need three with texture, because blank rows look fixed wherever they are.
    // Five identical rows count only if a moved row ended the search above them.
    if (found >= 8 && textured >= 3)
        return found;
    // A thin edge under the scrolling content (a window's frame line, a
    // list's border) is fixed too, or it would be pasted in again after every
    // step: a few rows identical to the last cell, right under rows that moved.
    if (found > 0 && found < 8 && exact && endedByMove)
        return found;
    return 0;
}

// The copy has its own pixels, so a kept strip does not hold the whole frame in memory.
std::optional<QImage> Stitcher::rows(const QImage& frame, int start, int end) {
    QImage piece = frame.copy(0, start, frame.width(), end - start);
    if (piece.isNull())
        return std::nullopt;
    return piece;
}

// Takes one frame and tells what became of it. The expected shift is in rows from the newest frame
// and helps offset choose; with trust it also stands in when no recent frame matches.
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

    // The first frame goes in whole, its footer included, as a footer shows only by comparison
    // with a second frame; trimEnd takes it off then.
    if (recent_.empty() || strips_.empty()) {
        width_ = frame.width();
        frameHeight_ = height_ = frame.height();
        strips_ = {frame};
        stripFrom_ = {0};
        stitched_ = frame.height();
        recent_ = {Recent{std::move(*sig), 0}};
        lastSlice_ = RowRange{0, frameHeight_};
        lastFrame_ = frame;
        if (watchesScrollbars())
            scrollbars_.start(frame, scrollbarWidth);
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
        // The sticky cells describe the newest position only, so frames at other positions are
        // compared without them.
        const std::vector<std::uint8_t>* stickyHere =
            entry.top == top0 && sticky_ ? &*sticky_ : nullptr;
        if (const std::optional<int> d = offset(entry.sig, *sig, expectedHere, stickyHere)) {
            shift = entry.top + *d - top0;
            break;
        }
    }
    if (shift) {
        // The view has not moved, but its content may have been redrawn.
        if (*shift == 0) {
            refresh(frame, std::move(*sig));
            return Step::same();
        }
        if (*shift < 0)  // scrolled back to rows the picture already has
            return Step::same();
    } else if (expected && trust && *expected > 0 && *expected < frameHeight_ - footer_) {
        // The bound keeps the frame overlapping the rows already stitched, so start below stays
        // above 0.
        shift = *expected;
        trusted = true;
    } else {
        return Step::lost();
    }

    // A reference into recent_, so it must not be used after the insertion further down, which
    // moves the elements.
    const Signature& newest = recent_.front().sig;
    const int fixedRows = footerRows(newest, *sig);
    // The footer grows only if the picture keeps at least half a frame after the cut.
    if (fixedRows > footer_ && stitched_ - (fixedRows - footer_) >= frameHeight_ / 2) {
        // The rows the earlier frames contributed there are the footer: take
        // them off the end; the footer is added once, in image().
        trimEnd(fixedRows - footer_);
        footer_ = fixedRows;
    }

    // In a frame of 800 rows with a footer of 50 and a shift of 100, rows 650 to 749 are new. If
    // the footer has vanished, end becomes 800 and the rows it used to hide are taken too.
    const int start = frameHeight_ - footer_ - *shift;
    const int end = frameHeight_ - fixedRows;
    if (start < 0 || end <= start)
        return Step::lost();
    // The footer counts as well, because image adds it below the strips.
    if (qint64(stitched_) + (end - start) + fixedRows > rowLimit())
        return Step::full();
    std::optional<QImage> piece = rows(frame, start, end);
    if (!piece)
        return Step::lost();
    strips_.append(*piece);
    stripFrom_.append(start);
    stitched_ += end - start;

    // Textured cells that kept their value although the content moved; they become the sticky
    // cells for the next frame.
    std::vector<std::uint8_t> stillCells(std::min(newest.cells.size(), sig->cells.size()));
    for (size_t k = 0; k < stillCells.size(); ++k)
        stillCells[k] = newest.cells[k] == sig->cells[k] && !sig->plain[k];
    sticky_ = std::move(stillCells);

    if (watchesScrollbars())
        scrollbars_.moved(frame, *shift, coveredTurned(frame.width()));

    // Remembers which frame rows the last strip came from, so that refresh can cut them again.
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

// A covered rectangle at (10, 700), 200 wide and 50 high, in a frame 800 high becomes (50, 10), 50
// wide and 200 high; the turned frame's width is the original height.
QRect Stitcher::coveredTurned(int frameWidth) const {
    if (covered.isEmpty() || frameWidth < 1)
        return {};
    // In horizontal mode the frame's rows become columns, its bottom row the
    // left-hand column.
    return horizontal_ ? QRect(frameWidth - 1 - covered.bottom(), covered.left(), covered.height(), covered.width())
                       : covered;
}

// Blanks each cell the covered rectangle touches, even in part. Marked plain, such cells cast no
// vote in offset, and in footerRows they are equal between frames without counting as texture.
void Stitcher::leaveOutCovered(Signature& sig, int frameWidth) const {
    const QRect turned = coveredTurned(frameWidth);
    if (turned.isEmpty())
        return;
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

// Depends on width_, so add sets that before asking. A strip of a quarter of the width or more is
// not treated as a scroll bar.
bool Stitcher::watchesScrollbars() const {
    return hideScrollbar && scrollbarWidth > 0 && scrollbarWidth < width_ / 4;
}

std::optional<ScrollbarFinder::Paint> Stitcher::scrollbarPaint(ScrollbarFinder::Side side) const {
    if (!watchesScrollbars() || strips_.isEmpty())
        return std::nullopt;
    return scrollbars_.paint(side, strips_.first());
}

// Takes over a newer state of a frame at an unmoved position.
void Stitcher::refresh(const QImage& frame, Signature sig) {
    recent_.front().sig = std::move(sig);
    lastFrame_ = frame;
    if (watchesScrollbars())
        scrollbars_.refresh(frame);
    // Content that finished drawing late replaces its earlier state.
    if (lastSlice_ && !strips_.isEmpty() && strips_.last().height() == lastSlice_->length()) {
        if (std::optional<QImage> piece = rows(frame, lastSlice_->start, lastSlice_->end))
            strips_.last() = *piece;
    }
}

// Takes rows off the end of the picture, across strips if need be. With strips of 800 and 100
// rows, trimming 130 drops the second and shortens the first to 770; the slice is cleared, as its
// strip is gone. The starts in stripFrom_ stay right because strips lose rows only at their end.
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
        stripFrom_.removeLast();
        stitched_ -= h;
        count -= h;
    }
}

// The tightest of the height setting, the largest side and the pixel count divided by the width.
qint64 Stitcher::rowLimit() const {
    qint64 limit = std::min<qint64>(maxHeight, PictureLimits::kMaxSide);
    if (width_ > 0) limit = std::min<qint64>(limit, PictureLimits::kMaxPixels / width_);
    return limit;
}

// Builds a new picture at each call and changes nothing, so it can be asked for between frames.
// Null when there are no strips or the picture cannot be made.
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

    // The scroll bars seen at the side edges, painted over in the rows the
    // strips took from the frames' track, and in the rows of the footer that
    // the track ran through; a real footer, below the bar, is kept as it was.
    for (const auto side : {ScrollbarFinder::left, ScrollbarFinder::right}) {
        const std::optional<ScrollbarFinder::Paint> paint = scrollbarPaint(side);
        if (!paint)
            continue;
        // Counts columns inward from the bar's own edge. For a right-hand bar from 2 to 10 in a
        // width of 1000, the columns are 997 down to 990, hence the smaller end as the start and a
        // count of 8.
        auto column = [&](int i) { return side == ScrollbarFinder::left ? i : width_ - 1 - i; };
        const int from = std::min(column(paint->from), column(paint->to - 1));
        const int count = paint->to - paint->from;
        const int source = column(paint->source);
        // Uses the colour of the source column in the same row, so a background that changes down
        // the page is followed.
        auto fill = [&](int y) {
            auto* px = reinterpret_cast<quint32*>(out.scanLine(y));
            std::fill(px + from, px + from + count, px[source]);
        };
        int y = 0;
        for (qsizetype s = 0; s < strips_.size(); ++s) {
            const int h = strips_[s].height();
            // Row r of a strip was row stripFrom_ + r of its frame, so rows above the paint's top
            // are left alone: with a top of 60, the first strip is filled from row 60 and one cut
            // from row 650 in full.
            for (int r = std::max(0, paint->top - stripFrom_[s]); r < h; ++r)
                fill(y + r);
            y += h;
        }
        // Here r is a row of the last frame and y the first footer row of the picture, so the
        // difference places it.
        for (int r = std::max(frameHeight_ - footer_, paint->top); r < paint->bottom && y + r - (frameHeight_ - footer_) < out.height(); ++r)
            fill(y + r - (frameHeight_ - footer_));
    }
    if (horizontal_)
        return turnBack(out);
    return out;
}

}  // namespace pictova
