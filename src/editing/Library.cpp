#include "editing/Library.h"

#include "platform/Files.h"

#include "editing/AppMode.h"
#include "model/Cutter.h"
#include "model/DocRecord.h"
#include "model/Masker.h"
#include "model/Redactor.h"
#include "model/Renderer.h"
#include "model/Stamps.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "reading/OCR.h"
#include "platform/TempFolder.h"
#include "platform/Trash.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextBoundaryFinder>
#include <QtConcurrent/qtconcurrentmap.h>
#include <QtConcurrent/qtconcurrentrun.h>
#include <QtConcurrent/qtconcurrenttask.h>
#include <QFutureWatcher>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>
#include <vector>

namespace pictova {

namespace {

constexpr qint64 kMaxRecordBytes = qint64(64) << 20;
int docsMinutes = 0;

QString idText(const QUuid& id) { return uuidText(id); }

// The temporary file that an atomic write of one of our files leaves behind
// when the process dies before it is renamed into place. Only that exact
// name: a user's "ID.json.backup" is theirs.
bool isLeftoverOfAWrite(const QString& name) {
    static const QRegularExpression ours(
        QStringLiteral("^%1(?:\\.json|\\.png|-thumb\\.png|-mask-%1\\.png)$")
            .arg(QStringLiteral("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}")));
    const qsizetype cut = name.lastIndexOf(QLatin1String(".pictova-tmp."));
    if (cut <= 0) return false;
    const QString of = name.left(cut);
    return ours.match(of).hasMatch() && Files::isTemporaryName(name, of);
}

// Whether two states of a document give the same thumbnail.
bool sameLook(const CaptureDoc& a, const CaptureDoc& b) {
    return a.width == b.width && a.height == b.height && a.crop == b.crop && a.annotations == b.annotations &&
           a.effects == b.effects && a.cuts == b.cuts && a.maskID == b.maskID && a.orientation == b.orientation &&
           a.filter == b.filter;
}

// Dates are kept to whole seconds, as the record stores them, so that a
// document reads back from its record exactly as it was saved.
QDateTime wholeSeconds(const QDateTime& t) { return t.addMSecs(-t.time().msec()); }

}  // namespace

Library::Library(const QString& folder, bool documentationMode, QObject* parent)
    : QObject(parent),
      folder_(folder.isEmpty() ? QString() : QDir::cleanPath(folder)),
      documentationMode_(documentationMode) {
    thumbPool_.setMaxThreadCount(1);
    writePool_.setMaxThreadCount(2);
    if (!folder_.isEmpty()) QDir().mkpath(folder_);
    load();
}

// Thumbnails still being made are dropped with the library; saves handed
// over are written first.
Library::~Library() {
    writePool_.waitForDone();
    thumbPool_.waitForDone();
}

QString Library::picturesFolder() {
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty()) pictures = QDir::homePath() + QStringLiteral("/Pictures");
    return pictures + QStringLiteral("/Pictova");
}

Library& Library::shared() {
    static Library* instance = [] {
        if (!AppMode::docs()) return new Library(picturesFolder(), false);
        const QString name = QStringLiteral("Pictova-docs-library-%1").arg(QCoreApplication::applicationPid());
        std::optional<QString> folder = TempFolder::subfolder(name);
        // The run's custom stamps live with its captures, never in the user's
        // stamp folder.
        if (folder) Stamps::setFolder(QDir(*folder).filePath(QStringLiteral("Stamps")));
        // Without a private temporary folder there is nowhere safe to keep the
        // run's captures: the library then lives in a folder that can't be made.
        return new Library(folder.value_or(QString()), true);
    }();
    // Saves handed over are on disk before the process ends.
    static const bool finishing = [] {
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, instance, [] { instance->finishSaves(); });
        return true;
    }();
    Q_UNUSED(finishing);
    return *instance;
}

// Empty (so that nothing can be read or written) while the library has no folder.
QString Library::filePath(const QString& name) const {
    return folder_.isEmpty() ? QString() : folder_ + QLatin1Char('/') + name;
}

