/*
 * Replaces the contents of the system clipboard with a picture or a plain text, and does nothing
 * when the application has no clipboard object.
 */
#include "editing/Clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace pictova::Clipboard {

void copy(const QImage& picture) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return;
    clipboard->clear();

    // The clipboard takes ownership in setMimeData(), so this is not deleted here.
    auto* data = new QMimeData;
    QByteArray png;
    QBuffer buffer(&png);
    if (!picture.isNull() && buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"))
        data->setData(QStringLiteral("image/png"), png);
    data->setImageData(picture);
    clipboard->setMimeData(data);
}

void copyText(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return;
    clipboard->clear();
    clipboard->setText(text);
}

}  // namespace pictova::Clipboard
