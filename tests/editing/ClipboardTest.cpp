/*
 * Copies a picture over text already on the clipboard and reads it back twice, as PNG bytes and as
 * Qt image data, to show that the text is gone and transparency survives.
 */
#include "editing/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QTest>

using namespace pictova;

class ClipboardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pictureReplacesEarlierContents() {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setText(QStringLiteral("earlier text"));

        QImage picture(37, 21, QImage::Format_RGBA8888_Premultiplied);
        picture.fill(Qt::transparent);
        // The temporary painter ends with this statement, so the drawing is finished before the
        // copy.
        QPainter(&picture).fillRect(3, 4, 10, 8, QColor(10, 132, 255));
        Clipboard::copy(picture);

        const QMimeData* data = clipboard->mimeData();
        QVERIFY(data);
        QVERIFY(!data->hasText());
        QVERIFY(data->hasFormat(QStringLiteral("image/png")));
        const QByteArray png = data->data(QStringLiteral("image/png"));
        QVERIFY(png.startsWith("\x89PNG"));
        // QImage equality also compares formats, hence the conversion.
        const QImage decoded = QImage::fromData(png, "PNG").convertToFormat(picture.format());
        QCOMPARE(decoded, picture);
        QVERIFY(data->hasImage());
        QCOMPARE(qvariant_cast<QImage>(data->imageData()).convertToFormat(picture.format()), picture);
    }
};

QTEST_MAIN(ClipboardTest)
#include "ClipboardTest.moc"