void Library::load() {
    if (folder_.isEmpty()) {
        docs_.clear();
        Q_EMIT docsChanged();
        return;
    }
    const QDir dir(folder_);
    QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::Unsorted);
    // Writes happen on this thread only, so none is under way: what an
    // interrupted one left behind goes.
    names.removeIf([&](const QString& name) { return isLeftoverOfAWrite(name) && QFile::remove(filePath(name)); });
    const QSet<QString> present(names.begin(), names.end());
    QStringList records;
    for (const QString& name : names)
        if (name.endsWith(QLatin1String(".json"))) records.append(filePath(name));

    // Records are read and decoded on every core; the results keep the
    // listing order, and this call returns only when all are done. Only plain
    // files of the folder are read, never through a link, and none larger
    // than a record can sensibly be. Each record is decoded straight into its
    // own slot, so that no document is copied on the way.
    const QString folder = folder_;
    std::vector<std::optional<CaptureDoc>> decoded(size_t(records.size()));
    std::vector<qsizetype> indices(decoded.size());
    std::iota(indices.begin(), indices.end(), qsizetype(0));
    QtConcurrent::blockingMap(indices, [&](qsizetype i) {
        const std::optional<QByteArray> bytes = Files::readInside(records[i], folder, kMaxRecordBytes);
        if (!bytes) return;
        QStringList notes;
        decoded[size_t(i)] = DocRecord::read(*bytes, &notes);
        // A value brought into range keeps the capture; the log says which.
        if (decoded[size_t(i)])
            for (const QString& note : notes)
                qWarning().noquote() << QStringLiteral("Pictova: %1: %2").arg(QFileInfo(records[i]).fileName(), note);
    });
    // One document per id. A copied record ("ID copy.json") holds the same id
    // as its original: the record named by the id wins, else the first name.
    QList<CaptureDoc> found;
    QStringList foundNames;
    QHash<QUuid, qsizetype> slot;
    found.reserve(decoded.size());
    for (qsizetype i = 0; i < qsizetype(decoded.size()); ++i) {
        std::optional<CaptureDoc>& doc = decoded[size_t(i)];
        if (!doc || !present.contains(idText(doc->id) + QStringLiteral(".png"))) continue;
        const QString name = QFileInfo(records[i]).fileName();
        const auto ownName = [&](const QString& n) {
            return n.compare(idText(doc->id) + QStringLiteral(".json"), Qt::CaseInsensitive) == 0;
        };
        if (auto seen = slot.constFind(doc->id); seen != slot.constEnd()) {
            const QString& other = foundNames[*seen];
            if (!ownName(other) && (ownName(name) || name < other)) {
                found[*seen] = std::move(*doc);
                foundNames[*seen] = name;
            }
            continue;
        }
        slot.insert(doc->id, found.size());
        found.append(std::move(*doc));
        foundNames.append(name);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const CaptureDoc& a, const CaptureDoc& b) { return a.created > b.created; });
    docs_ = std::move(found);
    Q_EMIT docsChanged();
}

bool Library::writeRecord(const CaptureDoc& doc) const {
    std::optional<QByteArray> record = DocRecord::write(doc);
    return record && Files::writeAtomically(filePath(idText(doc.id) + QStringLiteral(".json")), *record);
}

std::optional<CaptureDoc> Library::add(const QImage& picture, const QString& app, const QString& title,
                                       const QString& kind, const QList<Annotation>& annotations) {
    CaptureDoc doc;
    doc.created = doc.modified = documentationMode_ ? docsClock() : wholeSeconds(doc.created);
    doc.app = app;
    doc.title = title;
    doc.kind = kind;
    doc.width = picture.width();
    doc.height = picture.height();
    doc.annotations = annotations;

    std::optional<QByteArray> png = Files::encodePng(picture);
    const QString picturePath = filePath(idText(doc.id) + QStringLiteral(".png"));
    if (!png || !Files::writeAtomically(picturePath, *png)) return std::nullopt;

    docs_.prepend(doc);
    Q_EMIT docsChanged();
    if (!save(doc, picture, false, true) &&
        !QFileInfo::exists(filePath(idText(doc.id) + QStringLiteral(".json")))) {
        // Without its record the capture would be gone at the next start: take
        // it back out, so that the caller can say it was not stored.
        for (const QString& name : entriesOf(doc.id)) QFile::remove(filePath(name));
        docs_.removeIf([&](const CaptureDoc& d) { return d.id == doc.id; });
        thumbs_.remove(doc.id);
        Q_EMIT docsChanged();
        return std::nullopt;
    }
    startTextPass(doc.id, [picture] { return picture; }, doc.annotations);
    return this->doc(doc.id);
}

