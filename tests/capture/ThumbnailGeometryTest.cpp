/*
 * Checks the arithmetic that turns a capture's pixel size and a screen's visible frame into the
 * preview's picture size, panel size and positions. Each data row feeds one make() call, and the
 * slide-out target is checked on its own with fixed numbers. No window is needed.
 */
#include "capture/ThumbnailGeometry.h"

#include <QTest>

using namespace pictova;

class ThumbnailGeometryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Shrinking keeps the proportions: 2880 x 1800 divided by 12 gives 240 x 150. The minimums
    // then act on each side alone: 3000 x 200 shrinks to 240 x 16, and only the height is raised,
    // to 70.
    void sizes_data() {
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("retina screen") << QSize(2880, 1800) << QSizeF(240, 150);
        QTest::newRow("tiny, both minimums") << QSize(100, 50) << QSizeF(120, 70);
        QTest::newRow("wide strip") << QSize(3000, 200) << QSizeF(240, 70);
        QTest::newRow("tall strip") << QSize(300, 6000) << QSizeF(120, 160);
        QTest::newRow("fits as it is") << QSize(200, 100) << QSizeF(200, 100);
        QTest::newRow("empty picture") << QSize(0, 0) << QSizeF(120, 70);
    }
    void sizes() {
        QFETCH(QSize, pixels);
        QFETCH(QSizeF, size);
        const auto g = ThumbnailGeometry::make(pixels, QRectF(0, 0, 1920, 1080));
        QCOMPARE(g.size, size);
        QCOMPARE(g.panelSize, size + QSizeF(20, 20));
    }

    void places_data() {
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<QPointF>("rest");
        // The slide begins level with rest, 10 points past the frame's right edge: 1920 + 10 =
        // 1930, and 1920 + 2560 + 10 = 4490.
        QTest::addColumn<QPointF>("start");
        // Panel 260 x 170 for a 2880 x 1800 capture.
        QTest::newRow("primary") << QRectF(0, 0, 1920, 1080) << QPointF(1644, 894) << QPointF(1930, 894);
        // A screen to the right whose visible frame leaves a 40-point panel at the bottom.
        QTest::newRow("second screen") << QRectF(1920, 28, 2560, 1372) << QPointF(4204, 1214)
                                       << QPointF(4490, 1214);
    }
    void places() {
        QFETCH(QRectF, frame);
        QFETCH(QPointF, rest);
        QFETCH(QPointF, start);
        const auto g = ThumbnailGeometry::make(QSize(2880, 1800), frame);
        QCOMPARE(g.rest, rest);
        QCOMPARE(g.start, start);
        // At rest the panel keeps 16 points from the frame's right and bottom edges.
        QCOMPARE(frame.right() - (g.rest.x() + g.panelSize.width()), 16.0);
        QCOMPARE(frame.bottom() - (g.rest.y() + g.panelSize.height()), 16.0);
    }

    void slidesOutBeyondItsWidth() {
        // 1644 + 260 + 30 = 1934, so even the left edge ends past a 1920-wide frame.
        QCOMPARE(ThumbnailGeometry::slideOutTarget(QPointF(1644, 894), 260), QPointF(1934, 894));
    }
};

QTEST_GUILESS_MAIN(ThumbnailGeometryTest)
#include "ThumbnailGeometryTest.moc"
