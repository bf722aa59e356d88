// Thumbnails, masks and working pictures of stored captures.

#include "core/Library.h"

#include "model/Cutter.h"
#include "model/Masker.h"
#include "model/Renderer.h"
#include "platform/Files.h"
#include "platform/Memory.h"

#include <QPointer>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace pictova {

namespace {

// Whether two states of a document give the same thumbnail.
bool sameLook(const CaptureDoc& a, const CaptureDoc& b) {
    return a.width == b.width && a.height == b.height && a.crop == b.crop && a.annotations == b.annotations &&
           a.effects == b.effects && a.cuts == b.cuts && a.maskID == b.maskID && a.orientation == b.orientation &&
           a.filter == b.filter;
}

}  // namespace

std::optional<QImage> Library::makeThumbnail(const QImage& working, const CaptureDoc& doc) {
    return Renderer::flattenThumbnail(working, doc, kThumbSide, true);
}

std::optional<QImage> Library::readThumbnail(const QString& folder, const QUuid& id) {
    return Files::readPictureInside(folder + QLatin1Char('/') + uuidText(id) + QStringLiteral("-thumb.png"), folder,
                                    QImage::Format_RGBA8888_Premultiplied, kThumbSide);
}

std::optional<QImage> Library::readBase(const QString& folder, const QUuid& id) {
    return Files::readPictureInside(folder + QLatin1Char('/') + uuidText(id) + QStringLiteral(".png"), folder,
                                    QImage::Format_RGBA8888_Premultiplied);
}

std::optional<QImage> Library::readMask(const QString& folder, const CaptureDoc& doc) {
    if (!doc.maskID) return std::nullopt;
    return Files::readPictureInside(folder + QLatin1Char('/') + uuidText(doc.id) + QStringLiteral("-mask-") +
                                        uuidText(*doc.maskID) + QStringLiteral(".png"),
                                    folder, QImage::Format_Grayscale8);
}

std::optional<CaptureDoc> Library::doc(const QUuid& id) const {
    for (const CaptureDoc& d : docs_)
        if (d.id == id) return d;
    return std::nullopt;
}

std::optional<QImage> Library::baseImage(const QUuid& id) const {
    if (folder_.isEmpty()) return std::nullopt;
    return readBase(folder_, id);
}

QImage Library::working(const CaptureDoc& doc, const QImage& original) {
    return workingPicture(doc, original, mask(doc));
}

QImage Library::workingPicture(const CaptureDoc& doc, const QImage& original, const std::optional<QImage>& mask) {
    QImage picture = original;
    if (mask) picture = Masker::apply(picture, *mask);
    picture = Cutter::apply(picture, doc.cutList());
    if (doc.orientation && !doc.orientation->isIdentity())
        picture = doc.orientation->apply(picture);
    if (doc.filter) {
        if (std::optional<PictureFilter> f = pictureFilterFromName(*doc.filter))
            picture = apply(*f, picture);
    }
    return picture;
}

std::optional<QImage> Library::flattened(const QUuid& id) {
    std::optional<CaptureDoc> d = doc(id);
    if (!d) return std::nullopt;
    std::optional<QImage> base = baseImage(id);
    if (!base) return std::nullopt;
    return Renderer::flatten(working(*d, *base), *d, std::nullopt, true);
}

std::optional<QImage> Library::thumbnail(const QUuid& id) {
    if (auto cached = thumbs_.constFind(id); cached != thumbs_.constEnd()) return *cached;
    if (folder_.isEmpty() || refusedThumbs_.contains(id) || makingThumbs_.contains(id)) return std::nullopt;
    // A file that is not a thumbnail's size is not ours as written: made again.
    if (std::optional<QImage> stored = readThumbnail(folder_, id)) {
        thumbs_.insert(id, *stored);
        return stored;
    }
    if (std::optional<CaptureDoc> d = doc(id)) startThumbnail(*d);
    return std::nullopt;
}

void Library::startThumbnail(const CaptureDoc& doc) {
    makingThumbs_.insert(doc.id);
    QPointer<Library> self(this);
    thumbPool_.start([self, folder = folder_, doc] {
        std::optional<QImage> thumb = makeThumbnailFromFile(folder, doc);
        Memory::trim();  // what a large picture left free in the heaps
        QMetaObject::invokeMethod(
            self, [self, doc, thumb = std::move(thumb)] {
                if (self) self->thumbnailMade(doc, thumb);
            },
            Qt::QueuedConnection);
    });
}

void Library::thumbnailMade(const CaptureDoc& doc, const std::optional<QImage>& thumb) {
    makingThumbs_.remove(doc.id);
    const std::optional<CaptureDoc> now = this->doc(doc.id);
    // A save made one meanwhile, or the document is gone.
    if (!thumbs_.contains(doc.id) && !deleted_.contains(doc.id) && now) {
        if (!sameLook(*now, doc)) {
            // Made for an older state: made again for this one.
            startThumbnail(*now);
            return;
        }
        if (thumb)
            storeThumbnail(doc.id, *thumb);
        else
            refusedThumbs_.insert(doc.id);
    }
    Q_EMIT thumbnailSettled(doc.id);
}

