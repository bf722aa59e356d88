#include "platform/Files.h"

#include "platform/PictureLimits.h"
#include "platform/PngEncoder.h"
#include "platform/PngReducer.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


namespace pictova::Files {

std::optional<QByteArray> encodePng(const QImage& picture) {
    if (picture.isNull()) return std::nullopt;
    // Pictures of our usual kinds on every core; any other with Qt's writer.
    if (std::optional<QByteArray> fast = PngEncoder::encode(picture)) return fast;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return std::nullopt;
    QImageWriter writer(&buffer, "png");
    if (!writer.write(picture) || bytes.isEmpty()) return std::nullopt;
    return bytes;
}

namespace {

// Reads the first picture through the reader. Qt refuses by default to
// allocate a decoded picture above a process-wide limit (128 MiB), far less
// than a long scrolling page takes, and that limit stays as it is: the size
// is checked here against `maxSide` and PictureLimits, and the picture made
// for the decoder to fill, so that this one read may take what it needs.
std::optional<QImage> decode(QImageReader& reader, QImage::Format format, int maxSide) {
    const QSize size = reader.size();
    if (!PictureLimits::fits(size) || std::max(size.width(), size.height()) > maxSide) return std::nullopt;
    QImage image;
    const QImage::Format native = reader.imageFormat();
    if (native != QImage::Format_Invalid) {
        image = QImage(size, native);
        if (image.isNull()) return std::nullopt;
    }
    if (!reader.read(&image) || image.isNull() || image.size() != size) return std::nullopt;
    image.convertTo(format);
    if (image.isNull()) return std::nullopt;
    return image;
}

// The descriptor of the plain file at `path` inside `folder`, opened without
// following a link at `path`; -1 for anything else. `size` gets the file's
// size when it was opened.
int openInside(const QString& path, const QString& folder, qint64 maxBytes, qint64* size = nullptr) {
    const QString base = QFileInfo(folder).canonicalFilePath();
    if (base.isEmpty() || path.isEmpty()) return -1;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st {};
    char real[PATH_MAX + 1];
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t length = ::readlink(self.constData(), real, PATH_MAX);
    if (length > 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= maxBytes) {
        const QString opened = QFile::decodeName(QByteArray(real, int(length)));
        if (opened.startsWith(base + QLatin1Char('/'))) {
            if (size) *size = qint64(st.st_size);
            return fd;
        }
    }
    ::close(fd);
    return -1;
}

}  // namespace

std::optional<QImage> readPicture(const QString& path, QImage::Format format) {
    QImageReader reader(path);
    return decode(reader, format, PictureLimits::kMaxSide);
}

std::optional<QImage> readPictureInside(const QString& path, const QString& folder, QImage::Format format,
                                        int maxSide) {
    const int fd = openInside(path, folder, std::numeric_limits<qint64>::max());
    if (fd < 0) return std::nullopt;
    std::optional<QImage> out;
    QFile file;
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        QImageReader reader(&file);
        out = decode(reader, format, maxSide);
    }
    file.close();
    ::close(fd);
    return out;
}

std::optional<ScaledPicture> readScaledPictureInside(const QString& path, const QString& folder, QImage::Format format,
                                                     const std::function<QSize(QSize)>& sizeFor) {
    const int fd = openInside(path, folder, std::numeric_limits<qint64>::max());
    if (fd < 0) return std::nullopt;
    std::optional<ScaledPicture> out;
    QFile file;
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        QImageReader reader(&file);
        const QSize full = reader.size();
        const QSize want = PictureLimits::fits(full) && sizeFor ? sizeFor(full) : QSize();
        if (want.isEmpty()) {
            // Nothing to read.
        } else if (want.width() >= full.width() || want.height() >= full.height()) {
            if (std::optional<QImage> whole = decode(reader, format, PictureLimits::kMaxSide))
                out = ScaledPicture{std::move(*whole), full};
        } else if (file.seek(0); std::optional<QImage> reduced = PngReducer::read(file, want)) {
            // Our own PNG files, reduced row by row whatever their kind.
            reduced->convertTo(format);
            if (!reduced->isNull()) out = ScaledPicture{std::move(*reduced), full};
        } else if (file.seek(0)) {
            // Left to the decoder's own allocation, which stays within Qt's
            // limit: a decoder that could only reduce after reading the whole
            // picture fails here rather than take its full size in memory.
            QImageReader again(&file);
            again.setScaledSize(want);
            QImage image;
            if (again.read(&image) && image.size() == want) {
                image.convertTo(format);
                if (!image.isNull()) out = ScaledPicture{std::move(image), full};
            }
        }
    }
    file.close();
    ::close(fd);
    return out;
}

