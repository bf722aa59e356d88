#pragma once
// Joins the successive frames of one scrolling area into one tall picture
// (or one wide picture when the content scrolls sideways).
//
// Every frame is reduced to a compact signature: 8 numbers per pixel row.
// The shift between two frames is found by comparing signatures, and only
// the rows a shift revealed are appended. Rows that stay fixed at the bottom
// of the area (a status bar, a footer) appear once, at the end. The strip
// where the scrollbar sits is left out of matching; in the finished picture
// a scroll bar at either side edge is painted over where it was seen to be
// one (ScrollbarFinder), and nothing else is.
//
// Pure pixel code: no thread, timer or window, and the screen is never read.

#include "capture/ScrollbarFinder.h"

#include <QImage>
#include <QList>
#include <QRect>

#include <cstdint>
#include <optional>
#include <vector>

namespace pictova {

class Stitcher {
public:
    // 8 cells per pixel row, stored row after row (index = row * 8 + cell).
    // A plain cell holds the pixel word of its single colour; any other cell
    // a hash of its sampled pixels.
    struct Signature {
        std::vector<std::uint64_t> cells;
        std::vector<std::uint8_t> plain;  // 1 = plain
        int rows() const { return int(cells.size() / kCells); }
    };

    // The result of one add().
    struct Step {
        enum class Kind { added, first, same, lost, full };
        Kind kind = Kind::lost;
        int rows = 0;  // rows appended; only for added

        static Step added(int rows) { return {Kind::added, rows}; }
        static Step first() { return {Kind::first, 0}; }
        static Step same() { return {Kind::same, 0}; }
        static Step lost() { return {Kind::lost, 0}; }
        static Step full() { return {Kind::full, 0}; }
        bool operator==(const Step&) const = default;
    };

    static constexpr int kCells = 8;
    static constexpr int kRecent = 6;

    explicit Stitcher(bool horizontal = false);

    // Set by the owner right after creation.
    int maxHeight = 40000;     // rows of the picture at most, footer included
    int scrollbarWidth = 0;    // columns of the scrollbar strip at the frame's edge
    // Paint over, in image(), the scroll bars seen within that many columns
    // of either side edge.
    bool hideScrollbar = true;
    // A part of the frames (in their own orientation) that something in
    // front of the content covers, such as the capture's own panel: left out
    // of matching. What the frames hold there is taken into the picture as
    // it is.
    QRect covered;

    // Places one frame. `expected`: the shift in rows the caller expects since
    // the previous frame (it posted the scroll itself); `trust`: those
    // expectations have proved exact, so a frame that cannot be matched may be
    // placed at the expected shift. Every frame after the first must have the
    // first frame's size.
    Step add(const QImage& frame, std::optional<int> expected = std::nullopt, bool trust = false);

    // The finished picture in the frames' own orientation; nothing when no
    // frame was added or memory for it cannot be had. Does not change the
    // stitcher.
    std::optional<QImage> image() const;

    bool horizontal() const { return horizontal_; }
    // In turned orientation: in horizontal mode the picture is height() wide.
    int width() const { return width_; }
    int height() const { return height_; }
    int frameHeight() const { return frameHeight_; }
    int footer() const { return footer_; }
    int lastShift() const { return lastShift_; }
    bool lastShiftTrusted() const { return lastShiftTrusted_; }
    // What image() paints at a side edge of the (turned) picture.
    std::optional<ScrollbarFinder::Paint> scrollbarPaint(ScrollbarFinder::Side side) const;

    // Building blocks, public for the tests.
    // The signature of a frame already in turned orientation and 8-bit RGBA
    // (any other format is converted first); nothing for an empty frame.
    std::optional<Signature> signature(const QImage& frame) const;
    // By how many rows the content moved up from `older` to `newer`; nothing
    // when it cannot be told. `sticky` marks cells of `newer` that stay in
    // place while the rest scrolls.
    static std::optional<int> offset(const Signature& older, const Signature& newer,
                                     std::optional<int> expected,
                                     const std::vector<std::uint8_t>* sticky);
    // Rows at the bottom that did not change between two frames, when they
    // make a believable footer; otherwise 0.
    static int footerRows(const Signature& previous, const Signature& current);

private:
    struct Recent {
        Signature sig;
        int top = 0;  // scroll position in rows since the first frame
    };
    struct RowRange {
        int start = 0, end = 0;
        int length() const { return end - start; }
    };

    // maxHeight, lowered where a page that tall would be too large to store
    // and read back.
    qint64 rowLimit() const;
    void refresh(const QImage& frame, Signature sig);
    void trimEnd(int rows);
    // Rows start..end of a frame at full width, as a picture of their own.
    static std::optional<QImage> rows(const QImage& frame, int start, int end);
    // The columns of the 8 cells of a (turned) frame row of width w, the
    // scrollbar strip left out; gives the number of columns they span.
    int cellBounds(int w, int starts[kCells], int ends[kCells]) const;
    // `covered` in turned terms, for a frame `frameWidth` wide before turning.
    QRect coveredTurned(int frameWidth) const;
    // Marks the cells that `covered` reaches as plain, so that they neither
    // count nor vote.
    void leaveOutCovered(Signature& sig, int frameWidth) const;
    // Whether scroll bars are looked for and painted over.
    bool watchesScrollbars() const;

    bool horizontal_ = false;
    int width_ = 0;
    int height_ = 0;
    int frameHeight_ = 0;
    QList<QImage> strips_;
    QList<int> stripFrom_;  // the frame row each strip starts at
    int stitched_ = 0;  // sum of the strips' heights
    std::vector<Recent> recent_;  // newest first
    std::optional<std::vector<std::uint8_t>> sticky_;
    std::optional<RowRange> lastSlice_;
    QImage lastFrame_;
    int footer_ = 0;
    int lastShift_ = 0;
    bool lastShiftTrusted_ = false;
    ScrollbarFinder scrollbars_;
};

}  // namespace pictova
