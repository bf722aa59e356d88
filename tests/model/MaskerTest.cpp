/*
 * Checks the masks and sampled colours that Masker makes from small pictures whose right answers
 * can be worked out by hand. A typical test paints a picture, calls one Masker function and probes
 * single bytes of the grey mask, where 0 means dropped and 255 kept. An empty optional stands for
 * no result, so the tests check it before they read pixels from the mask. The subject tests
 * instead measure how far the found area overlaps the shape that was painted.
 */
#include "model/Masker.h"

#include <QPainter>
#include <QPainterPath>
#include <QTest>

using namespace pictova;

namespace {

// Starts each picture from one flat colour, so that a test only adds the pixels it is about. The
// format stores colour multiplied by alpha, which matters once a test sets half-transparent
// pixels.
QImage filled(int w, int h, QColor c) {
    QImage img(w, h, QImage::Format_RGBA8888_Premultiplied);
    img.fill(c);
    return img;
}

// Reads one byte per pixel straight from the row, so it fits 8-bit masks only, and x and y must
// lie inside the mask because nothing here checks them.
int grey(const QImage& mask, int x, int y) { return mask.constScanLine(y)[x]; }

// A 10 x 10 white picture with a black square ring from 2 to 7 that encloses
// a white 4 x 4 hole (3..6).
QImage ringPicture() {
    QImage img = filled(10, 10, Qt::white);
    for (int i = 2; i <= 7; ++i) {
        for (QPoint p : {QPoint(i, 2), QPoint(i, 7), QPoint(2, i), QPoint(7, i)}) img.setPixelColor(p, Qt::black);
    }
    return img;
}

}  // namespace

