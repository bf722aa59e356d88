#include "core/Clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace pictova::Clipboard {

namespace {

const QString kPngType = QStringLiteral("image/png");
const QString kImageType = QStringLiteral("application/x-qt-image");

// A picture on the clipboard kept as its PNG data alone. The image is made
// from that data whenever a reader asks for one: the clipboard may stay ours
// for hours, and the pixels of a screen capture take ten times the room of
// its PNG.
class PictureData final : public QMimeData {
public:
    PictureData(QByteArray png, QImage::Format format) : png_(std::move(png)), format_(format) {}

    QStringList formats() const override { return {kPngType, kImageType}; }
    bool hasFormat(const QString& type) const override { return type == kPngType || type == kImageType; }

protected:
    QVariant retrieveData(const QString& type, QMetaType preferred) const override {
        if (type == kPngType) return png_;
        if (type == kImageType) {
            QImage picture = QImage::fromData(png_, "PNG");
            if (picture.isNull()) return {};
            return picture.convertToFormat(format_);
        }
        return QMimeData::retrieveData(type, preferred);
    }

private:
    QByteArray png_;
    QImage::Format format_;
};

}  // namespace

void copy(const QImage& picture) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return;
    clipboard->clear();

    QByteArray png;
    QBuffer buffer(&png);
    if (!picture.isNull() && buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG")) {
        buffer.close();
        clipboard->setMimeData(new PictureData(std::move(png), picture.format()));
        return;
    }
    auto* data = new QMimeData;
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
