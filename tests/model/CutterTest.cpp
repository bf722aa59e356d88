#include "model/Cutter.h"

#include "support/Pictures.h"

#include <QPainter>
#include <QTest>

#include <cmath>
#include <limits>

using namespace pictova;
using namespace pictova::test;

Q_DECLARE_METATYPE(pictova::Cut)

namespace {

Cut cut(bool vertical, double start, double end, Cut::Edge edge = Cut::Edge::none) {
    return Cut{vertical, start, end, edge};
}

}  // namespace

class CutterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Size of the result and where the kept pixels come from, with no seam.
    void removesBand_data() {
        QTest::addColumn<Cut>("band");
        QTest::addColumn<QSize>("size");  // invalid: no result
        QTest::addColumn<int>("lo");      // the joint
        QTest::addColumn<int>("hi");      // the first kept line after the band

        QTest::newRow("columns, rounded") << cut(true, 100.4, 250.5) << QSize(849, 600) << 100 << 251;
        QTest::newRow("halves away from zero") << cut(true, 99.5, 200.5) << QSize(899, 600) << 100 << 201;
        QTest::newRow("rows past the end") << cut(false, 550, 900) << QSize(1000, 550) << 550 << 600;
        QTest::newRow("negative start") << cut(true, -50, 100) << QSize(900, 600) << 0 << 100;
        QTest::newRow("start not a number")
            << cut(false, std::numeric_limits<double>::quiet_NaN(), 20) << QSize(1000, 580) << 0 << 20;
        QTest::newRow("whole width") << cut(true, 0, 1000) << QSize() << 0 << 0;
        QTest::newRow("whole height and more") << cut(false, -5, 2000) << QSize() << 0 << 0;
    }
    void removesBand() {
        QFETCH(Cut, band);
        QFETCH(QSize, size);
        QFETCH(int, lo);
        QFETCH(int, hi);
        const QImage picture = coded(1000, 600);
        const std::optional<QImage> out = Cutter::apply(picture, band);
        if (!size.isValid()) {
            QVERIFY(!out);
            return;
        }
        QVERIFY(out);
        QCOMPARE(out->size(), size);
        QCOMPARE(out->format(), QImage::Format_RGBA8888_Premultiplied);
        if (band.vertical) {
            if (lo > 0) QCOMPARE(originAt(*out, lo - 1, 7), QPoint(lo - 1, 7));
            QCOMPARE(originAt(*out, lo, 300), QPoint(hi, 300));
            const int last = out->width() - 1;
            QCOMPARE(originAt(*out, last, 599), QPoint(last < lo ? last : last + hi - lo, 599));
        } else {
            if (lo > 0) QCOMPARE(originAt(*out, 5, lo - 1), QPoint(5, lo - 1));
            if (hi < 600) QCOMPARE(originAt(*out, 500, lo), QPoint(500, hi));
            const int last = out->height() - 1;
            QCOMPARE(originAt(*out, 999, last), QPoint(999, last < lo ? last : last + hi - lo));
        }
    }

    // An empty or reversed band gives the picture back as it was, without a seam.
    void emptyBandLeavesPicture_data() {
        QTest::addColumn<Cut>("band");
        QTest::newRow("reversed") << cut(true, 300, 200, Cut::Edge::zigzag);
        QTest::newRow("empty") << cut(false, 40, 40, Cut::Edge::line);
        QTest::newRow("outside") << cut(true, 1200, 1300, Cut::Edge::zigzag);
        QTest::newRow("end not a number") << cut(true, 10, std::numeric_limits<double>::quiet_NaN());
    }
    void emptyBandLeavesPicture() {
        QFETCH(Cut, band);
        const QImage picture = coded(1000, 600);
        const std::optional<QImage> out = Cutter::apply(picture, band);
        QVERIFY(out);
        QCOMPARE(*out, picture);
    }

    // "none" joins the two parts with nothing between them; "line" draws grey
    // dashes on the joint only; "zigzag" a white strip 2s wide whose edges
    // step by s with period 2t, and a soft shadow beside it.
    void seams() {
        const QColor grey(60, 90, 120);
        QImage picture = filled(1200, 700, grey);
        const auto none = Cutter::apply(picture, cut(false, 300, 700 - 300 + 300, Cut::Edge::none));
        QVERIFY(none);
        QCOMPARE(none->size(), QSize(1200, 300));
        for (int x : {0, 517, 1199})
            for (int y : {298, 299, 300 - 1})
                QVERIFY(near(none->pixel(x, y), grey, 0));

        // Line: s = max(6, 700 / 120) = 6 -> dashes 7.2 on, 4.8 off, width 1.8, across column 500.
        const auto line = Cutter::apply(picture, cut(true, 500, 600, Cut::Edge::line));
        QVERIFY(line);
        QVERIFY(near(line->pixel(500, 2), QColor(140, 140, 140), 30));  // inside the first dash
        QVERIFY(near(line->pixel(500, 9), grey, 2));                     // in the first gap
        QVERIFY(near(line->pixel(500, 14), QColor(140, 140, 140), 30));  // second dash
        QVERIFY(near(line->pixel(495, 2), grey, 0));
        QVERIFY(near(line->pixel(505, 2), grey, 0));

        // Zigzag on a 1200 x 300 result: s = 6, t = 9.6.
        const auto zig = Cutter::apply(picture, cut(false, 150, 550, Cut::Edge::zigzag));
        QVERIFY(zig);
        QCOMPARE(zig->size(), QSize(1200, 300));
        const int p = 150;
        const double s = 6, t = 9.6;
        for (int i = 2; i < 124; ++i) {
            const int x = int(std::lround(i * t));
            QVERIFY2(near(zig->pixel(x, p), Qt::white, 2), qPrintable(QString::number(i)));  // the middle band
            const QRgb below = zig->pixel(x, int(p + s));  // 1.5s edge at even steps, 0.5s at odd ones
            if (i % 2 == 0)
                QVERIFY2(near(below, Qt::white, 2), qPrintable(QString::number(i)));
            else
                QVERIFY2(!near(below, Qt::white, 60), qPrintable(QString::number(i)));
        }
        // The shadow darkens the picture just beyond the strip, not far away.
        const QRgb shaded = zig->pixel(int(std::lround(20 * t)), int(p - 0.5 * s - 2));
        QVERIFY(qRed(shaded) < grey.red() - 3 && qBlue(shaded) < grey.blue() - 3);
        QVERIFY(near(zig->pixel(600, 100), grey, 0));
        QVERIFY(near(zig->pixel(600, 200), grey, 0));
    }

    // Cuts apply in list order on the picture left by the earlier ones; one that
    // fails is passed over.
    void listOfCuts() {
        const QImage picture = coded(1000, 600);
        QCOMPARE(Cutter::apply(picture, QList<Cut>{}), picture);

        const QList<Cut> cuts{cut(true, 100, 250), cut(true, 0, 850), cut(false, 0, 50), cut(true, 700, 800)};
        const QImage out = Cutter::apply(picture, cuts);
        QCOMPARE(out.size(), QSize(750, 550));
        QCOMPARE(originAt(out, 99, 0), QPoint(99, 50));
        QCOMPARE(originAt(out, 100, 0), QPoint(250, 50));
        // Column 700 of the once-cut picture is column 850 of the original.
        QCOMPARE(originAt(out, 699, 10), QPoint(849, 60));
        QCOMPARE(originAt(out, 700, 10), QPoint(950, 60));
    }

    // Points and rectangles move across the band: past the band they close up,
    // inside it they fall onto the joint, before it they stay.
    void mapsAcrossBand_data() {
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<QPointF>("before");
        QTest::addColumn<QPointF>("after");
        QTest::newRow("past") << true << QPointF(300, 7) << QPointF(150, 7);
        QTest::newRow("inside") << true << QPointF(180, -3) << QPointF(100, -3);
        QTest::newRow("at start") << true << QPointF(100, 9) << QPointF(100, 9);
        QTest::newRow("at end") << true << QPointF(250, 9) << QPointF(100, 9);
        QTest::newRow("before") << true << QPointF(40, 500) << QPointF(40, 500);
        QTest::newRow("rows past") << false << QPointF(300, 300) << QPointF(300, 150);
        QTest::newRow("rows inside") << false << QPointF(300, 249.5) << QPointF(300, 100);
    }
    void mapsAcrossBand() {
        QFETCH(bool, vertical);
        QFETCH(QPointF, before);
        QFETCH(QPointF, after);
        const Cut c = cut(vertical, 100, 250);
        Annotation a;
        a.kind = Annotation::Kind::patch;
        a.start = before;
        a.end = QPointF(0, 0);
        a.points = {before, QPointF(10, 10)};
        const Annotation m = c.map(a);
        QCOMPARE(m.start, after);
        QCOMPARE(m.end, QPointF(0, 0));
        QCOMPARE(m.points, (QList<QPointF>{after, QPointF(10, 10)}));
        QCOMPARE(m.id, a.id);
    }

    void mapsRectangle() {
        const Cut c = cut(true, 100, 250);
        QCOMPARE(c.map(QRectF(90, 5, 170, 20)), QRectF(90, 5, 20, 20));
        QCOMPARE(c.map(QRectF(260, 5, -170, 20)), QRectF(90, 5, 20, 20));  // normalised first
        QCOMPARE(c.map(QRectF(120, 5, 100, 20)), QRectF(100, 5, 0, 20));
        QCOMPARE(cut(false, 10, 20).map(QRectF(0, 30, 5, 5)), QRectF(0, 20, 5, 5));
    }
};

QTEST_MAIN(CutterTest)
#include "CutterTest.moc"
