#include "core/Library.h"

#include "core/AppMode.h"
#include "model/Renderer.h"
#include "model/Stamps.h"
#include "platform/TempFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>

namespace pictova {

namespace {

int docsMinutes = 0;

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
    // What an interrupted write left behind goes. The library loads when it
    // is made, before it writes anything; saves queued on the write pool
    // must be finished before a later load.
    docs_ = folder_.isEmpty() ? QList<CaptureDoc>() : CaptureFiles::readRecords(folder_);
    Q_EMIT docsChanged();
}

std::optional<QString> Library::exportTemp(const QUuid& id) {
    const std::optional<QImage> flat = flattened(id);
    const std::optional<CaptureDoc> d = doc(id);
    if (!flat || !d) return std::nullopt;
    return CaptureFiles::writeExport(*d, *flat);
}

QSet<QUuid> Library::deleteDocs(const QSet<QUuid>& ids) {
    QSet<QUuid> kept;
    // A save still being written would bring a record back after its files
    // went to the Trash.
    if (std::any_of(ids.begin(), ids.end(), [this](const QUuid& id) { return savePending(id); })) finishSaves();
    for (const QUuid& id : ids) {
        if (!CaptureFiles::moveToTrash(folder_, id)) {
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
        for (const QString& name : CaptureFiles::entriesOf(folder_, d.id)) QFile::remove(filePath(name));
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

}  // namespace pictova
