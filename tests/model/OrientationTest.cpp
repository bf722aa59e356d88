#include "model/CaptureDoc.h"
#include "model/Renderer.h"

#include "support/Pictures.h"

#include <QTest>

#include <cmath>

using namespace pictova;
using namespace pictova::test;

Q_DECLARE_METATYPE(pictova::Orientation)
Q_DECLARE_METATYPE(pictova::PictureFilter)

namespace {

Orientation o(int turns, bool flipped) { return Orientation{turns, flipped}; }

const QSizeF kSize(300, 200);

}  // namespace

class OrientationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void composes_data() {
        QTest::addColumn<Orientation>("current");
        QTest::addColumn<Orientation>("op");
        QTest::addColumn<Orientation>("expected");
        QTest::newRow("turn, turn") << o(1, false) << o(1, false) << o(2, false);
        QTest::newRow("full circle") << o(3, false) << o(1, false) << o(0, false);
        QTest::newRow("turn when mirrored") << o(1, true) << o(1, false) << o(0, true);
        QTest::newRow("mirror") << o(0, false) << o(0, true) << o(0, true);
        QTest::newRow("mirror twice") << o(0, true) << o(0, true) << o(0, false);
        QTest::newRow("negative turns") << o(-1, false) << o(1, false) << o(0, false);
        QTest::newRow("damaged count") << o(7, true) << o(-3, true) << o(2, false);
    }
    void composes() {
        QFETCH(Orientation, current);
        QFETCH(Orientation, op);
        QFETCH(Orientation, expected);
        QCOMPARE(current.then(op), expected);
    }

    // Composition agrees with applying the two steps one after the other.
    void compositionMatchesSteps() {
        const QImage picture = coded(30, 20);
        for (int t1 = 0; t1 < 4; ++t1)
            for (bool f1 : {false, true})
                for (int t2 = 0; t2 < 4; ++t2)
                    for (bool f2 : {false, true}) {
                        const Orientation a = o(t1, f1), b = o(t2, f2);
                        QCOMPARE(a.then(b).apply(picture), b.apply(a.apply(picture)));
                    }
    }

    void mapsPoint_data() {
        QTest::addColumn<Orientation>("orientation");
        QTest::addColumn<QPointF>("expected");
        QTest::newRow("none") << o(0, false) << QPointF(10, 20);
        QTest::newRow("one turn") << o(1, false) << QPointF(180, 10);
        QTest::newRow("two turns") << o(2, false) << QPointF(290, 180);
        QTest::newRow("three turns") << o(3, false) << QPointF(20, 290);
        QTest::newRow("mirror") << o(0, true) << QPointF(290, 20);
        QTest::newRow("turn and mirror") << o(1, true) << QPointF(20, 10);
        QTest::newRow("minus one") << o(-1, false) << QPointF(20, 290);
        QTest::newRow("five") << o(5, false) << QPointF(180, 10);
    }
    void mapsPoint() {
        QFETCH(Orientation, orientation);
        QFETCH(QPointF, expected);
        QCOMPARE(orientation.map(QPointF(10, 20), kSize), expected);
    }

    void mapsRectangle() {
        QCOMPARE(o(1, false).map(QRectF(10, 20, 50, 30), kSize), QRectF(150, 10, 30, 50));
        QCOMPARE(o(0, true).map(QRectF(10, 20, 50, 30), kSize), QRectF(240, 20, 50, 30));
        QCOMPARE(o(2, false).map(QRectF(60, 50, -50, -30), kSize), QRectF(240, 150, 50, 30));
    }

    // Each kind reads its fields its own way.
    void mapsMarks() {
        Annotation arrow;
        arrow.kind = Annotation::Kind::pen;
        arrow.start = QPointF(10, 20);
        arrow.end = QPointF(30, 40);
        arrow.points = {QPointF(10, 20), QPointF(0, 0)};
        const Annotation a = o(1, false).map(arrow, kSize);
        QCOMPARE(a.start, QPointF(180, 10));
        QCOMPARE(a.end, QPointF(160, 30));
        QCOMPARE(a.points, (QList<QPointF>{QPointF(180, 10), QPointF(200, 0)}));

        Annotation step;
        step.kind = Annotation::Kind::step;
        step.start = QPointF(10, 20);
        step.end = QPointF(99, 98);
        step.points = {QPointF(1, 2)};
        const Annotation s = o(3, true).map(step, kSize);
        QCOMPARE(s.start, o(3, true).map(QPointF(10, 20), kSize));
        QCOMPARE(s.end, step.end);
        QCOMPARE(s.points, step.points);

        Annotation patch;
        patch.kind = Annotation::Kind::patch;
        patch.start = QPointF(30, 30);
        patch.end = QPointF(10, 10);
        patch.points = {QPointF(100, 0)};
        const Annotation p = o(1, false).map(patch, kSize);
        QCOMPARE(QRectF(p.start, p.end), QRectF(170, 10, 20, 20));
        QCOMPARE(p.points, (QList<QPointF>{QPointF(0, 100)}));

        patch.points.clear();
        QCOMPARE(o(2, false).map(patch, kSize).points, (QList<QPointF>{QPointF(0, 0)}));
    }

    // A text mark stays upright and keeps its size; its centre goes where the
    // old centre went.
    void mapsTextByCentre_data() {
        QTest::addColumn<Orientation>("orientation");
        QTest::addColumn<bool>("callout");
        QTest::newRow("one turn") << o(1, false) << false;
        QTest::newRow("mirror, callout") << o(0, true) << true;
        QTest::newRow("three turns mirrored") << o(3, true) << false;
    }
    void mapsTextByCentre() {
        QFETCH(Orientation, orientation);
        QFETCH(bool, callout);
        Annotation text;
        text.kind = Annotation::Kind::text;
        text.text = QStringLiteral("Two\nlines of text");
        text.fontSize = 20;
        text.filled = callout;
        text.start = QPointF(40, 30);
        text.end = QPointF(5, 6);
        const QRectF before = Renderer::textBounds(text);
        const Annotation m = orientation.map(text, kSize);
        const QRectF after = Renderer::textBounds(m);
        QCOMPARE(after.size(), before.size());
        const QPointF centre = orientation.map(before.center(), kSize);
        QVERIFY(std::abs(after.center().x() - centre.x()) < 1e-9);
        QVERIFY(std::abs(after.center().y() - centre.y()) < 1e-9);
        QCOMPARE(m.end, text.end);
        QCOMPARE(m.text, text.text);
    }

    // Every pixel of the turned picture comes from the place that the point
    // rule gives for its centre; sizes swap on odd turns.
    void turnsPicture_data() {
        QTest::addColumn<Orientation>("orientation");
        for (int t = -1; t < 5; ++t)
            for (bool f : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("%1%2").arg(t).arg(f ? " mirrored" : ""))) << o(t, f);
    }
    void turnsPicture() {
        QFETCH(Orientation, orientation);
        const QImage picture = coded(300, 200);
        const QImage out = orientation.apply(picture);
        const bool odd = orientation.quarterTurns() % 2 == 1;
        QCOMPARE(out.size(), odd ? QSize(200, 300) : QSize(300, 200));
        QCOMPARE(out.format(), QImage::Format_RGBA8888_Premultiplied);
        for (int y = 0; y < 200; y += 13)
            for (int x = 0; x < 300; x += 17) {
                const QPointF c = orientation.map(QPointF(x + 0.5, y + 0.5), kSize);
                QCOMPARE(originAt(out, int(c.x()), int(c.y())), QPoint(x, y));
            }
    }

    void oneTurnTopLeftComesFromBottomLeft() {
        const QImage out = o(1, false).apply(coded(300, 200));
        QCOMPARE(originAt(out, 0, 0), QPoint(0, 199));
    }

    // Inverting twice gives the picture back exactly, alpha included.
    void invertTwiceIsIdentity() {
        QImage picture = coded(64, 48);
        picture.setPixelColor(3, 3, QColor(200, 100, 50, 128));
        picture.setPixelColor(4, 3, QColor(0, 0, 0, 0));
        const QImage once = apply(PictureFilter::invert, picture);
        QVERIFY(once != picture);
        QCOMPARE(qRed(once.pixel(10, 0)), 255 - 10);
        QCOMPARE(apply(PictureFilter::invert, once), picture);
    }

    // Shared properties of every filter: same size, alpha kept, transparent
    // pixels stay transparent; and the look of each one.
    void filters_data() {
        QTest::addColumn<PictureFilter>("filter");
        for (PictureFilter f : allPictureFilters()) QTest::newRow(qPrintable(pictureFilterName(f))) << f;
    }
    void filters() {
        QFETCH(PictureFilter, filter);
        QImage picture = coded(40, 30);
        picture.setPixelColor(0, 0, QColor(0, 0, 0, 0));
        picture.setPixelColor(1, 0, QColor(120, 200, 40, 100));
        picture.setPixelColor(2, 0, QColor(128, 128, 128));
        picture.setPixelColor(3, 0, QColor(40, 40, 40));
        picture.setPixelColor(4, 0, QColor(220, 220, 220));
        picture.setPixelColor(5, 0, QColor(200, 60, 40));
        const QImage out = apply(filter, picture);
        QCOMPARE(out.size(), picture.size());
        QCOMPARE(out.pixel(0, 0), 0u);
        QCOMPARE(qAlpha(out.pixel(1, 0)), 100);
        auto c = [&](int x) { return out.pixelColor(x, 0); };
        const QColor grey = c(2), dark = c(3), light = c(4), red = c(5);
        switch (filter) {
        case PictureFilter::none:
            QCOMPARE(out.cacheKey(), picture.cacheKey());
            break;
        case PictureFilter::grayscale:
            for (int y = 0; y < out.height(); ++y)
                for (int x = 0; x < out.width(); ++x) {
                    const QRgb px = out.pixel(x, y);
                    QVERIFY(qRed(px) == qGreen(px) && qGreen(px) == qBlue(px));
                }
            QVERIFY(light.red() > grey.red() && grey.red() > dark.red());
            break;
        case PictureFilter::sepia:
            QVERIFY(grey.red() > grey.green() + 10 && grey.green() > grey.blue() + 10);
            break;
        case PictureFilter::invert:
            QCOMPARE(dark, QColor(215, 215, 215));
            break;
        case PictureFilter::contrast:
            QVERIFY(dark.red() < 40 && light.red() > 220);
            QVERIFY(red.red() - red.green() > 200 - 60);  // a little more saturated
            break;
        case PictureFilter::fade:
            QVERIFY(dark.red() > 40 && light.red() - dark.red() < 220 - 40);
            QVERIFY(red.red() - red.green() < 200 - 60);  // washed out
            break;
        }
    }

    // A name that is not a filter means no filter.
    void unknownNameLeavesPicture() {
        CaptureDoc doc;
        doc.filter = QStringLiteral("vintage");
        const QImage picture = coded(20, 20);
        QCOMPARE(apply(doc.pictureFilter(), picture).cacheKey(), picture.cacheKey());
        doc.filter = QStringLiteral("sepia");
        QVERIFY(apply(doc.pictureFilter(), picture) != picture);
    }
};

QTEST_MAIN(OrientationTest)
#include "OrientationTest.moc"
