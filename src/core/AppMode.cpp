/*
 * Decides whether the process runs in documentation mode and supplies the settings paths for both
 * modes. docs() gathers the command line and the environment variable once and leaves the decision
 * to docsFor(), which depends on its arguments alone. docsDefaults() opens the second settings
 * file and empties it on first use.
 */
#include "core/AppMode.h"

#include "core/SettingsFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

namespace pictova::AppMode {

namespace {

// The command line, also before (or without) an application object.
QStringList commandLine() {
    if (QCoreApplication::instance()) return QCoreApplication::arguments();
    QFile file(QStringLiteral("/proc/self/cmdline"));
    QStringList out;
    if (!file.open(QIODevice::ReadOnly)) return out;
    const QByteArray all = file.readAll();
    // Arguments in this file end with a zero byte, so "pictova\0--ui\0" splits into "pictova",
    // "--ui" and an empty last part, which is dropped.
    for (const QByteArray& part : all.split('\0'))
        if (!part.isEmpty()) out << QString::fromLocal8Bit(part);
    return out;
}

QString configFolder() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Pictova");
}

}  // namespace

// Arguments must match whole, so "--ui=1" does not count. A matching argument wins over the
// variable: "--ui" with the variable at "0" is on, while no argument and "true" is off.
bool docsFor(const QStringList& arguments, const std::optional<QByteArray>& docsVariable) {
    if (arguments.contains(QStringLiteral("--recipes")) || arguments.contains(QStringLiteral("--ui")))
        return true;
    return docsVariable && *docsVariable == "1";
}

bool docs() {
    static const bool on = [] {
        std::optional<QByteArray> variable;
        if (qEnvironmentVariableIsSet("PICTOVA_DOCS")) variable = qgetenv("PICTOVA_DOCS");
        return docsFor(commandLine(), variable);
    }();
    return on;
}

QString standardDefaultsFile() { return configFolder() + QStringLiteral("/Pictova.conf"); }
QString docsDefaultsFile() { return configFolder() + QStringLiteral("/Pictova.docs.conf"); }

QSettings& docsDefaults() {
    // The store is never deleted, so the returned reference stays valid through static destruction
    // at exit.
    static QSettings* store = [] {
        // Never a pipe or a device at its name: those are left alone.
        QSettings* s = SettingsFile::open(docsDefaultsFile()).settings.release();
        s->clear();
        // Writes the emptied store to disk now, so values of an earlier run do not linger in the
        // file.
        s->sync();
        return s;
    }();
    return *store;
}

}  // namespace pictova::AppMode
