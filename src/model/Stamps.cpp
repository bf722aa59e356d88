/*
 * Turns stamp references, strings such as "cursor:hand", into values and display names, supplies
 * the fixed catalogue, and keeps the user's stamp files in one folder. A "file:" reference carries
 * only the file name; StampPictures::pathOf joins it to folder() on each use, so what custom() and
 * addCustom() return holds only while that folder stays the same. The folder override is the one
 * piece of changeable state, shared between threads under folderLock.
 */
#include "model/Stamps.h"

#include "model/StampPictures.h"
#include "platform/Trash.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMutex>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>

namespace pictova::Stamps {

namespace {

QMutex folderLock;
QString folderOverride;  // guarded by folderLock

QString defaultFolder() {
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty()) pictures = QDir::home().filePath(QStringLiteral("Pictures"));
    return QDir(pictures).filePath(QStringLiteral("Pictova/Stamps"));
}

QString capitalised(const QString& word) {
    if (word.isEmpty()) return word;
    return word.left(1).toUpper() + word.mid(1).toLower();
}

QStringList acceptedExtensions() {
    // Kept in lower case, because custom() lowers a file's suffix before looking it up here.
    QStringList ext{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("tiff"),
                    QStringLiteral("pdf"), QStringLiteral("svg")};
    // HEIC pictures are listed only where an image plugin can read them.
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    if (readable.contains("heic") || readable.contains("heif")) ext << QStringLiteral("heic");
    return ext;
}

// Takes code points because one emoji may need several: {0x26A0, 0xFE0F} is the warning sign
// followed by the variation selector that asks for its emoji form.
QString emoji(std::initializer_list<char32_t> codePoints) {
    QString s;
    for (char32_t c : codePoints) s += QString::fromUcs4(&c, 1);
    return QStringLiteral("emoji:") + s;
}

}  // namespace

const QList<Group>& builtIn() {
    static const QList<Group> groups = [] {
        auto sf = [](std::initializer_list<const char*> names) {
            QStringList refs;
            for (const char* n : names) refs << QStringLiteral("sf:") + QLatin1String(n);
            return refs;
        };
        QStringList cursors{QStringLiteral("cursor:arrow"), QStringLiteral("cursor:click"),
                            QStringLiteral("cursor:hand"), QStringLiteral("cursor:ibeam")};
        cursors << sf({"hand.tap.fill", "hand.point.up.left.fill", "computermouse.fill", "cursorarrow.rays"});
        return QList<Group>{
            {QStringLiteral("status"), QStringLiteral("Status"),
             sf({"checkmark.circle.fill", "xmark.circle.fill", "exclamationmark.triangle.fill",
                 "questionmark.circle.fill", "info.circle.fill", "plus.circle.fill", "minus.circle.fill", "star.fill",
                 "heart.fill", "hand.thumbsup.fill", "hand.thumbsdown.fill", "flag.fill", "lightbulb.fill",
                 "lock.fill", "bell.fill", "bolt.fill", "eye.fill", "trash.fill"})},
            {QStringLiteral("cursors"), QStringLiteral("Cursors & clicks"), cursors},
            {QStringLiteral("arrows"), QStringLiteral("Arrows & keys"),
             sf({"arrow.right.circle.fill", "arrow.left.circle.fill", "arrow.up.circle.fill",
                 "arrow.down.circle.fill", "arrow.clockwise.circle.fill", "arrow.triangle.2.circlepath", "command",
                 "option", "shift.fill", "control", "return", "delete.left.fill", "escape", "keyboard.fill"})},
            {QStringLiteral("emoji"), QStringLiteral("Emoji"),
             {emoji({0x1F44D}), emoji({0x1F44E}), emoji({0x2705}), emoji({0x274C}), emoji({0x26A0, 0xFE0F}),
              emoji({0x1F4A1}), emoji({0x1F525}), emoji({0x1F389}), emoji({0x1F440}), emoji({0x2764, 0xFE0F}),
              emoji({0x2B50, 0xFE0F}), emoji({0x1F680}), emoji({0x1F41B}), emoji({0x1F914}), emoji({0x1F449}),
              emoji({0x1F64C})}},
        };
    }();
    return groups;
}

