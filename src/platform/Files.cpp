#include "platform/Files.h"

#include "platform/PictureLimits.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {

bool writeAll(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(std::min<qint64>(size, 1 << 30)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= n;
    }
    return true;
}

}  // namespace

bool writeAtomically(const QString& path, const QByteArray& bytes) {
    if (path.isEmpty()) return false;
    const QByteArray target = QFile::encodeName(path);
    struct stat old {};
    const bool exists = ::lstat(target.constData(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) return false;
    if (!exists && errno != ENOENT) return false;

    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = target + '.';
        for (int i = 0; i < 6; ++i) temp += kLetters[QRandomGenerator::global()->bounded(62)];
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool ok = (!exists || ::fchmod(fd, old.st_mode & 07777) == 0) &&
              writeAll(fd, bytes.constData(), bytes.size()) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    // rename() replaces whatever is at the destination by now, a link
    // included, without following it.
    ok = ok && ::rename(temp.constData(), target.constData()) == 0;
    if (!ok) ::unlink(temp.constData());
    return ok;
}

std::optional<QByteArray> readInside(const QString& path, const QString& folder, qint64 maxBytes) {
    const QString base = QFileInfo(folder).canonicalFilePath();
    if (base.isEmpty() || path.isEmpty()) return std::nullopt;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::optional<QByteArray> out;
    struct stat st {};
    char real[PATH_MAX + 1];
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t length = ::readlink(self.constData(), real, PATH_MAX);
    if (length > 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= maxBytes) {
        const QString opened = QFile::decodeName(QByteArray(real, int(length)));
        if (opened.startsWith(base + QLatin1Char('/'))) {
            QFile file;
            if (file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
                QByteArray bytes = file.read(maxBytes + 1);
                if (bytes.size() <= maxBytes && file.error() == QFileDevice::NoError) out = std::move(bytes);
            }
        }
    }
    ::close(fd);
    return out;
}

}  // namespace pictova::Files
