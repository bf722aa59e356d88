#include "library/ThumbnailLoader.h"

#include "editing/Library.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QTimer>
#include <QtConcurrent/qtconcurrentrun.h>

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
}

ThumbnailLoader::~ThumbnailLoader() {
    queue_.clear();
    pool_.waitForDone();
}

bool ThumbnailLoader::busy() const { return !queue_.isEmpty() || !running_.isEmpty() || !missing_.isEmpty(); }

QImage ThumbnailLoader::image(const QUuid& id, QSize box) {
    const QSize want = roundedUp(box);
    const Entry* e = cache_.object(id);
    if (!e || e->version != library_.thumbVersion() || !covers(e->box, want)) ask(id, want);
    return e ? e->image : QImage();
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
        const QString path = QDir(library_.folder()).filePath(uuidText(next.id) + QStringLiteral("-thumb.png"));
        const int version = library_.thumbVersion();
        const QSize box = next.box;
        running_.insert(next.id);
        QtConcurrent::run(&pool_, [path, stamp, bytes, box] {
            Read r;
            const QFileInfo info(path);
            if (!info.isFile()) return r;
            r.stamp = info.lastModified();
            r.bytes = info.size();
            if (stamp.isValid() && r.stamp == stamp && r.bytes == bytes) {
                r.result = Read::Result::unchanged;
                return r;
            }
            QImageReader reader(path);
            const QImage picture = reader.read();
            if (picture.isNull()) return r;
            r.image = fitted(picture, box);
            r.result = Read::Result::read;
            return r;
        }).then(this, [this, id = next.id, version, box](const Read& r) {
            running_.remove(id);
            Read read = r;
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
                if (!remakeQueued_) {
                    remakeQueued_ = true;
                    QTimer::singleShot(0, this, &ThumbnailLoader::remake);
                }
                break;
            }
            pump();
        });
    }
}

void ThumbnailLoader::remake() {
    remakeQueued_ = false;
    if (missing_.isEmpty()) return;
    const QUuid id = missing_.takeFirst();
    Entry* e = cache_.object(id);
    const QSize box = e ? e->box : roundedUp(QSize(1, 1));
    // Made from the stored picture, which also writes the file again.
    if (std::optional<QImage> made = library_.thumbnail(id)) {
        const QFileInfo info(QDir(library_.folder()).filePath(uuidText(id) + QStringLiteral("-thumb.png")));
        store(id, {fitted(*made, box), box, library_.thumbVersion(), info.lastModified(), info.size()});
        Q_EMIT loaded(id);
    } else if (e) {
        e->version = library_.thumbVersion();
    }
    if (!missing_.isEmpty()) {
        remakeQueued_ = true;
        QTimer::singleShot(0, this, &ThumbnailLoader::remake);
    }
}

void ThumbnailLoader::store(const QUuid& id, Entry entry) {
    const int cost = std::max<qsizetype>(1, entry.image.sizeInBytes() / 1024);
    cache_.insert(id, new Entry(std::move(entry)), cost);
}

}  // namespace pictova