namespace {
std::atomic<int> thumbnailsMade{0};
}  // namespace

int Library::thumbnailsMadeFromFiles() { return thumbnailsMade.load(); }

std::optional<QImage> Library::makeThumbnailFromFile(const QString& folder, const CaptureDoc& doc) {
    if (folder.isEmpty()) return std::nullopt;
    ++thumbnailsMade;
    const QList<Cut> cuts = doc.cutList();
    const bool across = doc.orientation && doc.orientation->quarterTurns() % 2 == 1;
    // Read near the scale at which the thumbnail shows the picture: its frame
    // (the crop, else the cut and turned picture) reduced to the thumbnail's
    // side; and never more pixels than kMaxThumbnailRead, whatever
    // the frame (a small crop or a picture cut nearly whole away is then shown
    // from fewer pixels than the thumbnail has).
    const auto sizeFor = [&](QSize full) -> QSize {
        const QSize cut = Cutter::appliedSize(full, cuts);
        const QSizeF turned = across ? QSizeF(cut.transposed()) : QSizeF(cut);
        const QSizeF frame = doc.crop ? doc.crop->normalized().size() : turned;
        const double longer = std::max(frame.width(), frame.height());
        if (!std::isfinite(longer) || full.isEmpty()) return {};  // no thumbnail can be made of it
        // Twice the thumbnail's scale: a reduced pixel that straddles an edge
        // of the crop or of the picture's content then blends less of it.
        double scale = longer <= kThumbSide ? 1.0 : 2.0 * kThumbSide / longer;
        scale = std::min(scale, std::sqrt(double(kMaxThumbnailRead) / (double(full.width()) * full.height())));
        if (scale >= 1) return full;
        const auto side = [scale](int n) { return std::clamp(int(std::ceil(n * scale)) + 1, 1, n); };
        QSize want(side(full.width()), side(full.height()));
        // The +1 of each side must not take it past the bound.
        while (qint64(want.width()) * want.height() > kMaxThumbnailRead && want.width() > 1 && want.height() > 1)
            want = QSize(want.width() - 1, want.height() - 1);
        return want;
    };
    const QString path = folder + QLatin1Char('/') + uuidText(doc.id) + QStringLiteral(".png");
    std::optional<Files::ScaledPicture> read =
        Files::readScaledPictureInside(path, folder, QImage::Format_RGBA8888_Premultiplied, sizeFor);
    if (!read || read->image.isNull() || read->fullSize.isEmpty()) return std::nullopt;
    const QSize reducedSize = read->image.size();
    const double sx = double(reducedSize.width()) / read->fullSize.width();
    const double sy = double(reducedSize.height()) / read->fullSize.height();

    // The mask at the same scale (it is stretched over the picture).
    std::optional<QImage> mask;
    if (doc.maskID) {
        const QString maskPath = folder + QLatin1Char('/') + uuidText(doc.id) + QStringLiteral("-mask-") +
                                 uuidText(*doc.maskID) + QStringLiteral(".png");
        std::optional<Files::ScaledPicture> m = Files::readScaledPictureInside(
            maskPath, folder, QImage::Format_Grayscale8,
            [reducedSize](QSize full) { return full.boundedTo(reducedSize); });
        if (m) mask = std::move(m->image);
    }
    // Cuts at the same scale; marks, crop and effects stay in the full
    // picture's coordinates, which flattening maps onto the reduced one.
    CaptureDoc reduced = doc;
    if (doc.cuts) {
        for (Cut& c : *reduced.cuts) {
            const double k = c.vertical ? sx : sy;
            c.start *= k;
            c.end *= k;
        }
    }
    const QImage work = workingPicture(reduced, read->image, mask);
    read->image = QImage();
    mask.reset();
    const QSize cut = Cutter::appliedSize(read->fullSize, cuts);
    const QSize full = across ? cut.transposed() : cut;
    return Renderer::flattenThumbnail(work, doc, kThumbSide, true, full);
}

QString Library::maskURL(const QUuid& docId, const QUuid& maskId) const {
    return filePath(uuidText(docId) + QStringLiteral("-mask-") + uuidText(maskId) + QStringLiteral(".png"));
}

std::optional<QImage> Library::mask(const CaptureDoc& doc) {
    if (!doc.maskID) return std::nullopt;
    if (auto cached = masks_.constFind(*doc.maskID); cached != masks_.constEnd()) return *cached;
    std::optional<QImage> read = folder_.isEmpty() ? std::nullopt : readMask(folder_, doc);
    if (read)
        masks_.insert(*doc.maskID, *read);
    else
        masks_.remove(*doc.maskID);
    return read;
}

void Library::cacheMask(const QUuid& maskId, const QImage& mask) {
    masks_.insert(maskId, mask.convertToFormat(QImage::Format_Grayscale8));
}

}  // namespace pictova