namespace {

// What writing a new capture's files came to.
struct Written {
    bool stored = false;  // the picture and the record are on disk
    std::optional<QImage> thumb;
};

}  // namespace

void Library::addInBackground(NewCapture capture, std::function<void(std::optional<CaptureDoc>)> done) {
    CaptureDoc doc;
    doc.created = documentationMode_ ? docsClock() : wholeSeconds(doc.created);
    doc.modified = wholeSeconds(QDateTime::currentDateTimeUtc());
    doc.app = capture.app;
    doc.title = capture.title;
    doc.kind = capture.kind;
    doc.width = capture.picture.width();
    doc.height = capture.picture.height();
    doc.annotations = capture.annotations;
    doc.tags = capture.tags;
    doc.effects = capture.effects;
    const QImage picture = capture.picture;
    const QString folder = folder_;
    QFuture<Written> writing = QtConcurrent::run([folder, doc, picture] {
        Written w;
        if (folder.isEmpty()) return w;
        const QString base = folder + QLatin1Char('/') + idText(doc.id);
        const std::optional<QByteArray> png = Files::encodePng(picture);
        if (!png || !Files::writeAtomically(base + QStringLiteral(".png"), *png)) return w;
        const std::optional<QByteArray> record = DocRecord::write(doc);
        w.stored = record && Files::writeAtomically(base + QStringLiteral(".json"), *record);
        if (!w.stored) return w;
        // A new capture has no mask, cuts, turn or filter: its working picture is the picture.
        if (std::optional<QImage> thumb = makeThumbnail(picture, doc)) {
            const std::optional<QByteArray> thumbPng = Files::encodePng(*thumb);
            if (thumbPng && Files::writeAtomically(base + QStringLiteral("-thumb.png"), *thumbPng)) w.thumb = thumb;
        }
        return w;
    });
    // Owned by the library: when the library is gone first, nothing is called.
    auto* watcher = new QFutureWatcher<Written>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, doc, picture, done = std::move(done)] {
        const Written w = watcher->future().resultCount() > 0 ? watcher->result() : Written{};
        watcher->deleteLater();
        if (!w.stored) {
            for (const QString& name : entriesOf(doc.id)) QFile::remove(filePath(name));
            if (done) done(std::nullopt);
            return;
        }
        docs_.prepend(doc);
        Q_EMIT docsChanged();
        if (w.thumb) {
            thumbs_.insert(doc.id, *w.thumb);
            ++thumbVersion_;
            Q_EMIT thumbVersionChanged();
        }
        startTextPass(doc.id, [picture] { return picture; }, doc.annotations);
        if (done) done(doc);
    });
    watcher->setFuture(writing);
}

CaptureDoc Library::listSaved(const CaptureDoc& doc, bool touch) {
    refusedThumbs_.remove(doc.id);  // the edit may have made it possible
    CaptureDoc copy = doc;
    if (touch) copy.modified = wholeSeconds(QDateTime::currentDateTimeUtc());
    auto listed = std::find_if(docs_.begin(), docs_.end(), [&](const CaptureDoc& d) { return d.id == doc.id; });
    if (listed != docs_.end()) {
        copy.text = listed->text;  // the text pass owns it
        // Marks that hide something, or no longer do: the text is read again
        // and masked where they now hide it. The marks lie on the working picture.
        if (Redactor::hiddenAreas(listed->annotations) != Redactor::hiddenAreas(copy.annotations) && !folder_.isEmpty()) {
            const std::optional<QImage> cutOut = mask(copy);
            startTextPass(copy.id,
                          [folder = folder_, copy, cutOut] {
                              const std::optional<QImage> base = readBase(folder, copy.id);
                              return base ? workingPicture(copy, *base, cutOut) : QImage();
                          },
                          copy.annotations);
        }
        *listed = copy;
    } else {
        docs_.prepend(copy);
    }
    Q_EMIT docsChanged();
    return copy;
}

