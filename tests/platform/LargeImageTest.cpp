#include "platform/LargeImage.h"

#include <QTest>

using namespace pictova;

class LargeImageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sizesAndFormats_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("format");
        QTest::newRow("display, 32-bit") << QSize(2560, 1440) << int(QImage::Format_RGB32);
        QTest::newRow("odd width, 16-bit") << QSize(3001, 1001) << int(QImage::Format_RGB16);
        QTest::newRow("small") << QSize(64, 48) << int(QImage::Format_ARGB32_Premultiplied);
    }
    void sizesAndFormats() {
        QFETCH(QSize, size);
        QFETCH(int, format);
        QImage image = LargeImage::make(size, QImage::Format(format));
        QCOMPARE(image.size(), size);
        QCOMPARE(image.format(), QImage::Format(format));
        image.fill(Qt::red);  // every byte is writable
        QCOMPARE(image.pixelColor(size.width() - 1, size.height() - 1), QColor(Qt::red));
        const QImage copy = image.copy(QRect(0, 0, 8, 8));
        image = QImage();
        QCOMPARE(copy.pixelColor(7, 7), QColor(Qt::red));  // copies outlive the memory
        QVERIFY(LargeImage::make(QSize(0, 10), QImage::Format(format)).isNull());
    }

    void memoryIsReused() {
        LargeImage::trim();
        const QSize size(2560, 1440);
        const uchar* first = nullptr;
        {
            QImage a = LargeImage::make(size, QImage::Format_RGB32);
            first = a.constBits();
        }
        {
            // The memory of the picture just dropped serves the next one.
            QImage b = LargeImage::make(size, QImage::Format_RGB32);
            QCOMPARE(b.constBits(), first);
            // While it is in use, another picture gets other memory.
            QImage c = LargeImage::make(size, QImage::Format_RGB32);
            QVERIFY(c.constBits() != first);
        }
        // A much smaller picture does not take a large block.
        QImage small = LargeImage::make(QSize(1280, 900), QImage::Format_RGB32);
        QVERIFY(small.constBits() != first);
    }
};

QTEST_GUILESS_MAIN(LargeImageTest)
#include "LargeImageTest.moc"