namespace {

constexpr char kTemporaryMark[] = ".pictova-tmp.";
constexpr qsizetype kTemporaryTail = qsizetype(sizeof kTemporaryMark - 1) + 6;
// The longest file name the file systems we write to take, in bytes.
constexpr qsizetype kNameMax = 255;

// What the temporary file of a write to the file named `name` (bytes)
// starts with: the name itself, or as much of it as leaves room for the
// tail, cut between two characters.
QByteArray temporaryStem(const QByteArray& name) {
    if (name.size() + kTemporaryTail <= kNameMax) return name;
    qsizetype cut = kNameMax - kTemporaryTail;
    while (cut > 0 && (quint8(name[cut]) & 0xC0) == 0x80) --cut;
    return name.left(cut);
}

}  // namespace

bool isTemporaryName(const QString& name, const QString& of) {
    static const QRegularExpression tail(QStringLiteral("^\\.pictova-tmp\\.[A-Za-z0-9]{6}$"));
    const QByteArray stem = temporaryStem(QFile::encodeName(of));
    const QByteArray bytes = QFile::encodeName(name);
    return bytes.size() == stem.size() + kTemporaryTail && bytes.startsWith(stem) &&
           tail.match(QFile::decodeName(bytes.mid(stem.size()))).hasMatch();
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

namespace {
std::function<void(const QString&)>& syncHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}
}  // namespace

void setSyncHook(std::function<void(const QString& path)> hook) { syncHook() = std::move(hook); }

bool writeAtomically(const QString& path, const QByteArray& bytes) {
    if (path.isEmpty()) return false;
    const QByteArray target = QFile::encodeName(path);
    struct stat old {};
    const bool exists = ::lstat(target.constData(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) return false;
    if (!exists && errno != ENOENT) return false;

    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray stem = target.left(slash + 1) + temporaryStem(target.mid(slash + 1));
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = stem + kTemporaryMark;
        for (int i = 0; i < 6; ++i) temp += kLetters[QRandomGenerator::global()->bounded(62)];
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool ok = (!exists || ::fchmod(fd, old.st_mode & 07777) == 0) && writeAll(fd, bytes.constData(), bytes.size());
    if (ok && syncHook()) syncHook()(path);
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    // rename() replaces whatever is at the destination by now, a link
    // included, without following it.
    ok = ok && ::rename(temp.constData(), target.constData()) == 0;
    if (!ok) {
        ::unlink(temp.constData());
        return false;
    }
    // The rename lives in the folder: until the folder is on disk too, a
    // power cut may bring back the old file, or none.
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return false;
    ok = ::fsync(dir) == 0;
    ::close(dir);
    return ok;
}

std::optional<QString> plainFileAt(const QString& path, QString* what) {
    const auto refuse = [what](const char* kind) -> std::optional<QString> {
        if (what) *what = QString::fromLatin1(kind);
        return std::nullopt;
    };
    if (path.isEmpty()) return refuse("no file");
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0) {
        if (errno == ENOENT) return path;
        return refuse("out of reach");
    }
    QString file = path;
    if (S_ISLNK(st.st_mode)) {
        // Where the links lead in the end; stat() follows every one of them.
        if (::stat(name.constData(), &st) != 0) return refuse("a link that leads nowhere");
        file = QFileInfo(path).canonicalFilePath();
        if (file.isEmpty() || ::lstat(QFile::encodeName(file).constData(), &st) != 0)
            return refuse("a link that leads nowhere");
    }
    if (S_ISREG(st.st_mode)) return file;
    if (S_ISFIFO(st.st_mode)) return refuse("a pipe");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return refuse("a device");
    if (S_ISSOCK(st.st_mode)) return refuse("a socket");
    if (S_ISDIR(st.st_mode)) return refuse("a folder");
    return refuse("not a plain file");
}

std::optional<QByteArray> readInside(const QString& path, const QString& folder, qint64 maxBytes) {
    qint64 size = 0;
    const int fd = openInside(path, folder, maxBytes, &size);
    if (fd < 0) return std::nullopt;
    // The buffer is sized by the file, one byte more to see it end, and grows
    // only for a file that grew since it was opened, never past the limit.
    QByteArray bytes(std::min(size, maxBytes) + 1, Qt::Uninitialized);
    qint64 got = 0;
    bool ok = true;
    while (ok) {
        if (got == bytes.size()) {
            if (got > maxBytes) break;
            bytes.resize(std::min(maxBytes + 1, std::max<qint64>(2 * got, 4096)));
        }
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        got += n;
    }
    ::close(fd);
    if (!ok || got > maxBytes) return std::nullopt;
    bytes.truncate(got);
    return bytes;
}

}  // namespace pictova::Files
