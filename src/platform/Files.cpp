#include "platform/Files.h"

#include "platform/PictureLimits.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

#include <mutex>

namespace pictova::Files {

std::optional<QByteArray> encodePng(const QImage& picture) {
    if (picture.isNull()) return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return std::nullopt;
    QImageWriter writer(&buffer, "png");
    if (!writer.write(picture) || bytes.isEmpty()) return std::nullopt;
    return bytes;
}

namespace {

// Qt refuses by default to decode pictures above 128 MiB, far less than a
// long scrolling page takes. Sizes are checked against PictureLimits before
// any read, so the decoder may take what the largest of them needs (at up to
// eight bytes a pixel for 16-bit files).
void allowLargePictures() {
    static std::once_flag once;
    std::call_once(once, [] {
        const int needed = int(PictureLimits::kMaxPixels * 8 / (1024 * 1024));
        const int current = QImageReader::allocationLimit();
        if (current != 0 && current < needed) QImageReader::setAllocationLimit(needed);
    });
}

}  // namespace

std::optional<QImage> readPicture(const QString& path, QImage::Format format) {
    QImageReader reader(path);
    if (!PictureLimits::fits(reader.size())) return std::nullopt;
    allowLargePictures();
    QImage image;
    if (!reader.read(&image) || image.isNull()) return std::nullopt;
    image.convertTo(format);
    if (image.isNull()) return std::nullopt;
    return image;
}

bool writeAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace pictova::Files
