// Thumbnails, masks and working pictures of stored captures.

#include "core/Library.h"

#include "model/Renderer.h"
#include "platform/Memory.h"

#include <QPointer>

namespace pictova {

// Searches the list from its start and hands out a copy, which later changes to docs_ do not
// touch. An id that is not listed gives nothing.
std::optional<CaptureDoc> Library::doc(const QUuid& id) const {
    for (const CaptureDoc& d : docs_)
        if (d.id == id) return d;
    return std::nullopt;
}

std::optional<QImage> Library::baseImage(const QUuid& id) const {
    if (folder_.isEmpty()) return std::nullopt;
    return CaptureFiles::readBase(folder_, id);
}

// mask() may add to masks_, so this runs before work goes to a pool thread, as saveInBackground()
// does it.
QImage Library::working(const CaptureDoc& doc, const QImage& original) {
    return CaptureFiles::workingPicture(doc, original, mask(doc));
}

std::optional<QImage> Library::flattened(const QUuid& id) {
    std::optional<CaptureDoc> d = doc(id);
    if (!d) return std::nullopt;
    std::optional<QImage> base = baseImage(id);
    if (!base) return std::nullopt;
    return Renderer::flatten(working(*d, *base), *d, std::nullopt, true);
}

// Answers at once from memory or from the stored file. Failing both, it starts a job and returns
// nothing; thumbnailSettled() tells the caller when to ask again.
std::optional<QImage> Library::thumbnail(const QUuid& id) {
    if (auto cached = thumbs_.constFind(id); cached != thumbs_.constEnd()) return *cached;
    if (folder_.isEmpty() || refusedThumbs_.contains(id) || makingThumbs_.contains(id)) return std::nullopt;
    // A file that is not a thumbnail's size is not ours as written: made again.
    if (std::optional<QImage> stored = CaptureFiles::readThumbnail(folder_, id)) {
        thumbs_.insert(id, *stored);
        return stored;
    }
    if (std::optional<CaptureDoc> d = doc(id)) startThumbnail(*d);
    return std::nullopt;
}

void Library::startThumbnail(const CaptureDoc& doc) {
    // Marked before the job starts, so that requests arriving while it runs do not start a second
    // one.
    makingThumbs_.insert(doc.id);
    QPointer<Library> self(this);
    thumbPool_.start([self, folder = folder_, doc] {
        std::optional<QImage> thumb = CaptureFiles::makeThumbnailFromFile(folder, doc);
        Memory::trim();  // what a large picture left free in the heaps
        QMetaObject::invokeMethod(
            self, [self, doc, thumb = std::move(thumb)] {
                if (self) self->thumbnailMade(doc, thumb);
            },
            Qt::QueuedConnection);
    });
}

void Library::thumbnailMade(const CaptureDoc& doc, const std::optional<QImage>& thumb) {
    // Must come before startThumbnail() below, which marks the id again; removed afterwards, the
    // second job would run unmarked.
    makingThumbs_.remove(doc.id);
    const std::optional<CaptureDoc> now = this->doc(doc.id);
    // A save made one meanwhile, or the document is gone.
    if (!thumbs_.contains(doc.id) && !deleted_.contains(doc.id) && now) {
        // The document was edited while the job ran. No signal goes out here, since the repeated
        // job ends in this method too.
        if (!CaptureFiles::sameLook(*now, doc)) {
            // Made for an older state: made again for this one.
            startThumbnail(*now);
            return;
        }
        // A failure is remembered, so that thumbnail() does not try again at each request;
        // listSaved() forgets it at the next edit.
        if (thumb)
            storeThumbnail(doc.id, *thumb);
        else
            refusedThumbs_.insert(doc.id);
    }
    Q_EMIT thumbnailSettled(doc.id);
}

QString Library::maskURL(const QUuid& docId, const QUuid& maskId) const {
    return filePath(uuidText(docId) + QStringLiteral("-mask-") + uuidText(maskId) + QStringLiteral(".png"));
}

// Only a mask that was read is cached, under the mask's own id; a failed read is tried again at
// the next call.
std::optional<QImage> Library::mask(const CaptureDoc& doc) {
    if (!doc.maskID) return std::nullopt;
    if (auto cached = masks_.constFind(*doc.maskID); cached != masks_.constEnd()) return *cached;
    std::optional<QImage> read = folder_.isEmpty() ? std::nullopt : CaptureFiles::readMask(folder_, doc);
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
