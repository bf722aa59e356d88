/*
 * Tests Gaussian blurring, casting a tinted shadow from a picture, and painting a shape with its
 * shadow beneath. Expected values at soft edges come from the normal distribution in phi, with a
 * few levels of tolerance, while flat areas are compared exactly. The painting tests share one
 * white square, so its shadow's bounds follow from the offset alone. Qt Test runs the slots on
 * their own pictures, calling each _data slot first to supply rows for the slot it is named after.
 */
#include "model/Shadow.h"

#include <QPainter>
#include <QTest>

#include <cmath>

using namespace pictova;

namespace {

QImage transparent(int w, int h) {
    QImage img(w, h, QImage::Format_RGBA8888_Premultiplied);
    // A new QImage holds uninitialised memory, so without this fill the alpha checks outside the
    // drawn shapes would read garbage.
    img.fill(Qt::transparent);
    return img;
}

int alphaAt(const QImage& img, int x, int y) { return qAlpha(img.pixel(x, y)); }

// Fraction of a unit Gaussian below z.
double phi(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

// A white square of side 60 at (50, 50) on a 200 x 200 target.
void drawSquare(QPainter& p) { p.fillRect(QRectF(50, 50, 60, 60), Qt::white); }

QImage renderSquare(double blur, QPointF offset) {
    QImage img = transparent(200, 200);
    QPainter p(&img);
    Shadow::paint(p, {offset, blur, QColor(0, 0, 0)}, drawSquare);
    return img;
}

}  // namespace

class ShadowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The blur of a straight edge follows the Gaussian's cumulative profile,
    // along rows and along columns, and leaves a uniform interior untouched.
    void blurFollowsGaussian_data() {
        QTest::addColumn<double>("sigma");
        QTest::newRow("small") << 1.5;
        QTest::newRow("medium") << 4.0;
        QTest::newRow("large") << 12.0;
    }
    void blurFollowsGaussian() {
        QFETCH(double, sigma);
        // The square is 2 * margin wide, so its centre lies at least 8 sigma from each edge and
        // must keep the exact colour after blurring.
        const int margin = int(std::ceil(8 * sigma));
        const int side = 4 * margin;
        QImage img = transparent(side, side);
        const QRgb colour = qRgba(200, 40, 10, 255);
        // The temporary painter ends with this statement, so the drawing is finished before the
        // picture is blurred.
        QPainter(&img).fillRect(QRect(margin, margin, side - 2 * margin, side - 2 * margin), QColor(colour));

        const QImage out = Shadow::blurred(img, sigma);
        QCOMPARE(out.size(), img.size());
        QCOMPARE(out.format(), QImage::Format_RGBA8888_Premultiplied);
        QCOMPARE(out.pixel(side / 2, side / 2), colour);

        const int mid = side / 2;
        for (double d : {-2.0, -1.0, -0.5, 0.5, 1.0, 2.0}) {
            // The pixel whose centre lies about d sigma inside the edge at `margin`.
            const int x = int(std::floor(margin + d * sigma));
            // Flooring moves the sample off d, so the expected value uses the pixel centre's real
            // distance. With sigma 1.5 and d = 0.5, margin is 12, x is 12 and dist is 0.5 / 1.5 =
            // 0.33.
            const double dist = (x + 0.5 - margin) / sigma;
            const double want = 255 * phi(dist);
            QVERIFY2(std::abs(alphaAt(out, x, mid) - want) <= 8,
                     qPrintable(QStringLiteral("row d=%1 got %2 want %3").arg(d).arg(alphaAt(out, x, mid)).arg(want)));
            QVERIFY2(std::abs(alphaAt(out, mid, x) - want) <= 8,
                     qPrintable(QStringLiteral("column d=%1 got %2 want %3").arg(d).arg(alphaAt(out, mid, x)).arg(want)));
        }
        // Premultiplied channels stay consistent with alpha.
        const QRgb edge = out.pixel(margin, mid);
        QVERIFY(qRed(edge) <= qAlpha(edge));
    }

    void zeroSigmaAndNullPictureAreUntouched() {
        QImage img = transparent(5, 4);
        img.setPixel(2, 2, qRgba(10, 20, 30, 255));
        QCOMPARE(Shadow::blurred(img, 0), img);
        // A negative sigma counts as no blur, just like zero.
        QCOMPARE(Shadow::blurred(img, -3), img);
        QVERIFY(Shadow::blurred(QImage(), 5).isNull());
        QVERIFY(Shadow::cast(QImage(), {QPointF(), 4, Qt::black}).isNull());
    }

