#pragma once
// Finds the scroll bars at the two side edges of the frames of a scrolling
// capture, so that the finished picture can have them painted over.
//
// A column at an edge is taken for part of a scroll bar only when it is seen
// to be one: between two frames whose content moved up, the column keeps one
// plain colour (the track) apart from one stretch (the thumb), and that
// stretch moved down, against the content, by no more than the content
// moved. A column that moves with the content, stands still, or changes in
// any other way is content and is kept as captured: when in doubt the pixels
// stay, since a bar left in the picture is a blemish and content painted
// away is lost.
//
// Works on frames in the stitcher's turned orientation (content scrolls up)
// and 8-bit RGBA. Only the watched columns at the two edges are read, once
// per frame.

#include <QImage>
#include <QRect>

#include <array>
#include <optional>
#include <vector>

namespace pictova {

class ScrollbarFinder {
public:
    enum Side { left = 0, right = 1 };

    // What to paint at one side: the columns [from, to) counted from that
    // edge, each row with the pixel of column `source` (also counted from
    // the edge), in every row of the stitched strips that shows frame rows
    // from `top` down, and in the rows `top` to `bottom` of the newest frame
    // (where the picture's last rows come from).
    struct Paint {
        int from = 0, to = 0;
        int source = 0;
        int top = 0, bottom = 0;
    };

    // Watches `columns` columns at each edge from this frame on.
    void start(const QImage& frame, int columns);
    // The frame shows the content where the last one did (it may have been
    // redrawn since).
    void refresh(const QImage& frame);
    // The content moved up by `shift` rows from the last frame to this one;
    // `covered` (in frame rows and columns) shows something in front of the
    // content.
    void moved(const QImage& frame, int shift, const QRect& covered);

    // What to paint at a side, judged from every frame so far; nothing when
    // no scroll bar was seen there. `firstStrip` is the top of the picture,
    // rows 0 on of the first frame as the picture holds them.
    std::optional<Paint> paint(Side side, const QImage& firstStrip) const;

    int columns() const { return columns_; }

private:
    // What the frames so far showed of one column.
    struct Column {
        int bar = 0;      // changes that were a thumb moving against the content
        int content = 0;  // changes that were the content moving
        int other = 0;    // any other change
        int thumbTop = -1;     // the highest thumb top seen
        int thumbBottom = -1;  // the lowest thumb bottom seen
        quint32 track = 0;  // the track's colour
        bool isBar() const { return bar > 0 && bar >= 2 * (content + other); }
        bool quiet() const { return bar == 0 && content == 0 && other == 0; }
    };
    // One column of a frame's edge, as read from the rows of a buffer.
    struct View {
        const quint32* at;
        int stride;
        quint32 operator[](int y) const { return at[qsizetype(y) * stride]; }
    };
    struct Edge {
        std::vector<Column> columns;
    };

    // The watched columns of a frame, row after row: the left ones, then the
    // right ones, each as the frame has them.
    static void take(const QImage& frame, int columns, std::vector<quint32>& into);
    View view(const std::vector<quint32>& pixels, Side side, int i) const;
    // Whether a column's change between two frames is a thumb that moved
    // down against the content; notes where it was when it is.
    bool movedThumb(Column& column, View older, View newer, int first, int last, int shift) const;
    // Learns from the change of one column between two frames, in rows
    // [from, to).
    void judge(Column& column, View older, View newer, int shift, int from, int to) const;

    // A thumb at least this long is as long as the view's share of the page
    // makes it, not stretched to a toolkit's least length.
    static constexpr int kNaturalThumb = 100;

    int columns_ = 0;
    int height_ = 0;
    int width_ = 0;
    std::array<Edge, 2> edges_;
    std::vector<quint32> first_;   // the first frame's columns
    std::vector<quint32> newest_;  // the newest frame's columns
    std::vector<quint32> taken_;   // the frame's coming in
};

}  // namespace pictova