// Qt Test runs each private slot as a test and calls it once for each row of the slot with the
// same name plus _data. A failed QVERIFY or QCOMPARE returns from the slot at once, so a check
// placed early guards the dereferences after it.
class MaskerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void toleranceBytes_data() {
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<int>("bytes");
        // A tolerance is a share of 255 and ends as a whole number of byte steps: 0.08 * 255 =
        // 20.4 gives 20, while 3.0 would be 765 and is held at 255.
        QTest::newRow("zero") << 0.0 << 0;
        QTest::newRow("0.08") << 0.08 << 20;
        QTest::newRow("negative") << -0.5 << 0;
        QTest::newRow("above one") << 3.0 << 255;
        // NaN fails every comparison and has no defined conversion to int, so it needs a defined
        // outcome of its own, here the strictest tolerance.
        QTest::newRow("nan") << std::nan("") << 0;
    }
    void toleranceBytes() {
        QFETCH(double, tolerance);
        QFETCH(int, bytes);
        QCOMPARE(Masker::toleranceBytes(tolerance), bytes);
    }

    // Probes of the ring picture's mask against white, connected or not.
    void colorMaskRing_data() {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("value");
        QTest::newRow("all: outside dropped") << false << QPoint(0, 0) << 0;
        QTest::newRow("all: hole dropped") << false << QPoint(4, 4) << 0;
        // A kept pixel loses an eighth of 255 for each of its four direct neighbours that is
        // dropped. The corner (2, 2) has (1, 2) and (2, 1) dropped, and 255 * 6 / 8 = 191.25 gives
        // 191.
        QTest::newRow("all: ring corner, 2 dropped") << false << QPoint(2, 2) << 191;
        QTest::newRow("all: ring side, 2 dropped") << false << QPoint(4, 2) << 191;
        QTest::newRow("connected: outside dropped") << true << QPoint(9, 9) << 0;
        // With connected set, only matching pixels reachable from the picture's border are
        // dropped. The ring shuts the hole off, so it stays although it is just as white as the
        // outside.
        QTest::newRow("connected: hole kept") << true << QPoint(4, 4) << 255;
        QTest::newRow("connected: hole next to ring kept") << true << QPoint(3, 3) << 255;
        QTest::newRow("connected: ring corner") << true << QPoint(2, 2) << 191;
        // Here (4, 1) outside is dropped but (4, 3) in the hole is kept, so one eighth goes: 255 *
        // 7 / 8 = 223.125 gives 223. Without connected the same pixel has both dropped and reads
        // 191.
        QTest::newRow("connected: ring side, 1 dropped") << true << QPoint(4, 2) << 223;
    }
    void colorMaskRing() {
        QFETCH(bool, connected);
        QFETCH(QPoint, at);
        QFETCH(int, value);
        const auto mask = Masker::colorMask(ringPicture(), RGBA(1, 1, 1), 0, connected);
        QVERIFY(mask);
        // The format is checked before any pixel is read, since grey() takes one byte as one
        // pixel.
        QCOMPARE(mask->format(), QImage::Format_Grayscale8);
        QCOMPARE(mask->size(), QSize(10, 10));
        QCOMPARE(grey(*mask, at.x(), at.y()), value);
    }

    void colorMaskNothingMatched() {
        // Blue is a full 255 away from white in red and from black in blue, far beyond the 25
        // steps that 0.1 allows, so both modes must return no mask rather than one that keeps
        // everything.
        for (bool connected : {false, true})
            QVERIFY(!Masker::colorMask(ringPicture(), RGBA(0, 0, 1), 0.1, connected));
        // Connected: black occurs only inside, away from the border.
        QImage img = filled(6, 6, Qt::white);
        img.setPixelColor(3, 3, Qt::black);
        QVERIFY(!Masker::colorMask(img, RGBA(0, 0, 0), 0, true));
        QVERIFY(Masker::colorMask(img, RGBA(0, 0, 0), 0, false));
        QVERIFY(!Masker::colorMask(QImage(), RGBA(0, 0, 0), 0, false));
    }

    void colorMaskTolerance_data() {
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<int>("value");
        // The grey 250 is 5 below white. 0.02 * 255 = 5.1 allows 5 steps and drops it; 0.01 * 255
        // = 2.55 is too little, so it stays.
        QTest::newRow("T 5 matches a difference of 5") << 0.02 << 0;
        QTest::newRow("T 2 does not") << 0.01 << 255;
        QTest::newRow("negative acts as 0") << -1.0 << 255;
    }
    void colorMaskTolerance() {
        QFETCH(double, tolerance);
        QFETCH(int, value);
        QImage img = filled(5, 5, QColor(250, 250, 250));
        // If no pixel matched, colorMask would return nothing and the rows that expect 255 would
        // fail at the QVERIFY below.
        img.setPixelColor(0, 0, Qt::white);  // something always matches
        const auto mask = Masker::colorMask(img, RGBA(1, 1, 1), tolerance, false);
        QVERIFY(mask);
        QCOMPARE(grey(*mask, 0, 0), 0);
        QCOMPARE(grey(*mask, 4, 4), value);  // frame pixel: never feathered
    }

    void colorMaskFeatherAndFrame() {
        // A grey picture whose white pixels are dropped: (2,2) keeps with four
        // dropped neighbours, (2,4)... see below.
        QImage img = filled(7, 7, Qt::white);
        img.setPixelColor(2, 2, Qt::gray);  // isolated: 4 dropped neighbours
        img.setPixelColor(4, 4, Qt::gray);  // with (4,5) kept below: 3 dropped
        img.setPixelColor(4, 5, Qt::gray);
        img.setPixelColor(0, 3, Qt::gray);  // in the outer column
        const auto mask = Masker::colorMask(img, RGBA(1, 1, 1), 0, false);
        QVERIFY(mask);
        // All four neighbours are dropped, the most a pixel can lose: 255 * 4 / 8 = 127.5 rounds
        // up to 128. An isolated pixel therefore never fades below half.
        QCOMPARE(grey(*mask, 2, 2), 128);
        // Three dropped neighbours leave 255 * 5 / 8 = 159.375, so 159.
        QCOMPARE(grey(*mask, 4, 4), 159);
        // Its neighbours (0, 2), (0, 4) and (1, 3) are all dropped, yet it stays at 255, because
        // pixels in the outermost rows and columns are not feathered.
        QCOMPARE(grey(*mask, 0, 3), 255);
        QCOMPARE(grey(*mask, 1, 1), 0);
        // Everything matches with tolerance 1: all dropped.
        const auto all = Masker::colorMask(img, RGBA(1, 1, 1), 1, true);
        QVERIFY(all);
        QCOMPARE(grey(*all, 2, 2), 0);
        QCOMPARE(grey(*all, 0, 3), 0);
        // Two rows high: returned unfeathered.
        QImage flat = filled(5, 2, Qt::white);
        flat.setPixelColor(2, 0, Qt::gray);
        // With two rows, every pixel belongs to the outer frame, so the grey one keeps 255 despite
        // three dropped neighbours.
        QCOMPARE(grey(*Masker::colorMask(flat, RGBA(1, 1, 1), 0, false), 2, 0), 255);
    }

    void floodMaskSeeds_data() {
        QTest::addColumn<QPointF>("seed");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QPoint>("marked");
        QTest::newRow("column -1") << QPointF(-1, 3) << false << QPoint();
        // Rounding is toward zero, so -0.5 still lands in column 0. Rounding down would give -1
        // and reject the seed.
        QTest::newRow("-0.5 truncates to 0") << QPointF(-0.5, 3.2) << true << QPoint(0, 3);
        QTest::newRow("one past the width") << QPointF(8, 0) << false << QPoint();
        QTest::newRow("one past the height") << QPointF(0, 6) << false << QPoint();
        QTest::newRow("not finite") << QPointF(std::nan(""), 1) << false << QPoint();
        QTest::newRow("last pixel") << QPointF(7.9, 5.9) << true << QPoint(7, 5);
    }
    void floodMaskSeeds() {
        QFETCH(QPointF, seed);
        QFETCH(bool, found);
        QFETCH(QPoint, marked);
        // Left half red, right half blue.
        QImage img = filled(8, 6, Qt::red);
        // The painter is a temporary that ends with this statement, so the drawing is complete
        // before the image is read.
        QPainter(&img).fillRect(4, 0, 4, 6, Qt::blue);
        const auto mask = Masker::floodMask(img, seed, 0);
        QCOMPARE(bool(mask), found);
        // A rejected seed gives an empty optional, which must not be dereferenced below.
        if (!found) return;
        QCOMPARE(grey(*mask, marked.x(), marked.y()), 255);
        const int other = marked.x() < 4 ? 5 : 1;  // the other half stays out
        QCOMPARE(grey(*mask, other, marked.y()), 0);
    }

    void floodMaskComparesWithSeedColour() {
        // A gradient whose neighbours differ by 4: with T = 12 the region
        // reaches only the columns within 12 of the seed.
        QImage img(20, 3, QImage::Format_RGBA8888_Premultiplied);
        for (int x = 0; x < 20; ++x)
            for (int y = 0; y < 3; ++y) img.setPixelColor(x, y, QColor(4 * x, 0, 0));
        // The seed column 5 has red 20, so columns 2 (red 8) to 8 (red 32) are within 12, and
        // columns 1 and 9 differ by 16. Comparing each pixel with its neighbour instead would
        // flood the whole width, as each step is only 4. The added 1e-6 keeps a truncated 12 from
        // falling to 11 through rounding error.
        const auto mask = Masker::floodMask(img, QPointF(5, 1), 12.0 / 255 + 1e-6);
        QVERIFY(mask);
        QCOMPARE(grey(*mask, 2, 0), 255);
        QCOMPARE(grey(*mask, 8, 2), 255);
        QCOMPARE(grey(*mask, 1, 1), 0);
        QCOMPARE(grey(*mask, 9, 1), 0);
        // Regions touching only diagonally stay apart.
        QImage diag = filled(3, 3, Qt::black);
        diag.setPixelColor(0, 0, Qt::white);
        diag.setPixelColor(1, 1, Qt::white);
        const auto d = Masker::floodMask(diag, QPointF(0, 0), 0);
        QCOMPARE(grey(*d, 1, 1), 0);
    }

    void surroundColor() {
        QImage img = filled(20, 20, Qt::blue);
        QPainter(&img).fillRect(4, 4, 12, 12, Qt::red);
        // The frame of (2, 2)-(18, 18) is all blue.
        QCOMPARE(Masker::surroundColor(img, QRectF(5, 5, 10, 10)), RGBA(0, 0, 1));
        // Grown by 3 on each side, this rectangle begins at 27 and misses the 20 x 20 picture.
        // With nothing to sample the answer is white, as it is for a null picture or a NaN
        // coordinate.
        QCOMPARE(Masker::surroundColor(img, QRectF(30, 30, 5, 5)), RGBA(1, 1, 1));
        QCOMPARE(Masker::surroundColor(QImage(), QRectF(0, 0, 5, 5)), RGBA(1, 1, 1));
        // A reversed rectangle is the same rectangle; an empty one at (10, 10)
        // still samples the frame of (7, 7)-(13, 13), all red.
        QCOMPARE(Masker::surroundColor(img, QRectF(15, 15, -10, -10)), RGBA(0, 0, 1));
        QCOMPARE(Masker::surroundColor(img, QRectF(10, 10, 0, 0)), RGBA(1, 0, 0));
        QCOMPARE(Masker::surroundColor(img, QRectF(qQNaN(), 5, 10, 10)), RGBA(1, 1, 1));

        // At the corner the clipped crop is 4 x 4: every pixel counts.
        QImage corner = filled(20, 20, Qt::white);
        QPainter(&corner).fillRect(0, 0, 2, 4, Qt::black);
        // The rectangle spans -5 to 1, grows to -8 to 4 and is clipped to 0 to 4. Two of its four
        // columns are black, so the plain average is 0.5.
        const RGBA c = Masker::surroundColor(corner, QRectF(-5, -5, 6, 6));
        QCOMPARE(c, RGBA(0.5, 0.5, 0.5));

        // A fractional rectangle widens to whole pixels: (0.5..7.5) covers 0..7.
        QImage stripes = filled(20, 20, Qt::white);
        QPainter(&stripes).fillRect(0, 0, 1, 20, Qt::black);
        const RGBA s = Masker::surroundColor(stripes, QRectF(3.5, 3.5, 1, 1));
        QVERIFY(s.r < 1);  // column 0 was sampled
    }

    void edgeColor() {
        // Even columns red (two shades of one bucket), odd columns green.
        QImage img(1000, 10, QImage::Format_RGBA8888_Premultiplied);
        for (int x = 0; x < 1000; ++x) {
            // Columns 0, 4, 8 and so on get red 200, columns 2, 6, 10 and so on get 206. The two
            // are close enough to be counted together, while green forms a group of its own.
            const QColor c = x % 2 ? QColor(0, 200, 0) : QColor(x % 4 ? 206 : 200, 0, 0);
            for (int y = 0; y < 10; ++y) img.setPixelColor(x, y, c);
        }
        // Steps of 2 along the long sides sample only even columns.
        const auto c = Masker::edgeColor(img);
        QVERIFY(c);
        // Exactly zero shows that the result averages the winning group alone; the ten green
        // samples from the right column would otherwise leave a trace.
        QCOMPARE(c->g, 0.0);
        // Top and bottom rows give 500 samples of each shade, the left column
        // ten more of 200 (x = 0); the right column is green.
        QVERIFY(qAbs(c->r * 255 - (500 * 200 + 500 * 206 + 10 * 200) / 1010.0) < 1e-9);
        QCOMPARE(c->a, 1.0);
        QVERIFY(!Masker::edgeColor(QImage()));
        QCOMPARE(*Masker::edgeColor(filled(1, 1, Qt::cyan)), RGBA(0, 1, 1));
    }

    void colorAt() {
        QImage img = filled(4, 3, Qt::transparent);
        img.setPixelColor(3, 2, QColor(255, 128, 0));
        img.setPixelColor(1, 1, QColor(200, 100, 0, 128));
        QCOMPARE(*Masker::color(img, QPointF(3.9, 2.2)), RGBA(1, 128 / 255.0, 0));
        QVERIFY(!Masker::color(img, QPointF(4, 0)));
        QVERIFY(!Masker::color(img, QPointF(0, -1)));
        QCOMPARE(*Masker::color(img, QPointF(0, 0)), RGBA(0, 0, 0, 1));  // transparent reads black
        // A half-transparent pixel gives the colour it shows, not its
        // premultiplied bytes.
        const RGBA half = *Masker::color(img, QPointF(1, 1));
        // Storing 200 at alpha 128 keeps about 100, and dividing the alpha out again can be off by
        // one step, hence the margin. The returned alpha is 1 whatever the pixel's own alpha was.
        QVERIFY2(qAbs(half.r * 255 - 200) <= 1 && qAbs(half.g * 255 - 100) <= 1 && half.b == 0,
                 qPrintable(QString::number(half.r * 255)));
        QCOMPARE(half.a, 1.0);
        // At alpha 1 white is stored as the bytes 1, 1, 1, 1, so reading them without undoing the
        // multiplication would give nearly black.
        img.setPixelColor(2, 1, QColor(255, 255, 255, 1));
        QCOMPARE(*Masker::color(img, QPointF(2, 1)), RGBA(1, 1, 1));
    }

    void apply() {
        const QImage pic = filled(4, 4, Qt::red);
        QImage mask(4, 4, QImage::Format_Grayscale8);
        mask.fill(255);
        mask.setPixel(0, 0, qRgb(0, 0, 0));
        mask.setPixel(1, 0, qRgb(128, 128, 128));
        const QImage out = Masker::apply(pic, mask);
        QCOMPARE(out.size(), pic.size());
        QCOMPARE(qAlpha(out.pixel(0, 0)), 0);
        // The mask value becomes the alpha of the opaque picture; one step of slack allows for
        // rounding in the blend.
        QVERIFY(qAbs(qAlpha(out.pixel(1, 0)) - 128) <= 1);
        QCOMPARE(out.pixel(3, 3), qRgba(255, 0, 0, 255));
        // A smaller mask is stretched over the picture.
        QImage half(2, 1, QImage::Format_Grayscale8);
        half.setPixel(0, 0, qRgb(255, 255, 255));
        half.setPixel(1, 0, qRgb(0, 0, 0));
        const QImage big = Masker::apply(filled(40, 20, Qt::red), half);
        // The probes sit at the far ends of the 40 columns, so they hold whether the stretch
        // blends the two mask pixels in the middle or switches sharply.
        QCOMPARE(qAlpha(big.pixel(0, 10)), 255);
        QCOMPARE(qAlpha(big.pixel(39, 10)), 0);
        // Without a mask the picture comes back unchanged.
        QCOMPARE(Masker::apply(pic, QImage()), pic);
    }

    // A plain object on a plain or gradient background is cut out.
    void subjectMask_data() {
        QTest::addColumn<bool>("gradient");
        QTest::addColumn<bool>("ellipse");
        QTest::newRow("disc on plain grey") << false << true;
        QTest::newRow("card on gradient") << true << false;
        QTest::newRow("disc on gradient") << true << true;
    }
    void subjectMask() {
        QFETCH(bool, gradient);
        QFETCH(bool, ellipse);
        QImage img(900, 600, QImage::Format_RGBA8888_Premultiplied);
        QPainter p(&img);
        if (gradient) {
            QLinearGradient g(0, 0, 0, 600);
            g.setColorAt(0, QColor(40, 90, 200));
            g.setColorAt(1, QColor(235, 240, 250));
            p.fillRect(img.rect(), g);
        } else {
            p.fillRect(img.rect(), QColor(225, 225, 225));
        }
        // The same path is painted into a second, black image as the expected answer. That painter
        // has no antialiasing, so the truth is a hard edge, while the picture gets a soft one.
        QImage truth(img.size(), QImage::Format_Grayscale8);
        truth.fill(0);
        QPainter t(&truth);
        QPainterPath shape;
        if (ellipse)
            shape.addEllipse(QRectF(300, 150, 320, 280));
        else
            shape.addRoundedRect(QRectF(220, 120, 420, 330), 30, 30);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(shape, QColor(230, 110, 20));
        t.fillPath(shape, Qt::white);
        // Both painters must finish before the images they draw on are handed over and read.
        p.end();
        t.end();

        const auto mask = Masker::subjectMask(img);
        QVERIFY(mask);
        QCOMPARE(mask->size(), img.size());
        // Counts pixels in both shapes and pixels in at least one, each cut at half grey. Their
        // quotient is 1 for a perfect match and falls for missed as well as for surplus area: a
        // mask holding the whole shape plus a quarter more scores 1 / 1.25 = 0.8 and fails. The
        // painted shape is never empty, so the divisor is above zero.
        qint64 both = 0, either = 0;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                const bool a = grey(*mask, x, y) >= 128;
                const bool b = grey(truth, x, y) >= 128;
                both += a && b;
                either += a || b;
            }
        }
        const double iou = double(both) / double(either);
        QVERIFY2(iou >= 0.9, qPrintable(QString::number(iou)));
    }

    void subjectMaskFindsNothing() {
        QVERIFY(!Masker::subjectMask(filled(300, 200, QColor(30, 120, 90))));
        QImage grad(300, 200, QImage::Format_RGBA8888_Premultiplied);
        QPainter p(&grad);
        QLinearGradient g(0, 0, 300, 0);
        g.setColorAt(0, Qt::black);
        g.setColorAt(1, Qt::white);
        p.fillRect(grad.rect(), g);
        p.end();
        // Brightness runs from black to white here, but smoothly and without an object, so a wide
        // range of colours alone must not count as a subject.
        QVERIFY(!Masker::subjectMask(grad));
        QVERIFY(!Masker::subjectMask(QImage()));
        QVERIFY(!Masker::subjectMask(filled(3, 3, Qt::red)));
    }
};

// No GUI application is needed, since the tests only paint shapes and colours into QImages and
// draw no text.
QTEST_GUILESS_MAIN(MaskerTest)
#include "MaskerTest.moc"
