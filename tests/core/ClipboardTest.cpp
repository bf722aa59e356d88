#include "core/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QTest>

using namespace pictova;

namespace {

QImage pictureWith(const QColor& background) {
    QImage picture(37, 21, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(background);
    QPainter(&picture).fillRect(3, 4, 10, 8, QColor(10, 132, 255));
    QPainter(&picture).fillRect(20, 2, 9, 15, QColor(200, 30, 60, 128));
    return picture;
}

}  // namespace

class ClipboardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pictureReplacesEarlierContents_data() {
        QTest::addColumn<QImage>("picture");
        QTest::newRow("opaque") << pictureWith(Qt::white);
        QTest::newRow("transparent around") << pictureWith(Qt::transparent);
        QTest::newRow("see-through around") << pictureWith(QColor(0, 200, 0, 77));
    }

    void pictureReplacesEarlierContents() {
        QFETCH(QImage, picture);
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setText(QStringLiteral("earlier text"));

        Clipboard::copy(picture);

        const QMimeData* data = clipboard->mimeData();
        QVERIFY(data);
        QVERIFY(!data->hasText());
        QVERIFY(data->hasFormat(QStringLiteral("image/png")));
        const QByteArray png = data->data(QStringLiteral("image/png"));
        QVERIFY(png.startsWith("\x89PNG"));
        const QImage decoded = QImage::fromData(png, "PNG").convertToFormat(picture.format());
        QCOMPARE(decoded, picture);
        QVERIFY(data->hasImage());
        const QImage image = qvariant_cast<QImage>(data->imageData());
        QCOMPARE(image.format(), picture.format());
        QCOMPARE(image, picture);
        // Asked again, the same picture.
        QCOMPARE(qvariant_cast<QImage>(data->imageData()), picture);
    }

    // The clipboard keeps no copy of the picture's pixels, only its PNG data.
    void theClipboardSharesNoPixels() {
        QImage picture = pictureWith(Qt::white);
        QVERIFY(picture.isDetached());
        Clipboard::copy(picture);
        QVERIFY(QGuiApplication::clipboard()->mimeData()->hasImage());
        QVERIFY(picture.isDetached());
    }

    void aNullPictureLeavesNoPngData() {
        QGuiApplication::clipboard()->setText(QStringLiteral("earlier text"));
        Clipboard::copy(QImage());
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data);
        QVERIFY(!data->hasText());
        QVERIFY(!data->hasFormat(QStringLiteral("image/png")));
    }
};

QTEST_MAIN(ClipboardTest)
#include "ClipboardTest.moc"