bool Library::save(const CaptureDoc& doc, const QImage& base, bool isWorking, bool touch) {
    if (deleted_.contains(doc.id)) return false;
    // Written after the saves handed over before it, never before them.
    if (savePending(doc.id)) return saveInBackground(doc, base, isWorking, touch);
    const CaptureDoc copy = listSaved(doc, touch);

    bool ok = writeRecord(copy);
    if (base.isNull()) return ok;

    const QImage work = isWorking ? base : working(copy, base);
    std::optional<QImage> thumb = makeThumbnail(work, copy);
    if (!thumb) return ok;
    return storeThumbnail(copy.id, *thumb) && ok;
}

bool Library::saveInBackground(const CaptureDoc& doc, const QImage& base, bool isWorking, bool touch,
                               std::function<void(bool)> done) {
    if (deleted_.contains(doc.id)) return false;
    const CaptureDoc copy = listSaved(doc, touch);
    // The mask is read here, from the cache, so that the worker touches no
    // state of the library.
    queueWrite(copy, base.isNull() || isWorking ? base : working(copy, base), std::move(done));
    return true;
}

void Library::queueWrite(const CaptureDoc& doc, const QImage& working, std::function<void(bool)> done) {
    auto waiting = queued_.find(doc.id);
    if (waiting == queued_.end()) {
        waiting = queued_.insert(doc.id, Write{doc, working, {}});
    } else {
        // Replaced by the newer state; a thumbnail asked for before still comes.
        waiting->doc = doc;
        if (!working.isNull()) waiting->working = working;
    }
    if (done) waiting->done.append(std::move(done));
    startWrite(doc.id);
}

void Library::startWrite(const QUuid& id) {
    if (writing_.contains(id) || !queued_.contains(id)) return;
    Write write = queued_.take(id);
    writing_.insert(id);
    const QString folder = folder_;
    struct Written {
        bool ok = false;
        std::optional<QImage> thumb;
    };
    QFuture<Written> writing = QtConcurrent::run(&writePool_, [folder, doc = write.doc, working = write.working] {
        Written w;
        if (folder.isEmpty()) return w;
        const QString base = folder + QLatin1Char('/') + idText(doc.id);
        const std::optional<QByteArray> record = DocRecord::write(doc);
        w.ok = record && Files::writeAtomically(base + QStringLiteral(".json"), *record);
        if (working.isNull()) return w;
        std::optional<QImage> thumb = makeThumbnail(working, doc);
        if (!thumb) return w;
        const std::optional<QByteArray> png = Files::encodePng(*thumb);
        w.ok = png && Files::writeAtomically(base + QStringLiteral("-thumb.png"), *png) && w.ok;
        w.thumb = std::move(thumb);  // shown even when its file could not be written
        return w;
    });
    auto* watcher = new QFutureWatcher<Written>(this);
    connect(watcher, &QFutureWatcherBase::finished, this,
            [this, watcher, id, done = std::move(write.done)] {
                const Written w = watcher->future().resultCount() > 0 ? watcher->result() : Written{};
                watcher->deleteLater();
                writing_.remove(id);
                if (w.thumb && !deleted_.contains(id) && doc(id)) {
                    thumbs_.insert(id, *w.thumb);
                    ++thumbVersion_;
                    Q_EMIT thumbVersionChanged();
                }
                startWrite(id);
                for (const auto& call : done) call(w.ok);
            });
    watcher->setFuture(writing);
}