QString value(const QString& ref) {
    const qsizetype colon = ref.indexOf(QLatin1Char(':'));
    if (colon < 0) return ref;
    const QString after = ref.mid(colon + 1);
    return after.isEmpty() ? ref.left(colon) : after;
}

QString name(const QString& ref) {
    QString v = value(ref);
    if (ref.startsWith(QLatin1String("sf:"))) {
        // Both patterns hold a dot, so they are removed before the dots turn into spaces:
        // "arrow.up.circle.fill" becomes "arrow.up", then "Arrow Up".
        v.remove(QStringLiteral(".fill"));
        v.remove(QStringLiteral(".circle"));
        v.replace(QLatin1Char('.'), QLatin1Char(' '));
        QStringList words = v.split(QLatin1Char(' '));
        for (QString& w : words) w = capitalised(w);
        return words.join(QLatin1Char(' '));
    }
    if (ref.startsWith(QLatin1String("cursor:"))) return capitalised(v) + QStringLiteral(" pointer");
    return v;
}

QString folder() {
    QString path;
    {
        // Only the choice of path needs the lock; the directory is made after its release, so slow
        // disk work holds up no other caller.
        QMutexLocker lock(&folderLock);
        path = folderOverride.isEmpty() ? defaultFolder() : folderOverride;
    }
    QDir().mkpath(path);
    return path;
}

void setFolder(const QString& path) {
    {
        QMutexLocker lock(&folderLock);
        folderOverride = path;
    }
    // Cached pictures are keyed by reference, and the same "file:" name can mean another file in
    // the new folder. The call comes after folderLock is released, so the two locks are not held
    // together here.
    StampPictures::clear();
}

QStringList custom() {
    const QDir dir(folder());
    if (!dir.isReadable()) return {};
    const QStringList accepted = acceptedExtensions();
    struct Entry {
        QString name;
        QDateTime created;
    };
    QList<Entry> entries;
    // Listing by name matters for the stable sort below: files with equal or unknown creation
    // dates keep this order.
    const QFileInfoList infos = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& fi : infos) {
        if (!accepted.contains(fi.suffix().toLower())) continue;
        entries.append({fi.fileName(), fi.birthTime()});
    }
    // Newest first; an unknown creation date counts as the distant past.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        // Two undated entries must compare as equal, so this test comes first and gives false even
        // when b is undated too; answering true would break the strict ordering std::stable_sort
        // relies on.
        if (!a.created.isValid()) return false;
        if (!b.created.isValid()) return true;
        return a.created > b.created;
    });
    QStringList refs;
    for (const Entry& e : entries) refs << QStringLiteral("file:") + e.name;
    return refs;
}

QStringList addCustom(const QStringList& paths) {
    const QDir dir(folder());
    QStringList refs;
    for (const QString& path : paths) {
        const QFileInfo source(path);
        if (!source.isFile()) continue;
        // A fresh prefix lets two picked files of the same name live side by side, as in
        // "3F2A91C4-logo.png". QFile::copy does not overwrite, so if the name were taken, the file
        // would be left out.
        const QString prefix = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().left(8);
        const QString copyName = prefix + QLatin1Char('-') + source.fileName();
        if (QFile::copy(source.filePath(), dir.filePath(copyName))) refs << QStringLiteral("file:") + copyName;
    }
    return refs;
}

bool removeCustom(const QString& ref) {
    const std::optional<QString> path = StampPictures::pathOf(ref);
    // Nothing to remove counts as success, both here for a reference without a usable path and
    // below for a file already gone.
    if (!path) return true;
    // Dropped before the move, so the picture leaves the cache even when the Trash refuses the
    // file; a later get() reads it again.
    StampPictures::forget(ref);
    const QFileInfo file(*path);
    if (!file.exists() && !file.isSymLink()) return true;
    return Trash::shared().move(*path).has_value();
}

}  // namespace pictova::Stamps