    void castGrowsTintsAndPlaces() {
        QImage shape = transparent(40, 30);
        shape.fill(Qt::white);
        const Shadow::Params params{QPointF(3, -2), 8, QColor(255, 0, 0, 128)};
        QPoint origin;
        const QImage s = Shadow::cast(shape, params, &origin);
        const int e = Shadow::spread(Shadow::sigmaForBlur(8));
        QVERIFY(e >= 8);  // at least two standard deviations of reach
        QCOMPARE(s.size(), QSize(40 + 2 * e, 30 + 2 * e));
        // The origin is the offset less the margin e that the blur adds on the left and top.
        QCOMPARE(origin, QPoint(-e + 3, -e - 2));
        const QRgb centre = s.pixel(s.width() / 2, s.height() / 2);
        QCOMPARE(qAlpha(centre), 128);
        // The channels are premultiplied, so full red at alpha 128 reads as 128.
        QCOMPARE(qRed(centre), 128);
        QCOMPARE(qGreen(centre), 0);
        QCOMPARE(alphaAt(s, 0, 0), 0);
        // A sharp shadow keeps the shape's size.
        QCOMPARE(Shadow::cast(shape, {QPointF(), 0, Qt::black}).size(), shape.size());
    }

    void sharpShadowLiesAtTheOffset() {
        // The shadow covers x 70 to 130 and y 80 to 140, overlapping the square, which ends at
        // 110. Pixel (80, 80) lies in both and must show the square on top.
        const QImage img = renderSquare(0, QPointF(20, 30));
        QCOMPARE(img.pixel(80, 80), qRgba(255, 255, 255, 255));   // the square
        QCOMPARE(img.pixel(120, 130), qRgba(0, 0, 0, 255));       // shadow only
        QCOMPARE(alphaAt(img, 45, 45), 0);
        QCOMPARE(alphaAt(img, 131, 141), 0);                      // past the shadow
    }

    void softShadowFadesAcrossItsEdge() {
        const QImage img = renderSquare(8, QPointF(20, 30));  // sigma 4
        // Shadow spans x 70..130, y 80..140; pixel 130's centre is half a
        // pixel outside the right edge.
        const int want = int(std::lround(255 * phi(-0.5 / 4)));
        QVERIFY2(std::abs(alphaAt(img, 130, 110) - want) <= 10, qPrintable(QString::number(alphaAt(img, 130, 110))));
        QVERIFY(alphaAt(img, 120, 110) > 245);
        QVERIFY(alphaAt(img, 145, 110) < 5);
        QVERIFY(alphaAt(img, 112, 60) < 5);  // above the shadow's top edge
        QCOMPARE(img.pixel(80, 80), qRgba(255, 255, 255, 255));
    }

    // Transform, bounds hint and painter ratio change nothing in the result.
    void sameResultWithTransformsAndHints_data() {
        QTest::addColumn<int>("variant");
        QTest::newRow("scaled painter") << 0;
        QTest::newRow("bounds hint") << 1;
        QTest::newRow("scaled with hint") << 2;
        QTest::newRow("pixel ratio 2") << 3;
    }
    void sameResultWithTransformsAndHints() {
        QFETCH(int, variant);
        const QImage want = renderSquare(6, QPointF(-7, 9));
        QImage img = transparent(200, 200);
        if (variant == 3) img.setDevicePixelRatio(2);
        QPainter p(&img);
        const bool scaled = variant == 0 || variant == 2;
        if (scaled) p.scale(2, 2);
        // With a scale or pixel ratio of 2, the halved rectangle lands on the same device pixels,
        // 50 to 110. Offset and blur stay unhalved because they count in device pixels.
        const QRectF r = scaled || variant == 3 ? QRectF(25, 25, 30, 30) : QRectF(50, 50, 60, 60);
        auto draw = [r](QPainter& q) { q.fillRect(r, Qt::white); };
        // The hint is given in the painter's logical coordinates, like the drawing itself.
        Shadow::paint(p, {QPointF(-7, 9), 6, Qt::black}, draw, variant == 1 || variant == 2 ? r : QRectF());
        p.end();
        img.setDevicePixelRatio(1);
        QCOMPARE(img, want);
    }

    void clipAndInvisibleSpec() {
        QImage img = transparent(200, 200);
        {
            QPainter p(&img);
            p.setClipRect(0, 0, 115, 200);
            Shadow::paint(p, {QPointF(20, 30), 0, Qt::black}, drawSquare);
        }
        // Column 112 is right of the square yet inside the clip at 115, so only the shadow can
        // make it opaque.
        QCOMPARE(alphaAt(img, 112, 130), 255);
        QCOMPARE(alphaAt(img, 120, 130), 0);  // clipped away

        QImage plain = transparent(200, 200);
        {
            QPainter p(&plain);
            Shadow::paint(p, {QPointF(20, 30), 5, QColor(0, 0, 0, 0)}, drawSquare);
        }
        QCOMPARE(alphaAt(plain, 120, 130), 0);
        // A fully transparent shadow colour drops the shadow, but the shape must still be drawn.
        QCOMPARE(alphaAt(plain, 80, 80), 255);
    }
};

// Filling rectangles in a QImage needs no GUI application; drawing text would.
QTEST_GUILESS_MAIN(ShadowTest)
#include "ShadowTest.moc"
