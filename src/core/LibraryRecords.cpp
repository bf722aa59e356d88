// Reading the library folder: every record, decoded on every core.

#include "core/Library.h"

#include "model/DocRecord.h"
#include "platform/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtConcurrent/qtconcurrentmap.h>

#include <numeric>
#include <vector>

namespace pictova {

namespace {

constexpr qint64 kMaxRecordBytes = qint64(64) << 20;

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
    docs_ = std::move(found);
    Q_EMIT docsChanged();
}

}  // namespace pictova
