// PNG files written band by band: they read back to exactly the pixels that
// were written, whatever the size and format, opaque pictures lose only
// their alpha channel, and the files are about as small as Qt's own.

#include "platform/Files.h"
#include "platform/PngEncoder.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

using namespace pictova;

namespace {

// Shades, hard edges, noise and, where asked, see-through parts: every filter
// of the encoder gets rows to win.
QImage sample(QSize size, QImage::Format format, bool translucent) {
    // Drawn with straight alpha and converted at the end, so every format starts from the same
    // drawing.
    QImage picture(size, QImage::Format_ARGB32);
    // The seed depends only on the size, so a failing case gives the same pixels on each run: 700
    // by 300 always starts from 22000.
    QRandomGenerator noise(size.width() * 31 + size.height());
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            int alpha = 255;
            // Every fifth diagonal is fully transparent and the rest takes changing values. The
            // pixel at 0, 0 is on such a diagonal, so the see-through picture of one pixel is
            // wholly transparent.
            if (translucent) alpha = (x + y) % 5 == 0 ? 0 : (x * 7 + y) % 256;
            // Only every third row gets noise; the rows between stay smooth.
            const int grain = y % 3 == 0 ? int(noise.bounded(40)) : 0;
            // The divisor is kept at 1 or more for pictures one column wide. Values past 255 wrap
            // round and make hard edges: 255 with a grain of 10 becomes 9.
            line[x] = qRgba((x * 255 / std::max(1, size.width() - 1) + grain) % 256, (y * 3) % 256,
                            (x / 8 % 2) * 200, alpha);
        }
    }
    {
        // The painter lives in a scope of its own, so it has finished with the picture before the
        // conversion. In very small pictures the rectangle has no width or height and paints
        // nothing.
        QPainter p(&picture);
        p.fillRect(QRect(size.width() / 4, size.height() / 4, size.width() / 3, size.height() / 3),
                   QColor(20, 120, 220, translucent ? 128 : 255));
    }
    return picture.convertToFormat(format);
}

// The reader opens the buffer itself. Bytes it can't read give a null picture, which then fails
// the comparison of sizes.
QImage decode(const QByteArray& png) {
    QBuffer buffer;
    buffer.setData(png);
    QImageReader reader(&buffer, "png");
    return reader.read();
}

qsizetype qtSize(const QImage& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(picture);
    return bytes.size();
}

}  // namespace

class PngEncoderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Whether alpha is kept depends on the pixels, not on the format: the same premultiplied
    // format is expected with an alpha channel when see-through and without one when all opaque.
    void readsBackToTheSamePixels_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("translucent");
        QTest::addColumn<bool>("keepsAlpha");
        const int premultiplied = QImage::Format_RGBA8888_Premultiplied;
        QTest::newRow("screen, opaque") << QSize(700, 300) << int(QImage::Format_RGB32) << false << false;
        QTest::newRow("premultiplied, all opaque") << QSize(640, 200) << premultiplied << false << false;
        QTest::newRow("premultiplied, see-through") << QSize(333, 257) << premultiplied << true << true;
        QTest::newRow("straight alpha") << QSize(129, 65) << int(QImage::Format_ARGB32) << true << true;
        QTest::newRow("RGB888") << QSize(101, 130) << int(QImage::Format_RGB888) << false << false;
        QTest::newRow("one pixel") << QSize(1, 1) << premultiplied << true << true;
        QTest::newRow("one row") << QSize(500, 1) << int(QImage::Format_RGB32) << false << false;
        // Three full bands and a last one of a single row. The row after it fills exactly one
        // band, with nothing left over.
        QTest::newRow("one column, many bands") << QSize(1, PngEncoder::kBandRows * 3 + 1) << premultiplied << false
                                                << false;
        QTest::newRow("band edge") << QSize(77, PngEncoder::kBandRows) << int(QImage::Format_RGBX8888) << false
                                   << false;
    }
    void readsBackToTheSamePixels() {
        QFETCH(QSize, size);
        QFETCH(int, format);
        QFETCH(bool, translucent);
        QFETCH(bool, keepsAlpha);
        const QImage picture = sample(size, QImage::Format(format), translucent);
        const std::optional<QByteArray> png = Files::encodePng(picture);
        QVERIFY(png);
        // encodePng() also succeeds through Qt's writer, so its result alone would not show that
        // the band encoder took this picture.
        QVERIFY(PngEncoder::encode(picture));  // written by the band encoder, not the fallback
        const QImage read = decode(*png);
        QCOMPARE(read.size(), size);
        QCOMPARE(read.hasAlphaChannel(), keepsAlpha);
        // Compared as Qt's own writer's file reads back: the same pixels.
        const QImage reference = decode([&] {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter(&buffer, "png").write(picture);
            return bytes;
        }());
        // Both are brought to one format, since pictures in different formats don't compare equal.
        // Premultiplying also drops the colour of fully transparent pixels, which can't be seen
        // and need not match.
        const QImage a = read.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        const QImage b = reference.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        QCOMPARE(a, b);
        // The resolution is stored in the file apart from the pixels, so comparing those would not
        // show its loss.
        QCOMPARE(read.dotsPerMeterX(), picture.dotsPerMeterX());
    }

    // A busy picture of a screen's size: no more than a little larger than
    // Qt's file of it.
    void aboutAsSmallAsQtsOwn() {
        const QImage picture = sample(QSize(1920, 1080), QImage::Format_RGB32, false);
        const std::optional<QByteArray> png = PngEncoder::encode(picture);
        QVERIFY(png);
        const qsizetype theirs = qtSize(picture);
        // Allows five percent: against 1,000,000 bytes from Qt, up to 1,050,000 pass.
        QVERIFY2(double(png->size()) <= double(theirs) * 1.05,
                 qPrintable(QStringLiteral("%1 bytes against %2").arg(png->size()).arg(theirs)));
    }

    // What the band encoder leaves to Qt's writer still comes out whole.
    void otherPicturesGoToQtsWriter_data() {
        QTest::addColumn<int>("format");
        QTest::newRow("grey mask") << int(QImage::Format_Grayscale8);
        QTest::newRow("16-bit") << int(QImage::Format_RGBA64);
        QTest::newRow("indexed") << int(QImage::Format_Indexed8);
    }
    // The band encoder must decline these formats, and encodePng() must still return a file. Both
    // sides are compared in RGB32, because the file may read back in another format than it was
    // written from.
    void otherPicturesGoToQtsWriter() {
        QFETCH(int, format);
        // The converted picture is the reference, not the drawing before it, as grey and indexed
        // formats have already lost colours by then.
        const QImage picture = sample(QSize(90, 70), QImage::Format_RGB32, false)
                                   .convertToFormat(QImage::Format(format));
        QVERIFY(!PngEncoder::encode(picture));
        const std::optional<QByteArray> png = Files::encodePng(picture);
        QVERIFY(png);
        QCOMPARE(decode(*png).convertToFormat(QImage::Format_RGB32), picture.convertToFormat(QImage::Format_RGB32));
    }

    // Here the way through Qt's writer must give nothing as well, rather than an empty array that
    // passes for a file.
    void nothingForANullPicture() {
        QVERIFY(!PngEncoder::encode(QImage()));
        QVERIFY(!Files::encodePng(QImage()));
    }
};

QTEST_GUILESS_MAIN(PngEncoderTest)
#include "PngEncoderTest.moc"
