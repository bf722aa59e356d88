#include "core/Library.h"

#include "core/AppMode.h"
#include "model/Renderer.h"
#include "model/Stamps.h"
#include "platform/Files.h"
#include "platform/TempFolder.h"
#include "platform/Trash.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStandardPaths>
#include <QTextBoundaryFinder>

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
    std::optional<QString> folder = TempFolder::subfolder(QStringLiteral("Pictova-") + uuidText(id));
    if (!folder) return std::nullopt;
    const QString path = *folder + QLatin1Char('/') + exportName(*d);
    if (!Files::writeAtomically(path, *png)) return std::nullopt;
    return path;
}

QStringList Library::entriesOf(const QUuid& id) const {
    const QString prefix = uuidText(id);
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
        const QString record = uuidText(id) + QStringLiteral(".json");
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

}  // namespace pictova
