// Reading PNG files straight at a reduced size: every kind of file this
// application writes gives, pixel for pixel, the mean of the pixels each
// reduced pixel covers; other kinds give nothing.

#include "platform/PngReducer.h"

#include <QBuffer>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTest>

using namespace pictova;

namespace {

// Noise, so that the encoder picks every row filter somewhere.
QImage noise(QSize size, QImage::Format format, quint32 seed) {
    // Filled as plain bytes, four to a pixel, so the alpha is random too where the final format
    // keeps it.
    QImage image(size, QImage::Format_RGBA8888);
    QRandomGenerator random(seed);
    // In rows 0, 3, 6 and so on, each byte after the first pixel becomes one more than the same
    // channel of the pixel to its left. It wraps as a byte does: 254, 255, 0, 1.
    for (int y = 0; y < size.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < size.width() * 4; ++x) line[x] = uchar(random.bounded(256));
        // Smooth runs as well as noise: the filters that predict from neighbours win there.
        if (y % 3 == 0)
            for (int x = 4; x < size.width() * 4; ++x) line[x] = uchar(line[x - 4] + 1);
    }
    return image.convertToFormat(format);
}

QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.write(image);
    return bytes;
}

// The mean of the source pixels that fall in each reduced pixel, premultiplied.
QImage boxMean(const QImage& source, QSize size) {
    // Averaging premultiplied values weights each colour by its alpha, so a fully transparent
    // pixel adds no colour to the mean.
    const QImage src = source.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    QImage out(size, QImage::Format_RGBA8888_Premultiplied);
    for (int oy = 0; oy < size.height(); ++oy)
        for (int ox = 0; ox < size.width(); ++ox) {
            quint64 sum[4] = {0, 0, 0, 0}, n = 0;
            for (int y = 0; y < src.height(); ++y) {
                // Source row y belongs to reduced row y * reduced height / source height, rounded
                // down. From 61 rows to 7, row 8 gives 56 / 61 = 0 and row 9 gives 63 / 61 = 1, so
                // reduced row 0 covers rows 0 to 8. Columns are shared out the same way, and each
                // source pixel counts exactly once.
                if (qint64(y) * size.height() / src.height() != oy) continue;
                for (int x = 0; x < src.width(); ++x) {
                    if (qint64(x) * size.width() / src.width() != ox) continue;
                    const uchar* p = src.constScanLine(y) + x * 4;
                    for (int c = 0; c < 4; ++c) sum[c] += p[c];
                    ++n;
                }
            }
            uchar* q = out.scanLine(oy) + ox * 4;
            // Adding half the count rounds to the nearest value: a sum of 10 over 4 pixels gives
            // 12 / 4 = 3. The count is above zero only while the reduced size is no larger than
            // the source, as in all the rows tested.
            for (int c = 0; c < 4; ++c) q[c] = uchar((sum[c] + n / 2) / n);
        }
    return out;
}

}  // namespace

class PngReducerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void reducesEveryKindWeWrite_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("reduced");
        const QList<QPair<const char*, QImage::Format>> kinds{{"grey", QImage::Format_Grayscale8},
                                                               {"rgb", QImage::Format_RGB888},
                                                               {"rgba", QImage::Format_RGBA8888}};
        // Each kind is reduced by uneven factors on both sides, then in height alone, then not at
        // all, where every mean covers a single pixel.
        for (const auto& [name, format] : kinds) {
            QTest::addRow("%s, reduced", name) << int(format) << QSize(97, 61) << QSize(13, 7);
            QTest::addRow("%s, one side kept", name) << int(format) << QSize(40, 33) << QSize(40, 5);
            QTest::addRow("%s, whole", name) << int(format) << QSize(31, 17) << QSize(31, 17);
        }
    }
    void reducesEveryKindWeWrite() {
        QFETCH(int, format);
        QFETCH(QSize, size);
        QFETCH(QSize, reduced);
        // The seed comes from the format and width, so a row has the same noise on every run.
        const QImage source = noise(size, QImage::Format(format), quint32(format * 7 + size.width()));
        QByteArray bytes = png(source);
        QBuffer in(&bytes);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const std::optional<QImage> read = PngReducer::read(in, reduced);
        QVERIFY(read);
        QCOMPARE(read->size(), reduced);
        // The expected means come from the file as Qt decodes it, not from the picture before
        // writing, so only the reducing is compared.
        const QImage want = boxMean(QImage::fromData(bytes), reduced);
        for (int y = 0; y < reduced.height(); ++y)
            for (int x = 0; x < reduced.width(); ++x)
                for (int c = 0; c < 4; ++c) {
                    // Reads both pictures as four bytes per pixel in the order red, green, blue,
                    // alpha, the layout boxMean() returns.
                    const int got = read->constScanLine(y)[x * 4 + c], expected = want.constScanLine(y)[x * 4 + c];
                    // A difference of one level is allowed for rounding: 127 against 128 passes,
                    // 126 does not.
                    if (std::abs(got - expected) > 1)
                        QFAIL(qPrintable(QStringLiteral("%1, %2 channel %3: %4, not %5")
                                             .arg(x).arg(y).arg(c).arg(got).arg(expected)));
                }
    }

    // Files it doesn't take give nothing (another reader takes them), never
    // a wrong picture.
    void otherFilesGiveNothing_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("reduced");
        const QByteArray grey = png(noise(QSize(20, 20), QImage::Format_Grayscale8, 1));
        // This file and the next are whole and valid; they must be declined for their kind of
        // pixels alone.
        QTest::newRow("palette") << png(noise(QSize(20, 20), QImage::Format_Indexed8, 2)) << QSize(5, 5);
        QTest::newRow("16-bit samples") << png(noise(QSize(20, 20), QImage::Format_RGBA64, 3)) << QSize(5, 5);
        // The closing IEND chunk takes 12 bytes, so cutting 40 also removes the end of the
        // compressed picture.
        QTest::newRow("cut short") << grey.left(grey.size() - 40) << QSize(5, 5);
        QTest::newRow("not a PNG") << QByteArray("GIF89a and more") << QSize(5, 5);
        // One column more than the 20 there are. Some reduced pixel would then cover no source
        // pixel and have no mean.
        QTest::newRow("larger than the picture") << grey << QSize(21, 5);
        QTest::newRow("empty size") << grey << QSize(0, 5);
        QByteArray broken = grey;
        broken[broken.indexOf("IDAT") + 8] = char(0xff);  // the zlib header
        QTest::newRow("bad compressed data") << broken << QSize(5, 5);
    }
    // The buffer opens without trouble in every row, so an empty result comes from the reader and
    // not from the device.
    void otherFilesGiveNothing() {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, reduced);
        QBuffer in(&bytes);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QVERIFY(!PngReducer::read(in, reduced));
    }
};

QTEST_MAIN(PngReducerTest)
#include "PngReducerTest.moc"
