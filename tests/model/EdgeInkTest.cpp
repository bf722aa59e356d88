// Cut-off text along the edges of a picture.

#include "model/EdgeInk.h"

#include "support/Drawing.h"

#include <QtTest>

using namespace pictova;
using testing::canvas;
using testing::fill;

namespace {

enum class Side { top, bottom, left, right };

// `count` strokes of `thickness` pixels, `step` pixels from start to start,
// crossing one edge `depth` pixels deep, beginning at position `first`; with
// a `gap`, they stop that many pixels short of the edge.
void strokes(QImage& picture, Side side, int first, int count, int step, int thickness = 3, int depth = 12,
             QColor ink = Qt::black, int gap = 0) {
    for (int i = 0; i < count; ++i) {
        const int pos = first + i * step;
        switch (side) {
        case Side::top: fill(picture, QRect(pos, gap, thickness, depth), ink); break;
        case Side::bottom: fill(picture, QRect(pos, picture.height() - depth - gap, thickness, depth), ink); break;
        case Side::left: fill(picture, QRect(gap, pos, depth, thickness), ink); break;
        case Side::right: fill(picture, QRect(picture.width() - depth - gap, pos, depth, thickness), ink); break;
        }
    }
}

}  // namespace

class EdgeInkTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Five strokes 3 pixels wide, 10 pixels apart, across an edge: one band
    // from T before the first stroke's first pixel to T after its last one.
    void bandPerEdge_data() {
        QTest::addColumn<int>("side");
        QTest::addColumn<QRect>("band");
        // J = 20: T = 6, K = 26, D = 120. Ink from 100 to 154: the band runs from 94 to 160.
        QTest::newRow("top") << int(Side::top) << QRect(94, 0, 66, 26);
        QTest::newRow("bottom") << int(Side::bottom) << QRect(94, 300 - 26, 66, 26);
        QTest::newRow("left") << int(Side::left) << QRect(0, 94, 120, 66);
        QTest::newRow("right") << int(Side::right) << QRect(400 - 120, 94, 120, 66);
    }
    void bandPerEdge() {
        QFETCH(int, side);
        QFETCH(QRect, band);
        QImage picture = canvas(400, 300);
        strokes(picture, Side(side), 100, 5, 13);
        QCOMPARE(EdgeInk::cutText(picture, 20), QList<QRect>{band});
    }

    // Whole letters that come within a pixel or two of an edge (a title close
    // to the top of a window) are not cut by it.
    void lettersShortOfTheEdgeAreNotCut_data() {
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("gap");
        QTest::newRow("top, 1 pixel") << int(Side::top) << 1;
        QTest::newRow("top, 2 pixels") << int(Side::top) << 2;
        QTest::newRow("bottom, 1 pixel") << int(Side::bottom) << 1;
        QTest::newRow("left, 2 pixels") << int(Side::left) << 2;
        QTest::newRow("right, 1 pixel") << int(Side::right) << 1;
    }
    void lettersShortOfTheEdgeAreNotCut() {
        QFETCH(int, side);
        QFETCH(int, gap);
        QImage picture = canvas(400, 300);
        strokes(picture, Side(side), 100, 5, 13, 3, 12, Qt::black, gap);
        QCOMPARE(EdgeInk::cutText(picture, 20), QList<QRect>{});
    }

    void tooFewOrTooSparseStrokesGiveNothing_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("thickness");
        QTest::newRow("three strokes") << 3 << 13 << 3;
        QTest::newRow("one stroke") << 1 << 13 << 3;
        QTest::newRow("spread wider than J") << 6 << 25 << 3;
        QTest::newRow("one long bar") << 1 << 0 << 41;
        QTest::newRow("four strokes spanning less than J") << 4 << 4 << 2;
    }
    void tooFewOrTooSparseStrokesGiveNothing() {
        QFETCH(int, count);
        QFETCH(int, step);
        QFETCH(int, thickness);
        QImage picture = canvas(400, 300);
        strokes(picture, Side::bottom, 100, count, step, thickness);
        QVERIFY(EdgeInk::cutText(picture, 20).isEmpty());
    }

    void barsAreNotLettersButLettersBesideThemCount() {
        QImage picture = canvas(400, 300);
        fill(picture, QRect(0, 0, 400, 2), Qt::black);  // a border along the whole top edge...
        QVERIFY(EdgeInk::cutText(picture, 20).isEmpty());
        fill(picture, QRect(0, 300 - 4, 150, 4), Qt::black);  // ...and a bar at the bottom
        strokes(picture, Side::bottom, 320, 5, 13);
        // The bar is one stretch, too long to be a letter; the strokes beside it count.
        QCOMPARE(EdgeInk::cutText(picture, 20), QList<QRect>{QRect(314, 300 - 26, 66, 26)});
    }

    void darkPictureWithLightStrokes() {
        QImage picture = canvas(400, 300, QColor(24, 24, 28));
        strokes(picture, Side::top, 50, 6, 10, 3, 12, QColor(230, 230, 230));
        QCOMPARE(EdgeInk::cutText(picture, 20), QList<QRect>{QRect(44, 0, 64, 26)});
    }

    void flatOrTinyPicturesGiveNothing() {
        QVERIFY(EdgeInk::cutText(canvas(400, 300, QColor(200, 10, 10)), 20).isEmpty());
        QVERIFY(EdgeInk::cutText(QImage(), 20).isEmpty());
        for (QSize size : {QSize(8, 200), QSize(200, 8)}) {
            QImage striped = canvas(size.width(), size.height());
            for (int x = 0; x < size.width(); x += 2) fill(striped, QRect(x, 0, 1, size.height()), Qt::black);
            for (int y = 0; y < size.height(); y += 2) fill(striped, QRect(0, y, size.width(), 1), Qt::black);
            QVERIFY(EdgeInk::cutText(striped, 6).isEmpty());
        }
    }

    // J = the line height rounded (halves away from zero), at least 6;
    // T = J / 3, K = J + T, D = 6 J. Four 1-pixel strokes J apart give one range.
    void unitsFollowTheLineHeight_data() {
        QTest::addColumn<double>("lineHeight");
        QTest::addColumn<int>("J");
        QTest::newRow("4.4 -> 6") << 4.4 << 6;
        QTest::newRow("6.5 -> 7") << 6.5 << 7;
        QTest::newRow("20 -> 20") << 20.0 << 20;
        QTest::newRow("not a number -> 6") << qQNaN() << 6;
    }
    // A line height far beyond the picture makes a unit no group of strokes can
    // span, however large the number (no wrap-around to a small unit).
    void hugeLineHeightsGiveNothing_data() {
        QTest::addColumn<double>("lineHeight");
        QTest::newRow("1e12") << 1e12;
        QTest::newRow("just below 2^31") << 2147483000.0;
        QTest::newRow("infinity") << qInf();
    }
    void hugeLineHeightsGiveNothing() {
        QFETCH(double, lineHeight);
        QImage picture = canvas(500, 400);
        strokes(picture, Side::top, 200, 4, 6, 1);
        QCOMPARE(EdgeInk::cutText(picture, 6).size(), 1);
        QVERIFY(EdgeInk::cutText(picture, lineHeight).isEmpty());
    }
    void unitsFollowTheLineHeight() {
        QFETCH(double, lineHeight);
        QFETCH(int, J);
        const int T = J / 3;
        QImage picture = canvas(500, 400);
        strokes(picture, Side::top, 200, 4, J, 1);
        strokes(picture, Side::left, 150, 4, J, 1);
        const QList<QRect> bands = EdgeInk::cutText(picture, lineHeight);
        QCOMPARE(bands.size(), 2);
        QCOMPARE(bands[0], QRect(200 - T, 0, 3 * J + 2 * T, J + T));
        QCOMPARE(bands[1], QRect(0, 150 - T, 6 * J, 3 * J + 2 * T));
    }

    void bandsStayInsideSmallPictures() {
        // 60 x 30 with J = 20: D = min(120, 60) spans the width, K = min(26, 30).
        QImage picture = canvas(60, 30);
        strokes(picture, Side::left, 1, 4, 7, 2, 5);
        strokes(picture, Side::top, 2, 5, 12, 2, 5);
        const QList<QRect> bands = EdgeInk::cutText(picture, 20);
        QCOMPARE(bands.size(), 2);
        QCOMPARE(bands[0], QRect(0, 0, 57, 26));  // ink 0 to 51 (the left strokes reach row 0 too)
        QCOMPARE(bands[1], QRect(0, 0, 60, 29));  // ink 0 to 23, the band ends at 23 + 6
        for (const QRect& b : bands) QVERIFY(QRect(0, 0, 60, 30).contains(b));
    }

    void runsGroupStrokes_data() {
        QTest::addColumn<QString>("flags");  // '#' is ink
        QTest::addColumn<int>("unit");
        QTest::addColumn<QList<int>>("ranges");  // lo, hi pairs
        QTest::newRow("four strokes") << "#.#.#.#" << 6 << QList<int>{0, 6};
        QTest::newRow("extent below unit") << "#.#.#.#" << 7 << QList<int>{};
        QTest::newRow("two groups") << "#.#.#.#........#.#.#.#" << 6 << QList<int>{0, 6, 15, 21};
        QTest::newRow("gap of exactly unit joins") << "#.#.#.....#" << 6 << QList<int>{0, 10};
        QTest::newRow("gap above unit splits") << "#.#.#......#" << 6 << QList<int>{};
        QTest::newRow("long stretch dropped") << "#.#.#.###############.#" << 6 << QList<int>{};
        QTest::newRow("empty") << "" << 6 << QList<int>{};
    }
    void runsGroupStrokes() {
        QFETCH(QString, flags);
        QFETCH(int, unit);
        QFETCH(QList<int>, ranges);
        std::vector<bool> ink;
        for (QChar c : flags) ink.push_back(c == QLatin1Char('#'));
        QList<int> got;
        for (const auto& [lo, hi] : EdgeInk::runs(ink, unit)) got << lo << hi;
        QCOMPARE(got, ranges);
    }
};

QTEST_MAIN(EdgeInkTest)
#include "EdgeInkTest.moc"
