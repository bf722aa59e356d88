#include "capture/Stitcher.h"
#include "support/Pages.h"

#include <QTest>

#include <cstring>

using namespace pictova;
using namespace pictova::testing;

using Step = Stitcher::Step;
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(pictova::Stitcher::Step)

namespace pictova {
char* toString(const Stitcher::Step& step) {
    static const char* names[] = {"added", "first", "same", "lost", "full"};
    const char* name = names[int(step.kind)];
    return step.kind == Stitcher::Step::Kind::added ? QTest::toString(QByteArray(name) + "(" + QByteArray::number(step.rows) + ")")
                                                    : QTest::toString(name);
}
}  // namespace pictova

namespace {

constexpr QImage::Format kFormat = QImage::Format_RGBA8888_Premultiplied;

// Feeds the frames of `page` at the given scroll positions, checking that
// each one is placed; returns the finished picture.
QImage stitch(Stitcher& s, const QImage& page, const QList<int>& tops, int frameHeight,
              const QImage& header = {}, const QImage& footer = {}) {
    int previous = 0;
    for (int i = 0; i < tops.size(); ++i) {
        const Step step = s.add(frameAt(page, tops[i], frameHeight, header, footer));
        if (i == 0) {
            if (step != Step::first())
                qWarning("first frame gave %d", int(step.kind));
        } else if (step.kind != Step::Kind::added || s.lastShift() != tops[i] - previous) {
            qWarning("frame at %d gave %d (%d rows), shift %d", tops[i], int(step.kind), step.rows,
                     s.lastShift());
            return {};
        }
        previous = tops[i];
    }
    return s.image().value_or(QImage());
}

QImage column(const QImage& image, int x) { return image.copy(x, 0, 1, image.height()); }

// A window as a scrolling capture of it sees it: a title bar with an icon and
// a close box in its corners, maybe a sticky heading, a list of rows that
// all begin alike, a status line with a size grip, and scroll bars at
// either side: a terminal's on the left (a stippled thumb, no arrows, an
// edge line), a list's on the right (arrows, an outlined thumb).
struct ListWindow {
    int width = 600, height = 420;
    int title = 24, sticky = 0, footer = 20;
    int rows = 90;
    bool leftBar = false, rightBar = false;
    bool toEdge = false;  // the rows run to the right edge
    static constexpr int kRow = 20, kBar = 16;
    static constexpr quint32 kThumb = 0xff5a3c8c, kTrough = 0xffd9d9d9;

    int textLeft() const { return leftBar ? kBar + 1 : 2; }
    int view() const { return height - title - sticky - footer; }
    int pageHeight() const { return rows * kRow; }

