// Reading and writing the files of a capture, on any thread.

#include "core/CaptureFiles.h"

#include "model/Cutter.h"
#include "model/DocRecord.h"
#include "model/Masker.h"
#include "model/Renderer.h"
#include "platform/Files.h"
#include "platform/TempFolder.h"
#include "platform/Trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QtConcurrent/qtconcurrentmap.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>
#include <vector>

namespace pictova::CaptureFiles {

namespace {

std::atomic<int> thumbnailsMade{0};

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

}  // namespace

QList<CaptureDoc> readRecords(const QString& folder) {
    if (folder.isEmpty()) return {};
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Unsorted);
    names.removeIf([&](const QString& name) {
        return isLeftoverOfAWrite(name) && QFile::remove(folder + QLatin1Char('/') + name);
    });
    const QSet<QString> present(names.begin(), names.end());
    QStringList records;
    for (const QString& name : names)
        if (name.endsWith(QLatin1String(".json"))) records.append(folder + QLatin1Char('/') + name);

    // Records are read and decoded on every core; the results keep the
    // listing order, and this call returns only when all are done. Only plain
    // files of the folder are read, never through a link, and none larger
    // than a record can sensibly be. Each record is decoded straight into its
    // own slot, so that no document is copied on the way.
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
        if (!doc || !present.contains(uuidText(doc->id) + QStringLiteral(".png"))) continue;
        const QString name = QFileInfo(records[i]).fileName();
        const auto ownName = [&](const QString& n) {
            return n.compare(uuidText(doc->id) + QStringLiteral(".json"), Qt::CaseInsensitive) == 0;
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
    return found;
}

QStringList entriesOf(const QString& folder, const QUuid& id) {
    const QString prefix = uuidText(id);
    QStringList out;
    if (folder.isEmpty()) return out;
    const QStringList all =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : all)
        if (name.startsWith(prefix)) out.append(name);
    return out;
}

bool moveToTrash(const QString& folder, const QUuid& id) {
    // All files or none: a capture that lost some of its files to the
    // Trash would come back without them at the next start. The record
    // goes first, so that an interrupted delete leaves no half capture
    // that lists.
    QStringList names = entriesOf(folder, id);
    const QString record = uuidText(id) + QStringLiteral(".json");
    if (names.removeOne(record)) names.prepend(record);
    QStringList paths;
    for (const QString& name : names) paths.append(folder + QLatin1Char('/') + name);
    return Trash::shared().moveAll(paths).has_value();
}

std::optional<QImage> readThumbnail(const QString& folder, const QUuid& id) {
    return Files::readPictureInside(folder + QLatin1Char('/') + uuidText(id) + QStringLiteral("-thumb.png"), folder,
                                    QImage::Format_RGBA8888_Premultiplied, kThumbSide);
}

std::optional<QImage> readBase(const QString& folder, const QUuid& id) {
    return Files::readPictureInside(folder + QLatin1Char('/') + uuidText(id) + QStringLiteral(".png"), folder,
                                    QImage::Format_RGBA8888_Premultiplied);
}

std::optional<QImage> readMask(const QString& folder, const CaptureDoc& doc) {
    if (!doc.maskID) return std::nullopt;
    return Files::readPictureInside(folder + QLatin1Char('/') + uuidText(doc.id) + QStringLiteral("-mask-") +
                                        uuidText(*doc.maskID) + QStringLiteral(".png"),
                                    folder, QImage::Format_Grayscale8);
}

QImage workingPicture(const CaptureDoc& doc, const QImage& original, const std::optional<QImage>& mask) {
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

QImage readWorking(const QString& folder, const CaptureDoc& doc, const std::optional<QImage>& mask) {
    const std::optional<QImage> base = readBase(folder, doc.id);
    return base ? workingPicture(doc, *base, mask) : QImage();
}

std::optional<QImage> makeThumbnail(const QImage& working, const CaptureDoc& doc) {
    return Renderer::flattenThumbnail(working, doc, kThumbSide, true);
}

int thumbnailsMadeFromFiles() { return thumbnailsMade.load(); }

std::optional<QImage> makeThumbnailFromFile(const QString& folder, const CaptureDoc& doc) {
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

bool sameLook(const CaptureDoc& a, const CaptureDoc& b) {
    return a.width == b.width && a.height == b.height && a.crop == b.crop && a.annotations == b.annotations &&
           a.effects == b.effects && a.cuts == b.cuts && a.maskID == b.maskID && a.orientation == b.orientation &&
           a.filter == b.filter;
}

Written writeFiles(const QString& folder, const CaptureDoc& doc, const QImage& working) {
    Written w;
    if (folder.isEmpty()) return w;
    const QString base = folder + QLatin1Char('/') + uuidText(doc.id);
    const std::optional<QByteArray> record = DocRecord::write(doc);
    w.record = record && Files::writeAtomically(base + QStringLiteral(".json"), *record);
    if (working.isNull()) return w;
    w.thumb = makeThumbnail(working, doc);
    if (!w.thumb) return w;
    const std::optional<QByteArray> png = Files::encodePng(*w.thumb);
    w.thumbFile = png && Files::writeAtomically(base + QStringLiteral("-thumb.png"), *png);
    return w;
}

Written writeNew(const QString& folder, const CaptureDoc& doc, const QImage& picture) {
    if (folder.isEmpty()) return {};
    const std::optional<QByteArray> png = Files::encodePng(picture);
    if (!png || !Files::writeAtomically(folder + QLatin1Char('/') + uuidText(doc.id) + QStringLiteral(".png"), *png))
        return {};
    // A new capture has no mask, cuts, turn or filter: its working picture is the picture.
    return writeFiles(folder, doc, picture);
}

QDateTime wholeSeconds(const QDateTime& t) { return t.addMSecs(-t.time().msec()); }

QString exportName(const CaptureDoc& doc) {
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

std::optional<QString> writeExport(const CaptureDoc& doc, const QImage& finished) {
    std::optional<QByteArray> png = Files::encodePng(finished);
    if (!png) return std::nullopt;
    std::optional<QString> folder = TempFolder::subfolder(QStringLiteral("Pictova-") + uuidText(doc.id));
    if (!folder) return std::nullopt;
    const QString path = *folder + QLatin1Char('/') + exportName(doc);
    if (!Files::writeAtomically(path, *png)) return std::nullopt;
    return path;
}

}  // namespace pictova::CaptureFiles
