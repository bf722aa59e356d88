#include "model/StampPictures.h"

#include "model/Stamps.h"
#include "platform/Files.h"
#include "platform/PictureLimits.h"
#include "platform/PngReducer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QPainter>
#include <QPdfDocument>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace pictova::StampPictures {

namespace {

QMutex cacheLock;
QHash<QString, std::shared_ptr<const Picture>> cache;  // guarded by cacheLock

// PDF pages are drawn once at twice their size in points, within this bound.
constexpr double kMaxPdfSide = 2048;

// Stamp files are pictures of a few megabytes at most; anything much larger
// is not read into memory.
constexpr qint64 kMaxFileBytes = 256LL * 1024 * 1024;

std::optional<Picture> readSvg(const QByteArray& bytes) {
    Picture pic;
    pic.svg = bytes;
    QSvgRenderer renderer(pic.svg);
    if (!renderer.isValid()) return std::nullopt;
    pic.size = renderer.viewBoxF().size();
    if (pic.size.isEmpty()) pic.size = renderer.defaultSize();
    return pic;
}

std::optional<Picture> readPdf(QByteArray bytes) {
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    QPdfDocument doc;
    doc.load(&buffer);
    if (doc.status() != QPdfDocument::Status::Ready || doc.pageCount() < 1) return std::nullopt;
    const QSizeF points = doc.pagePointSize(0);
    if (points.isEmpty()) return std::nullopt;
    const double scale = std::min(2.0, kMaxPdfSide / std::max(points.width(), points.height()));
    const QSize px(std::max(1, int(std::lround(points.width() * scale))),
                   std::max(1, int(std::lround(points.height() * scale))));
    QImage page = doc.render(0, px);
    if (page.isNull()) return std::nullopt;
    Picture pic;
    pic.raster = page.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    pic.size = points;
    return pic;
}

// The pixels a picture of natural size `natural` takes fitted into `box`,
// never more than its own; its own size for an empty box.
QSize fittedPixels(QSizeF natural, QSizeF box) {
    const QSize whole = natural.toSize();
    if (box.isEmpty() || natural.isEmpty() || !std::isfinite(box.width()) || !std::isfinite(box.height()))
        return whole;
    const double k = std::min({1.0, box.width() / natural.width(), box.height() / natural.height()});
    return QSize(std::clamp(int(std::ceil(natural.width() * k)), 1, whole.width()),
                 std::clamp(int(std::ceil(natural.height() * k)), 1, whole.height()));
}

// Whether a cached picture draws sharp into `box`.
bool goodFor(const Picture& pic, QSizeF box) {
    if (!pic.svg.isEmpty() || pic.raster.isNull() || pic.raster.size() == pic.size.toSize()) return true;
    const QSize want = fittedPixels(pic.size, box);
    return pic.raster.width() >= want.width() && pic.raster.height() >= want.height();
}

std::optional<Picture> readRaster(QByteArray bytes, QSizeF box) {
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && !PictureLimits::fits(size)) return std::nullopt;
    // Turned a quarter by its orientation tag, the picture is shown across.
    const bool across = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const QSize shown = size.isValid() && across ? size.transposed() : size;
    const QSize want = size.isValid() ? fittedPixels(QSizeF(shown), box) : QSize();
    QImage img;
    if (want.isValid() && want != shown) {
        // Decoded straight at the size it is drawn at: a large picture is
        // never held whole.
        std::optional<QImage> reduced;
        if (!across && reader.format() == "png" && buffer.seek(0)) reduced = PngReducer::read(buffer, want);
        if (reduced) {
            img = std::move(*reduced);
        } else {
            buffer.seek(0);
            QImageReader again(&buffer);
            again.setAutoTransform(true);
            again.setScaledSize(across ? want.transposed() : want);
            img = again.read();
        }
    } else {
        img = reader.read();
    }
    if (img.isNull()) return std::nullopt;
    Picture pic;
    pic.raster = img.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    pic.size = shown.isValid() ? QSizeF(shown) : QSizeF(pic.raster.size());
    return pic;
}

// The file is opened once, without following a link, and only if what was
// opened lies in the stamp folder; the decoders read from memory.
std::optional<Picture> read(const QString& path, QSizeF box) {
    std::optional<QByteArray> bytes = Files::readInside(path, Stamps::folder(), kMaxFileBytes);
    if (!bytes) return std::nullopt;
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("svg")) return readSvg(*bytes);
    if (ext == QLatin1String("pdf")) return readPdf(std::move(*bytes));
    return readRaster(std::move(*bytes), box);
}

}  // namespace

std::optional<QString> pathOf(const QString& ref) {
    if (!ref.startsWith(QLatin1String("file:"))) return std::nullopt;
    const QString name = ref.mid(5);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return std::nullopt;
    const QDir dir(Stamps::folder());
    const QString path = dir.filePath(name);
    const QFileInfo fi(path);
    if (fi.exists() || fi.isSymLink()) {
        const QString resolved = fi.canonicalFilePath();
        const QString base = QFileInfo(dir.path()).canonicalFilePath();
        if (resolved.isEmpty() || base.isEmpty() || !resolved.startsWith(base + QLatin1Char('/')))
            return std::nullopt;
    }
    return path;
}

std::shared_ptr<const Picture> cached(const QString& ref, QSizeF box) {
    QMutexLocker lock(&cacheLock);
    const auto it = cache.constFind(ref);
    return it != cache.constEnd() && goodFor(**it, box) ? *it : nullptr;
}

std::shared_ptr<const Picture> get(const QString& ref, QSizeF box) {
    QSizeF readAt = box;
    {
        QMutexLocker lock(&cacheLock);
        const auto it = cache.constFind(ref);
        if (it != cache.constEnd()) {
            if (goodFor(**it, box)) return *it;
            // Read again large enough for every size asked so far.
            if (!box.isEmpty()) readAt = box.expandedTo(QSizeF((*it)->raster.size()));
        }
    }
    const std::optional<QString> path = pathOf(ref);
    std::optional<Picture> pic = path ? read(*path, readAt) : std::nullopt;
    QMutexLocker lock(&cacheLock);
    if (!pic) {
        cache.remove(ref);
        return nullptr;
    }
    // Another thread may have read it larger meanwhile: the larger one stays.
    const auto it = cache.constFind(ref);
    if (it != cache.constEnd() && (*it)->raster.width() > pic->raster.width() && goodFor(**it, box)) return *it;
    auto shared = std::make_shared<const Picture>(std::move(*pic));
    cache.insert(ref, shared);
    return shared;
}

void forget(const QString& ref) {
    QMutexLocker lock(&cacheLock);
    cache.remove(ref);
}

void clear() {
    QMutexLocker lock(&cacheLock);
    cache.clear();
}

void draw(QPainter& p, const Picture& picture, const QRectF& target) {
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    if (!picture.svg.isEmpty()) {
        QSvgRenderer renderer(picture.svg);
        renderer.render(&p, target);
    } else if (!picture.raster.isNull()) {
        p.drawImage(target, picture.raster);
    }
    p.restore();
}

}  // namespace pictova::StampPictures