    static void block(QImage& image, int x, int y, int w, int h, quint32 colour) {
        for (int j = std::max(0, y); j < std::min(image.height(), y + h); ++j)
            for (int i = std::max(0, x); i < std::min(image.width(), x + w); ++i)
                image.setPixel(i, j, colour);
    }
    // The rows: the same "Ro" at the start of each, then the row's number.
    QImage list() const {
        QImage page(width, pageHeight(), kFormat);
        page.fill(0xffffffff);
        for (int r = 0; r < rows; ++r) {
            const int y = r * kRow, x = textLeft();
            block(page, x, y + 4, 2, 12, 0xff202020);
            block(page, x, y + 4, 7, 2, 0xff202020);
            block(page, x + 6, y + 4, 2, 6, 0xff202020);
            block(page, x, y + 9, 7, 2, 0xff202020);
            block(page, x + 4, y + 11, 2, 5, 0xff202020);
            block(page, x + 10, y + 9, 6, 7, 0xff202020);
            block(page, x + 12, y + 11, 2, 3, 0xffffffff);
            for (int b = 0; b < 8; ++b)
                if ((r + 1) >> b & 1) block(page, x + 24 + 6 * b, y + 5, 4, 10, 0xff202020);
            // Words of the row's own, to the right edge or to the middle.
            quint32 state = 0x9e3779b9u * quint32(r + 1);
            const int end = toEdge ? width : width / 2;
            for (int cx = x + 80; cx < end;) {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                const int w = 4 + int(state % 9);
                block(page, cx, y + 5 + int(state >> 8) % 3, std::min(w, end - cx), 8, 0xff202020);
                cx += w + 2 + int((state >> 12) % 6);
            }
        }
        return page;
    }
    QImage top() const {
        QImage t(width, title + sticky, kFormat);
        t.fill(0xff303030);
        if (title) {
            block(t, 4, 6, 12, 12, 0xffe07020);                  // the icon
            block(t, width - 18, 5, 14, 14, 0xffc03030);         // the close box
            block(t, width - 13, 10, 4, 4, 0xffffffff);
            block(t, 30, 8, 120, 8, 0xffd0d0d0);                 // the title
        }
        if (sticky) {
            block(t, 0, title, width, sticky, 0xff2050a0);
            for (int x = 0; x < width; x += 23) block(t, x, title + 8, 12, 14, 0xfff0f0f0);
        }
        return t;
    }
    QImage bottom() const {
        QImage b(width, footer, kFormat);
        b.fill(0xffe0e0e0);
        if (footer) {
            block(b, 0, 0, width, 1, 0xff909090);
            block(b, 3, 6, 150, 8, 0xff505050);
            for (int i = 0; i < 4; ++i) block(b, width - 4 - 4 * i, footer - 4 - 4 * (3 - i), 2, 2 + 4 * (3 - i), 0xff707070);
        }
        return b;
    }
    // What the window shows scrolled to `at`.
    QImage frame(int at) const {
        QImage f = stacked({top(), list().copy(0, at, width, view()), bottom()});
        const int trackTop = title, trackEnd = height - footer;
        auto thumb = [&](int from, int to) {
            const int track = to - from;
            const int start = from + int(qint64(track) * at / pageHeight());
            return std::pair(start, start + std::max(8, int(qint64(track) * view() / pageHeight())));
        };
        if (leftBar) {
            const auto [a, b] = thumb(trackTop, trackEnd);
            for (int y = trackTop; y < trackEnd; ++y)
                for (int x = 0; x < kBar; ++x)
                    f.setPixel(x, y, x == kBar - 1 ? 0xff000000 : y >= a && y < b && (x + y) % 2 ? kThumb : kTrough);
        }
        if (rightBar) {
            const int x0 = width - kBar;
            block(f, x0, trackTop, kBar, trackEnd - trackTop, kTrough);
            block(f, x0, trackTop, kBar, kBar, 0xffb0b0b0);
            block(f, x0 + 5, trackTop + 5, 6, 6, 0xff303030);
            block(f, x0, trackEnd - kBar, kBar, kBar, 0xffb0b0b0);
            block(f, x0 + 5, trackEnd - kBar + 5, 6, 6, 0xff303030);
            const auto [a, b] = thumb(trackTop + kBar, trackEnd - kBar);
            block(f, x0 + 1, a, kBar - 2, b - a, 0xff303030);
            block(f, x0 + 2, a + 1, kBar - 4, b - a - 2, kThumb);
        }
        return f;
    }
    // The whole list under its title bar and over its status line, without
    // scroll bars.
    QImage whole() const { return stacked({top(), list(), bottom()}); }
};

}  // namespace

class StitcherTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The picture is the page itself, pixel for pixel: only revealed rows are
    // appended, and a fixed header and footer appear once each.
    void joinsFramesIntoThePage_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("frameHeight");
        QTest::addColumn<QList<int>>("tops");
        QTest::addColumn<int>("headerRows");
        QTest::addColumn<int>("footerRows");
        QTest::newRow("even steps") << 320 << 240 << QList<int>{0, 100, 200, 300, 400} << 0 << 0;
        QTest::newRow("uneven steps") << 320 << 240 << QList<int>{0, 137, 140, 301, 480, 481} << 0 << 0;
        QTest::newRow("wide, sampled columns") << 1300 << 200 << QList<int>{0, 90, 260} << 0 << 0;
        QTest::newRow("fixed header") << 320 << 300 << QList<int>{0, 120, 250, 251, 400} << 40 << 0;
        QTest::newRow("fixed footer") << 320 << 300 << QList<int>{0, 120, 250, 400} << 0 << 30;
        QTest::newRow("header and footer") << 400 << 360 << QList<int>{0, 50, 200, 333, 500} << 48 << 24;
    }
    void joinsFramesIntoThePage() {
        QFETCH(int, width);
        QFETCH(int, frameHeight);
        QFETCH(QList<int>, tops);
        QFETCH(int, headerRows);
        QFETCH(int, footerRows);
        const QImage header = headerRows ? texturedPage(width, headerRows, 7) : QImage();
        const QImage footer = footerRows ? texturedPage(width, footerRows, 8) : QImage();
        const int content = frameHeight - headerRows - footerRows;
        const QImage page = texturedPage(width, tops.last() + content, 3);

        Stitcher s;
        const QImage picture = stitch(s, page, tops, content, header, footer);
        const QImage expected = stacked({header, page, footer});
        QCOMPARE(picture.size(), expected.size());
        QVERIFY(picture == expected);
        QCOMPARE(s.footer(), footerRows);
        QCOMPARE(s.width(), width);
        QCOMPARE(s.height(), expected.height());
    }

    // Every cell of a signature is the 64-bit FNV-1a hash of its sampled
    // pixel words (or the colour of a plain cell), whichever way the
    // processor computes it: rows in blocks or one by one, every column or
    // every second one, the scrollbar strip left out.
    void signatureIsTheRowHash_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("bar");
        QTest::addColumn<bool>("horizontal");
        QTest::newRow("every column, rows left over") << QSize(700, 37) << 18 << false;
        QTest::newRow("every second column") << QSize(1300, 20) << 36 << false;
        QTest::newRow("narrow cells") << QSize(61, 9) << 0 << false;
        QTest::newRow("turned") << QSize(90, 640) << 18 << true;
    }
    void signatureIsTheRowHash() {
        QFETCH(QSize, size);
        QFETCH(int, bar);
        QFETCH(bool, horizontal);
        QImage frame = texturedPage(size.width(), size.height(), 77);
        // Some plain rows and cells among the textured ones.
        for (int y = 3; y < size.height(); y += 5)
            for (int x = 0; x < size.width() / 2; ++x) frame.setPixel(x, y, 0xff336699);
        Stitcher s(horizontal);
        s.scrollbarWidth = bar;
        const std::optional<Stitcher::Signature> sig = s.signature(frame);
        QVERIFY(sig);
        const int w = size.width();
        const int first = horizontal ? std::min(bar, w - 1) : 0;
        const int span = horizontal ? w - first : std::max(1, w - bar);
        const int stride = span < 600 ? 1 : span / 600;
        QCOMPARE(sig->rows(), size.height());
        for (int y = 0; y < size.height(); ++y) {
            const auto* px = reinterpret_cast<const quint32*>(frame.constScanLine(y));
            for (int c = 0; c < Stitcher::kCells; ++c) {
                const int start = first + span * c / 8, end = std::max(first + span * (c + 1) / 8, start + 1);
                std::uint64_t hash = 0xcbf29ce484222325ull;
                bool plain = true;
                for (int x = start; x < end; x += stride) {
                    hash = (hash ^ px[x]) * 0x100000001b3ull;
                    plain = plain && px[x] == px[start];
                }
                const size_t k = size_t(y) * 8 + size_t(c);
                QCOMPARE(bool(sig->plain[k]), plain);
                QCOMPARE(sig->cells[k], plain ? std::uint64_t(px[start]) : hash);
            }
        }
    }

    void identicalFrameRefreshesTheLastStrip() {
        const QImage page = texturedPage(200, 400, 5);
        Stitcher s;
        QCOMPARE(s.add(frameAt(page, 0, 200)), Step::first());
        QCOMPARE(s.add(frameAt(page, 120, 200)), Step::added(120));
        QCOMPARE(s.add(frameAt(page, 120, 200)), Step::same());
        QCOMPARE(s.height(), 320);

        // A small spot that finished drawing late: still the same place, and
        // the late pixels replace the earlier ones.
        QImage late = frameAt(page, 120, 200);
        late.setPixelColor(10, 190, Qt::red);
        QCOMPARE(s.add(late), Step::same());
        const QImage picture = *s.image();
        QCOMPARE(picture.height(), 320);
        QCOMPARE(picture.pixel(10, 310), qRgb(255, 0, 0));
        QCOMPARE(picture.copy(0, 0, 200, 300), page.copy(0, 0, 200, 300).convertToFormat(kFormat));
    }

    void plainPageIsNeverLost() {
        Stitcher s;
        // A plain cell holds its colour as an R, G, B, A word, red lowest.
        const auto sig = s.signature(plainPage(300, 2, qRgba(0x11, 0x22, 0x33, 0xff)));
        QCOMPARE(sig->cells.size(), size_t(16));
        for (size_t k = 0; k < 16; ++k) {
            QCOMPARE(sig->plain[k], std::uint8_t(1));
            QCOMPARE(sig->cells[k], std::uint64_t(0xff332211u));
        }
        QCOMPARE(s.add(plainPage(300, 200)), Step::first());
        QCOMPARE(s.add(plainPage(300, 200)), Step::same());
        QCOMPARE(s.add(plainPage(300, 200, 0xff202020)), Step::same());
        QCOMPARE(s.height(), 200);
    }

    // Scrolling back up matches an older frame with a negative shift.
    void scrollingBackGivesSame() {
        const QImage page = texturedPage(240, 1100, 11);
        Stitcher s;
        const QImage before = stitch(s, page.copy(0, 0, 240, 900), {0, 250, 500}, 400);
        QCOMPARE(before.height(), 900);
        QCOMPARE(s.add(frameAt(page, 350, 400)), Step::same());
        QCOMPARE(s.add(frameAt(page, 10, 400)), Step::same());
        QCOMPARE(*s.image(), before);
        // Going on down from where it was still works.
        QCOMPARE(s.add(frameAt(page, 700, 400)), Step::added(200));
        QCOMPARE(*s.image(), page);
    }

    void frameOfAnotherSizeIsLost_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("one column wider") << QSize(241, 200);
        QTest::newRow("one row taller") << QSize(240, 201);
        QTest::newRow("one row lower") << QSize(240, 199);
        QTest::newRow("empty") << QSize(0, 0);
    }
    void frameOfAnotherSizeIsLost() {
        QFETCH(QSize, size);
        const QImage page = texturedPage(300, 600, 2);
        Stitcher s;
        QCOMPARE(s.add(page.copy(0, 0, 240, 200)), Step::first());
        QCOMPARE(s.add(page.copy(0, 50, size.width(), size.height())), Step::lost());
        QCOMPARE(s.height(), 200);
        QCOMPARE(s.add(page.copy(0, 50, 240, 200)), Step::added(50));
    }

    void unmatchedFrameAndExpectations_data() {
        QTest::addColumn<std::optional<int>>("expected");
        QTest::addColumn<bool>("trust");
        QTest::addColumn<Step>("result");
        QTest::newRow("trusted expectation places it") << std::optional<int>(50) << true << Step::added(50);
        QTest::newRow("untrusted is lost") << std::optional<int>(50) << false << Step::lost();
        QTest::newRow("no expectation is lost") << std::optional<int>() << true << Step::lost();
        QTest::newRow("expected 0 is same") << std::optional<int>(0) << false << Step::same();
        QTest::newRow("expected beyond the frame is lost") << std::optional<int>(200) << true << Step::lost();
    }
    void unmatchedFrameAndExpectations() {
        QFETCH(std::optional<int>, expected);
        QFETCH(bool, trust);
        QFETCH(Step, result);
        Stitcher s;
        QCOMPARE(s.add(texturedPage(200, 200, 1)), Step::first());
        // A sudden redraw: nothing in common with the frame before.
        const QImage redrawn = texturedPage(200, 200, 99);
        QCOMPARE(s.add(redrawn, expected, trust), result);
        const int rows = result.kind == Step::Kind::added ? result.rows : 0;
        QCOMPARE(s.height(), 200 + rows);
        if (rows) {
            QVERIFY(s.lastShiftTrusted());
            QCOMPARE(s.lastShift(), rows);
            QCOMPARE(s.image()->copy(0, 200, 200, rows), redrawn.copy(0, 200 - rows, 200, rows));
        }
    }

    void measuredShiftIsNotTrusted() {
        const QImage page = texturedPage(200, 600, 4);
        Stitcher s;
        s.add(frameAt(page, 0, 300));
        // A wrong expectation does not override a clear measurement.
        QCOMPARE(s.add(frameAt(page, 137, 300), 90, true), Step::added(137));
        QCOMPARE(s.lastShift(), 137);
        QVERIFY(!s.lastShiftTrusted());
    }

    // When the newest frame cannot be matched, an older one still can.
    void matchesAnOlderFrame() {
        const QImage page = texturedPage(200, 800, 6);
        Stitcher s;
        QCOMPARE(s.add(frameAt(page, 0, 300)), Step::first());
        QCOMPARE(s.add(texturedPage(200, 300, 77), 100, true), Step::added(100));
        QCOMPARE(s.add(frameAt(page, 160, 300)), Step::added(60));
        QVERIFY(!s.lastShiftTrusted());
        QCOMPARE(s.image()->copy(0, 400, 200, 60), page.copy(0, 400, 200, 60));
    }

    void limitGivesFull() {
        const QImage page = texturedPage(160, 2000, 9);
        Stitcher s;
        s.maxHeight = 1000;
        const QImage sofar = stitch(s, page, {0, 200, 400, 600, 700}, 300);
        QCOMPARE(sofar.height(), 1000);
        QCOMPARE(s.add(frameAt(page, 701, 300)), Step::full());
        QCOMPARE(s.height(), 1000);
        QCOMPARE(*s.image(), sofar);

        Stitcher t;
        t.maxHeight = 1000;
        stitch(t, page, {0, 200, 400, 600}, 300);
        QCOMPARE(t.height(), 900);
        QCOMPARE(t.add(frameAt(page, 800, 300)), Step::full());
        // full is no state: a smaller step still fits.
        QCOMPARE(t.add(frameAt(page, 650, 300)), Step::added(50));
        QCOMPARE(t.height(), 950);
        QCOMPARE(*t.image(), page.copy(0, 0, 160, 950));
    }

    void footerNeedsEnoughTexturedRows_data() {
        QTest::addColumn<int>("fixedRows");
        QTest::addColumn<bool>("textured");
        QTest::addColumn<int>("found");
        QTest::newRow("30 textured rows") << 30 << true << 30;
        QTest::newRow("8 textured rows") << 8 << true << 8;
        QTest::newRow("30 plain rows") << 30 << false << 0;
        // Under fewer than eight rows the footer is a thin edge: a frame line
        // or a border, fixed only when every cell of it stays the same.
        QTest::newRow("7 textured rows") << 7 << true << 7;
        QTest::newRow("4-row frame line") << 4 << false << 4;
        QTest::newRow("1-row border") << 1 << false << 1;
    }
    void footerNeedsEnoughTexturedRows() {
        QFETCH(int, fixedRows);
        QFETCH(bool, textured);
        QFETCH(int, found);
        const QImage page = texturedPage(200, 500, 12);
        const QImage footer = textured ? texturedPage(200, fixedRows, 13) : plainPage(200, fixedRows);
        Stitcher s;
        const auto a = s.signature(frameAt(page, 0, 200 - fixedRows, {}, footer));
        const auto b = s.signature(frameAt(page, 70, 200 - fixedRows, {}, footer));
        QCOMPARE(Stitcher::footerRows(*a, *b), found);
    }

    // A window's thin bottom edge shows once, at the very end, not after
    // every step.
    void thinBottomEdgeShowsOnce() {
        const QImage page = texturedPage(240, 900, 21);
        QImage edge(240, 4, kFormat);
        edge.fill(QColor(60, 60, 60));
        Stitcher s;
        const QImage picture = stitch(s, page, {0, 90, 230, 400, 520}, 260, {}, edge);
        QCOMPARE(s.footer(), 4);
        QCOMPARE(picture, stacked({page.copy(0, 0, 240, 520 + 260), edge}));
    }

    void offsetMeasuresTheMove_data() {
        QTest::addColumn<int>("shift");
        QTest::newRow("1 row") << 1;
        QTest::newRow("137 rows") << 137;
        QTest::newRow("most of the frame") << 340;
    }
    void offsetMeasuresTheMove() {
        QFETCH(int, shift);
        const QImage page = texturedPage(300, 800, 14);
        Stitcher s;
        const auto older = s.signature(page.copy(0, 0, 300, 400));
        const auto newer = s.signature(page.copy(0, shift, 300, 400));
        QCOMPARE(Stitcher::offset(*older, *newer, std::nullopt, nullptr), std::optional<int>(shift));
        // Content that moved down is no positive shift.
        QCOMPARE(Stitcher::offset(*newer, *older, std::nullopt, nullptr), std::nullopt);
    }

    // Content moving left is stitched into one wide picture.
    void horizontalMode() {
        const QImage page = texturedPage(1500, 800, 21);
        Stitcher s(true);
        QCOMPARE(s.add(page.copy(0, 0, 1200, 800)), Step::first());
        QCOMPARE(s.width(), 800);
        QCOMPARE(s.height(), 1200);
        QCOMPARE(s.add(page.copy(300, 0, 1200, 800)), Step::added(300));
        QCOMPARE(s.width(), 800);
        QCOMPARE(s.height(), 1500);
        QCOMPARE(*s.image(), page);

        // A fixed column band at the right end is a footer in turned terms.
        const QImage wide = texturedPage(700, 240, 22);
        const QImage side = texturedPage(24, 240, 23);
        auto frame = [&](int left) {
            QImage f(324, 240, kFormat);
            f.fill(Qt::black);
            for (int y = 0; y < 240; ++y) {
                std::memcpy(f.scanLine(y), wide.constScanLine(y) + 4 * left, 300 * 4);
                std::memcpy(f.scanLine(y) + 300 * 4, side.constScanLine(y), 24 * 4);
            }
            return f;
        };
        Stitcher t(true);
        for (int left : {0, 110, 260, 400})
            t.add(frame(left));
        const QImage picture = *t.image();
        QCOMPARE(picture.size(), QSize(724, 240));
        QCOMPARE(picture.copy(0, 0, 700, 240), wide);
        QCOMPARE(picture.copy(700, 0, 24, 240), side);
    }

    // The strip of the scrollbar is left out of matching, so a moving thumb
    // does not disturb it. A bar there (a plain track, a thumb that moves
    // down as the content moves up) is painted over with the pixel beside
    // it; a strip that holds content is kept.
    void scrollbarStrip_data() {
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<int>("bar");
        QTest::addColumn<bool>("hide");
        QTest::addColumn<bool>("track");  // false: the page's content runs under the thumb
        QTest::addColumn<bool>("painted");
        QTest::newRow("36 of 1000, hidden") << false << 36 << true << true << true;
        QTest::newRow("36 of 1000, kept by setting") << false << 36 << false << true << false;
        QTest::newRow("300 of 1000 is no scrollbar") << false << 300 << true << true << false;
        QTest::newRow("horizontal, 36 rows") << true << 36 << true << true << true;
        QTest::newRow("content in the strip is kept") << false << 36 << true << false << false;
    }
    void scrollbarStrip() {
        QFETCH(bool, horizontal);
        QFETCH(int, bar);
        QFETCH(bool, hide);
        QFETCH(bool, track);
        QFETCH(bool, painted);
        // Built in the stitcher's turned terms, where the content scrolls up
        // and the strip lies at the right (vertical) or the left (horizontal).
        const int stripStart = horizontal ? 0 : 1000 - bar;
        const int besideColumn = horizontal ? bar : 1000 - bar - 1;
        const int contentStart = horizontal ? bar : 0;
        const QImage page = texturedPage(1000, 1400, 31);
        auto frame = [&](int top) {
            QImage f = page.copy(0, top, 1000, 600);
            // The thumb is to the track what the view is to the page.
            const int thumbTop = top * 600 / 1400, thumbLength = 600 * 600 / 1400;
            for (int y = 0; y < 600; ++y) {
                for (int x = stripStart; x < stripStart + bar; ++x) {
                    if (y >= thumbTop && y < thumbTop + thumbLength)
                        f.setPixel(x, y, 0xff808080);
                    else if (track)
                        f.setPixel(x, y, 0xffe0e0e0);
                }
            }
            // A horizontal frame is the turned one turned back: its content
            // scrolls left and its scrollbar lies at the bottom.
            return horizontal ? f.transformed(QTransform().rotate(-90)) : f;
        };
        Stitcher s(horizontal);
        s.scrollbarWidth = bar;
        s.hideScrollbar = hide;
        QCOMPARE(s.add(frame(0)), Step::first());
        QCOMPARE(s.add(frame(200)), Step::added(200));
        QCOMPARE(s.add(frame(500)), Step::added(300));
        QCOMPARE(s.add(frame(800)), Step::added(300));
        QImage picture = *s.image();
        if (horizontal)
            picture = picture.transformed(QTransform().rotate(90));
        QCOMPARE(picture.size(), QSize(1000, 1400));
        QCOMPARE(picture.copy(contentStart, 0, 1000 - bar, 1400), page.copy(contentStart, 0, 1000 - bar, 1400));
        const QImage beside = column(picture, besideColumn);
        int thumbPixels = 0;
        for (int y = 0; y < 1400; ++y)
            for (int x = stripStart; x < stripStart + bar; ++x)
                thumbPixels += picture.pixel(x, y) == 0xff808080;
        for (int x : {stripStart, stripStart + bar / 2, stripStart + bar - 1}) {
            if (painted)
                QCOMPARE(column(picture, x), beside);
            else
                QVERIFY(column(picture, x) != beside);
        }
        QCOMPARE(thumbPixels == 0, painted);
    }


    // A window scrolled under a fixed title bar and status line: every pixel
    // of content is kept, the rows' left edges pixel for pixel however alike
    // they begin and whether they move by whole rows or not; the title bar
    // and status line show once, as they were; a scroll bar is painted over
    // only where its thumb was seen moving against the content.
    void windowKeepsItsContent_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("title");
        QTest::addColumn<int>("sticky");
        QTest::addColumn<int>("footer");
        QTest::addColumn<bool>("leftBar");
        QTest::addColumn<bool>("rightBar");
        QTest::addColumn<bool>("toEdge");
        QTest::addColumn<int>("step");
        QTest::newRow("list, no bar, whole rows") << 600 << 420 << 24 << 0 << 20 << false << false << false << 60;
        QTest::newRow("list, no bar, any rows") << 600 << 420 << 24 << 0 << 20 << false << false << false << 137;
        QTest::newRow("list, bar on the right, whole rows") << 600 << 420 << 24 << 0 << 20 << false << true << false << 100;
        QTest::newRow("list, bar on the right, any rows") << 600 << 420 << 24 << 0 << 20 << false << true << false << 151;
        QTest::newRow("bar on the left") << 600 << 420 << 24 << 0 << 20 << true << false << false << 120;
        QTest::newRow("maximised terminal") << 1366 << 740 << 0 << 0 << 0 << true << false << true << 333;
        QTest::newRow("sticky heading") << 600 << 420 << 24 << 30 << 20 << false << true << true << 140;
    }
    void windowKeepsItsContent() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, title);
        QFETCH(int, sticky);
        QFETCH(int, footer);
        QFETCH(bool, leftBar);
        QFETCH(bool, rightBar);
        QFETCH(bool, toEdge);
        QFETCH(int, step);
        ListWindow w;
        w.width = width;
        w.height = height;
        w.title = title;
        w.sticky = sticky;
        w.footer = footer;
        w.rows = (height * 4) / ListWindow::kRow;
        w.leftBar = leftBar;
        w.rightBar = rightBar;
        w.toEdge = toEdge;
        const QImage whole = w.whole();

        Stitcher s;
        s.scrollbarWidth = 18;
        QList<int> tops;
        for (int at = 0; at < w.pageHeight() - w.view(); at += step) tops.append(at);
        tops.append(w.pageHeight() - w.view());
        int previous = 0;
        for (int at : tops) {
            const Step got = s.add(w.frame(at));
            if (at == 0) {
                QCOMPARE(got, Step::first());
            } else {
                QCOMPARE(got.kind, Step::Kind::added);
                QCOMPARE(s.lastShift(), at - previous);
            }
            previous = at;
        }
        const QImage picture = *s.image();
        QCOMPARE(picture.size(), whole.size());

        // Outside the bars, every pixel is the window's.
        const int left = leftBar ? ListWindow::kBar : 0, right = rightBar ? width - ListWindow::kBar : width;
        QCOMPARE(picture.copy(left, 0, right - left, picture.height()), whole.copy(left, 0, right - left, whole.height()));
        // The title bar's corners and the status line are kept where the bars run.
        const int contentEnd = picture.height() - footer;
        QCOMPARE(picture.copy(0, 0, width, title), whole.copy(0, 0, width, title));
        QCOMPARE(picture.copy(0, contentEnd, width, footer), whole.copy(0, contentEnd, width, footer));
        // The bars are painted over, with nothing of their thumbs left.
        for (const auto& [from, to] : {std::pair(0, left), std::pair(right, width)}) {
            int thumb = 0;
            for (int y = title; y < contentEnd; ++y)
                for (int x = from; x < to; ++x) thumb += picture.pixel(x, y) == ListWindow::kThumb;
            QCOMPARE(thumb, 0);
        }
        if (sticky) QCOMPARE(picture.copy(0, title, right, sticky), whole.copy(0, title, right, sticky));
    }

    // A scrollbar at the other edge (a terminal's, on the left) stays in
    // place while the content scrolls: it is painted over, as wide as it is,
    // instead of being pasted again with every strip. Content that reaches
    // that edge moves with the page and is kept.
    void otherEdgeScrollbar_data() {
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<int>("barWidth");  // 0: the content reaches the edge
        QTest::addColumn<bool>("hide");
        QTest::newRow("left bar") << false << 28 << true;
        QTest::newRow("left bar, kept by setting") << false << 28 << false;
        QTest::newRow("content at the left edge") << false << 0 << true;
        QTest::newRow("horizontal, bar at the top") << true << 28 << true;
    }
    void otherEdgeScrollbar() {
        QFETCH(bool, horizontal);
        QFETCH(int, barWidth);
        QFETCH(bool, hide);
        constexpr quint32 kTrough = 0xffe8e8e8, kThumbA = 0xff6a6a6a, kThumbB = 0xff9a9a9a;
        const int pageHeight = 2400, frameHeight = 500;
        // In turned terms: content scrolls up, the other edge is the left
        // (vertical) or the right (horizontal, where it is the top of the frame).
        const QImage page = texturedPage(800, pageHeight, 41);
        auto edgeX = [&](int i) { return horizontal ? 799 - i : i; };
        auto turnedFrame = [&](int top) {
            QImage f = page.copy(0, top, 800, frameHeight);
            // A trough with a stippled thumb whose place follows the scroll.
            const int thumbTop = top * frameHeight / pageHeight, thumbLength = frameHeight * frameHeight / pageHeight;
            for (int y = 0; y < frameHeight; ++y) {
                const bool thumb = y >= thumbTop && y < thumbTop + thumbLength;
                for (int i = 0; i < barWidth; ++i)
                    f.setPixel(edgeX(i), y, thumb ? ((i + y) % 2 ? kThumbA : kThumbB) : kTrough);
            }
            return f;
        };
        Stitcher s(horizontal);
        s.scrollbarWidth = 36;
        s.hideScrollbar = hide;
        QList<int> tops;
        for (int top = 0; top + frameHeight <= pageHeight; top += 190) tops.append(top);
        if (tops.last() != pageHeight - frameHeight) tops.append(pageHeight - frameHeight);
        int previous = 0;
        for (int top : tops) {
            const QImage f = turnedFrame(top);
            const Step step = s.add(horizontal ? f.transformed(QTransform().rotate(-90)) : f);
            QCOMPARE(step, top == 0 ? Step::first() : Step::added(top - previous));
            previous = top;
        }
        if (hide && barWidth > 0) {
            const auto paint = s.scrollbarPaint(horizontal ? ScrollbarFinder::right : ScrollbarFinder::left);
            QVERIFY(paint);
            QCOMPARE(paint->from, 0);
            QCOMPARE(paint->to, barWidth);
            QCOMPARE(paint->top, 0);
        }
        QImage picture = *s.image();
        if (horizontal) picture = picture.transformed(QTransform().rotate(90));
        QCOMPARE(picture.size(), page.size());

        // The thumb shows in the picture only when the setting keeps the bar.
        int thumbPixels = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int i = 0; i < std::max(barWidth, 1); ++i) {
                const quint32 px = picture.pixel(edgeX(i), y);
                thumbPixels += px == kThumbA || px == kThumbB;
            }
        if (barWidth == 0 || !hide) {
            QCOMPARE(thumbPixels > 0, barWidth > 0);
        } else {
            QCOMPARE(thumbPixels, 0);
            // Painted with the column beside it.
            const QImage beside = column(picture, edgeX(barWidth));
            for (int i : {0, barWidth / 2, barWidth - 1}) QCOMPARE(column(picture, edgeX(i)), beside);
        }
        // The content beside the bar is the page's, up to the far edge: the
        // strip at the scrollbar's own edge holds content here, and is kept.
        const int from = horizontal ? 0 : barWidth, to = horizontal ? 800 - barWidth : 800;
        QCOMPARE(picture.copy(from, 0, to - from, pageHeight), page.copy(from, 0, to - from, pageHeight));
    }
};

QTEST_GUILESS_MAIN(StitcherTest)
#include "StitcherTest.moc"
