#include "library/ThumbnailLoader.h"

#include "core/CaptureFiles.h"
#include "core/Library.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace pictova {

namespace {

constexpr int kWorkers = 2;
constexpr qsizetype kMaxQueue = 256;
constexpr int kCacheKiB = 160 * 1024;
constexpr int kBoxStep = 64;

// Boxes grow in steps, so that small changes of the cell size reuse pictures.
QSize roundedUp(QSize box) {
    auto up = [](int v) { return std::max(kBoxStep, (v + kBoxStep - 1) / kBoxStep * kBoxStep); };
    return QSize(up(box.width()), up(box.height()));
}

bool covers(QSize have, QSize want) { return have.width() >= want.width() && have.height() >= want.height(); }

QImage fitted(const QImage& picture, QSize box) {
    QImage out = picture;
    if (out.width() > box.width() || out.height() > box.height())
        out = out.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

struct ThumbnailLoader::Read {
    enum class Result { unchanged, read, missing } result = Result::missing;
    QImage image;
    QDateTime stamp;
    qint64 bytes = -1;
};

ThumbnailLoader::ThumbnailLoader(Library& library, QObject* parent)
    : QObject(parent), library_(library), cache_(kCacheKiB) {
    pool_.setMaxThreadCount(kWorkers);
    connect(&library_, &Library::thumbnailSettled, this, &ThumbnailLoader::settled);
}

ThumbnailLoader::~ThumbnailLoader() {
    queue_.clear();
    pool_.waitForDone();
}

bool ThumbnailLoader::busy() const {
    return !queue_.isEmpty() || !running_.isEmpty() || !missing_.isEmpty() || !waiting_.isEmpty();
}

QImage ThumbnailLoader::image(const QUuid& id, QSize box) {
    const QSize want = roundedUp(box);
    const Entry* e = cache_.object(id);
    // A copy, taken before asking: asking may replace or evict the entry.
    QImage out = e ? e->image : QImage();
    if (!e || e->version != library_.thumbVersion() || !covers(e->box, want)) ask(id, want);
    return out;
}

void ThumbnailLoader::ask(const QUuid& id, QSize box) {
    if (running_.contains(id)) return;
    for (qsizetype i = 0; i < queue_.size(); ++i)
        if (queue_[i].id == id) {
            queue_.removeAt(i);
            break;
        }
    queue_.prepend({id, box});
    if (queue_.size() > kMaxQueue) queue_.resize(kMaxQueue);
    pump();
}

void ThumbnailLoader::pump() {
    while (running_.size() < kWorkers && !queue_.isEmpty()) {
        const Ask next = queue_.takeFirst();
        const Entry* e = cache_.object(next.id);
        // Only a file that changed, or a bigger picture, needs reading.
        const bool reuse = e && covers(e->box, next.box) && !e->image.isNull();
        const QDateTime stamp = reuse ? e->stamp : QDateTime();
        const qint64 bytes = reuse ? e->bytes : -1;
        const QString path = thumbPath(next.id);
        const int version = library_.thumbVersion();
        const QSize box = next.box;
        running_.insert(next.id);
        // The result always comes back in a later turn of the event loop,
        // never inside this call: the caller may hold an entry of the cache.
        QPointer<ThumbnailLoader> self(this);
        pool_.start([self, path, folder = library_.folder(), stamp, bytes, box, id = next.id, version] {
            Read r = readFile(path, folder, id, stamp, bytes, box);
            QMetaObject::invokeMethod(
                self, [self, id, version, box, r = std::move(r)] {
                    if (self) self->finish(id, version, box, r);
                },
                Qt::QueuedConnection);
        });
    }
}

void ThumbnailLoader::finish(const QUuid& id, int version, QSize box, const Read& read) {
    running_.remove(id);
    Entry entry;
    if (const Entry* e = cache_.object(id)) entry = *e;
    switch (read.result) {
    case Read::Result::unchanged:
        entry.version = version;
        store(id, entry);
        break;
    case Read::Result::read:
        store(id, {read.image, box, version, read.stamp, read.bytes});
        Q_EMIT loaded(id);
        break;
    case Read::Result::missing:
        entry.box = box;
        entry.version = version;
        store(id, entry);
        if (!missing_.contains(id)) missing_.append(id);
        remakeNext();
        break;
    }
    pump();
}

void ThumbnailLoader::remake() {
    remakeQueued_ = false;
    // The library is the one maker: it makes a missing thumbnail from the
    // stored picture in the background, once, whoever asks.
    while (!missing_.isEmpty()) {
        const QUuid id = missing_.takeFirst();
        if (!library_.doc(id) || library_.folder().isEmpty()) {
            if (Entry* e = cache_.object(id)) e->version = library_.thumbVersion();
            continue;
        }
        if (const std::optional<QImage> thumb = library_.thumbnail(id)) {
            takeFromLibrary(id, *thumb);
        } else if (library_.makingThumbnail(id)) {
            waiting_.insert(id);
        } else if (Entry* e = cache_.object(id)) {
            e->version = library_.thumbVersion();  // it can't be made
        }
    }
}

void ThumbnailLoader::settled(const QUuid& id) {
    if (!waiting_.remove(id)) return;
    // From the library's cache: asking again starts nothing.
    if (const std::optional<QImage> thumb = library_.makingThumbnail(id) ? std::nullopt : library_.thumbnail(id))
        takeFromLibrary(id, *thumb);
    else if (Entry* e = cache_.object(id))
        e->version = library_.thumbVersion();
}

void ThumbnailLoader::takeFromLibrary(const QUuid& id, const QImage& thumb) {
    Entry* e = cache_.object(id);
    const QSize box = e ? e->box : roundedUp(QSize(1, 1));
    const QFileInfo info(thumbPath(id));
    store(id, {fitted(thumb, box), box, library_.thumbVersion(), info.lastModified(), info.size()});
    Q_EMIT loaded(id);
}

void ThumbnailLoader::remakeNext() {
    if (missing_.isEmpty() || remakeQueued_) return;
    remakeQueued_ = true;
    QTimer::singleShot(0, this, &ThumbnailLoader::remake);
}

QString ThumbnailLoader::thumbPath(const QUuid& id) const {
    return QDir(library_.folder()).filePath(uuidText(id) + QStringLiteral("-thumb.png"));
}

ThumbnailLoader::Read ThumbnailLoader::readFile(const QString& path, const QString& folder, const QUuid& id,
                                                const QDateTime& stamp, qint64 bytes, QSize box) {
    Read r;
    const QFileInfo info(path);
    if (!info.isFile()) return r;
    r.stamp = info.lastModified();
    r.bytes = info.size();
    if (stamp.isValid() && r.stamp == stamp && r.bytes == bytes) {
        r.result = Read::Result::unchanged;
        return r;
    }
    // A file that can't be read as a thumbnail (not a plain file of the
    // folder, or not of a thumbnail's size) counts as missing: it is made
    // again.
    const std::optional<QImage> picture = CaptureFiles::readThumbnail(folder, id);
    if (!picture) return r;
    r.image = fitted(*picture, box);
    r.result = Read::Result::read;
    return r;
}

void ThumbnailLoader::store(const QUuid& id, Entry entry) {
    const int cost = std::max<qsizetype>(1, entry.image.sizeInBytes() / 1024);
    cache_.insert(id, new Entry(std::move(entry)), cost);
}

}  // namespace pictova