void Library::finishSaves() {
    while (!writing_.isEmpty() || !queued_.isEmpty()) {
        writePool_.waitForDone();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

std::optional<QImage> Library::makeThumbnail(const QImage& working, const CaptureDoc& doc) {
    return Renderer::flattenThumbnail(working, doc, kThumbSide, true);
}

bool Library::storeThumbnail(const QUuid& id, const QImage& thumb) {
    if (deleted_.contains(id) || !doc(id)) return false;
    std::optional<QByteArray> png = Files::encodePng(thumb);
    if (!png) return false;
    const bool ok = Files::writeAtomically(filePath(idText(id) + QStringLiteral("-thumb.png")), *png);
    thumbs_.insert(id, thumb);
    ++thumbVersion_;
    Q_EMIT thumbVersionChanged();
    return ok;
}

std::optional<QImage> Library::readThumbnail(const QString& folder, const QUuid& id) {
    return Files::readPictureInside(folder + QLatin1Char('/') + idText(id) + QStringLiteral("-thumb.png"), folder,
                                    QImage::Format_RGBA8888_Premultiplied, kThumbSide);
}

std::optional<QImage> Library::readBase(const QString& folder, const QUuid& id) {
    return Files::readPictureInside(folder + QLatin1Char('/') + idText(id) + QStringLiteral(".png"), folder,
                                    QImage::Format_RGBA8888_Premultiplied);
}

std::optional<QImage> Library::readMask(const QString& folder, const CaptureDoc& doc) {
    if (!doc.maskID) return std::nullopt;
    return Files::readPictureInside(folder + QLatin1Char('/') + idText(doc.id) + QStringLiteral("-mask-") +
                                        idText(*doc.maskID) + QStringLiteral(".png"),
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
    const QString path = folder + QLatin1Char('/') + idText(doc.id) + QStringLiteral(".png");
    std::optional<Files::ScaledPicture> read =
        Files::readScaledPictureInside(path, folder, QImage::Format_RGBA8888_Premultiplied, sizeFor);
    if (!read || read->image.isNull() || read->fullSize.isEmpty()) return std::nullopt;
    const QSize reducedSize = read->image.size();
    const double sx = double(reducedSize.width()) / read->fullSize.width();
    const double sy = double(reducedSize.height()) / read->fullSize.height();

    // The mask at the same scale (it is stretched over the picture).
    std::optional<QImage> mask;
    if (doc.maskID) {
        const QString maskPath = folder + QLatin1Char('/') + idText(doc.id) + QStringLiteral("-mask-") +
                                 idText(*doc.maskID) + QStringLiteral(".png");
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
    return filePath(idText(docId) + QStringLiteral("-mask-") + idText(maskId) + QStringLiteral(".png"));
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

QString Library::exportName(const CaptureDoc& doc) {
    const QString date = QLocale().toString(doc.created.toLocalTime(), QStringLiteral("yyyy-MM-dd 'at' HH.mm.ss"));
    QString name = doc.displayName();
    name.replace(QLatin1Char('/'), QLatin1Char('-'));

    // The first 60 user-perceived characters.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    QList<qsizetype> ends;
    while (graphemes.toNextBoundary() > 0 && ends.size() < 60) ends.append(graphemes.position());
    if (ends.size() == 60) name.truncate(ends.last());

    // A file name holds at most 255 bytes: drop whole characters from the end
    // of the display name until it fits.
    const QString prefix = QStringLiteral("Pictova ") + date + QLatin1Char(' ');
    const QString suffix = QStringLiteral(".png");
    while (!name.isEmpty() && (prefix + name + suffix).toUtf8().size() > 255) {
        QTextBoundaryFinder back(QTextBoundaryFinder::Grapheme, name);
        back.toEnd();
        name.truncate(std::max<qsizetype>(0, back.toPreviousBoundary()));
    }
    return prefix + name + suffix;
}

std::optional<QString> Library::exportTemp(const QUuid& id) {
    std::optional<QImage> flat = flattened(id);
    if (!flat) return std::nullopt;
    std::optional<QByteArray> png = Files::encodePng(*flat);
    if (!png) return std::nullopt;
    std::optional<CaptureDoc> d = doc(id);
    if (!d) return std::nullopt;
    std::optional<QString> folder = TempFolder::subfolder(QStringLiteral("Pictova-") + idText(id));
    if (!folder) return std::nullopt;
    const QString path = *folder + QLatin1Char('/') + exportName(*d);
    if (!Files::writeAtomically(path, *png)) return std::nullopt;
    return path;
}

QStringList Library::entriesOf(const QUuid& id) const {
    const QString prefix = idText(id);
    QStringList out;
    if (folder_.isEmpty()) return out;
    const QStringList all =
        QDir(folder_).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : all)
        if (name.startsWith(prefix)) out.append(name);
    return out;
}

QSet<QUuid> Library::deleteDocs(const QSet<QUuid>& ids) {
    QSet<QUuid> kept;
    // A save still being written would bring a record back after its files
    // went to the Trash.
    if (std::any_of(ids.begin(), ids.end(), [this](const QUuid& id) { return savePending(id); })) finishSaves();
    for (const QUuid& id : ids) {
        // All files or none: a capture that lost some of its files to the
        // Trash would come back without them at the next start. The record
        // goes first, so that an interrupted delete leaves no half capture
        // that lists.
        QStringList names = entriesOf(id);
        const QString record = idText(id) + QStringLiteral(".json");
        if (names.removeOne(record)) names.prepend(record);
        QStringList paths;
        for (const QString& name : names) paths.append(filePath(name));
        if (!Trash::shared().moveAll(paths)) {
            kept.insert(id);
            continue;
        }
        thumbs_.remove(id);
        refusedThumbs_.remove(id);
        deleted_.insert(id);
    }
    docs_.removeIf([&](const CaptureDoc& d) { return ids.contains(d.id) && !kept.contains(d.id); });
    Q_EMIT docsChanged();
    return kept;
}

QStringList Library::allTags() const {
    QSet<QString> seen;
    for (const CaptureDoc& d : docs_)
        for (const QString& t : d.tags) seen.insert(t);
    QStringList out(seen.begin(), seen.end());
    std::sort(out.begin(), out.end());
    return out;
}

QStringList Library::allApps() const {
    QSet<QString> seen;
    for (const CaptureDoc& d : docs_)
        if (!d.app.isEmpty()) seen.insert(d.app);
    QStringList out(seen.begin(), seen.end());
    std::sort(out.begin(), out.end());
    return out;
}

void Library::docsReset() {
    if (!documentationMode_) return;
    for (const CaptureDoc& d : docs_) {
        for (const QString& name : entriesOf(d.id)) QFile::remove(filePath(name));
        deleted_.insert(d.id);
    }
    docs_.clear();
    thumbs_.clear();
    refusedThumbs_.clear();
    docsMinutes = 0;
    Q_EMIT docsChanged();
}

QDateTime Library::docsClock() {
    // Minutes carry into hours and days on the wall clock.
    const int total = 9 * 60 + 41 + docsMinutes;
    docsMinutes += 7;
    const QDate day = QDate(2026, 11, 12).addDays(total / (24 * 60));
    const int minute = total % (24 * 60);
    return QDateTime(day, QTime(minute / 60, minute % 60));
}

void Library::startTextPass(const QUuid& id, std::function<QImage()> picture, const QList<Annotation>& marks) {
    // What the capture's marks hide stays hidden in its text too, however the
    // reading took it.
    const QList<QRectF> hidden = Redactor::hiddenAreas(marks);
    const int pass = ++textPasses_[id];
    QFuture<QString> reading = QtConcurrent::task([picture = std::move(picture), hidden] {
                                   const QString text =
                                       Redactor::maskRead(OCR::read(picture(), false, OCR::Pace::background), hidden);
                                   Memory::trim();  // what the reading left free in the heaps
                                   return text;
                               })
                                   .withPriority(-1)
                                   .spawn();
    // A watcher owned by the library: when the library is gone by then, the
    // result is dropped unread (a continuation bound to a destroyed context
    // would be delivered to freed memory).
    auto* watcher = new QFutureWatcher<QString>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, id, pass] {
        const QString text = watcher->future().isValid() && watcher->future().resultCount() > 0 ? watcher->result()
                                                                                                 : QString();
        watcher->deleteLater();
        // A pass started later (the marks changed since) owns the text.
        if (textPasses_.value(id) != pass) return;
        storeText(id, text);
    });
    watcher->setFuture(reading);
}

void Library::storeText(const QUuid& id, const QString& text) {
    if (text.isEmpty()) return;
    auto listed = std::find_if(docs_.begin(), docs_.end(), [&](const CaptureDoc& d) { return d.id == id; });
    if (listed == docs_.end()) return;
    listed->text = text;
    Q_EMIT docsChanged();
    if (savePending(id))
        queueWrite(*listed, QImage(), {});  // after the saves handed over before it
    else
        writeRecord(*listed);
}

}  // namespace pictova
