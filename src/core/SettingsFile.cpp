/*
 * Chooses the file that a settings store works on: open() puts the path through Files::plainFileAt
 * and, when that gives none, falls back to a numbered private file with a problem text.
 * stillUsable() repeats the same check for a path later on.
 */
#include "core/SettingsFile.h"

#include "platform/Files.h"

#include <QDebug>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <atomic>

namespace pictova::SettingsFile {

namespace {

// A fresh file in a folder of this run that only the user can enter.
QString privateFile() {
    static QTemporaryDir* folder = new QTemporaryDir();
    static std::atomic<int> count{0};
    if (!folder->isValid()) return {};
    // Counting up before use gives settings-1.conf, settings-2.conf and so on, so two fallback
    // stores don't share a file.
    return folder->filePath(QStringLiteral("settings-%1.conf").arg(++count));
}

}  // namespace

QString problemText(const QString& path, const QString& what) {
    return QStringLiteral("The settings file %1 is %2, so it is left alone and the default settings hold until Pictova quits")
        .arg(QFileInfo(path).fileName(), what);
}

Store open(const QString& path) {
    QString what;
    // The store opens the path the check gives back, which need not be the one asked for.
    if (std::optional<QString> file = Files::plainFileAt(path, &what))
        return Store{std::make_unique<QSettings>(*file, QSettings::IniFormat), QString()};
    Store out{openPrivate(), problemText(path, what)};
    qWarning().noquote() << QStringLiteral("Pictova: ") + out.problem + QStringLiteral(" (") + path +
                                QStringLiteral(")");
    return out;
}

std::unique_ptr<QSettings> openPrivate() { return std::make_unique<QSettings>(privateFile(), QSettings::IniFormat); }

bool stillUsable(const QString& path) { return Files::plainFileAt(path).has_value(); }

}  // namespace pictova::SettingsFile
