/*
 * Turns starting at login on and off through one desktop entry, whose file is the only state:
 * nothing is cached, so each call looks at the disk again. setEnabled builds the Exec value with
 * execValue and writes a complete new entry, or deletes the file. isEnabled reads the entry back,
 * and so also respects a change made to it by another program.
 */
#include "platform/LoginItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace pictova::LoginItem {

namespace {

QString autostartFolder() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/autostart");
}

bool fail(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

}  // namespace

QString entryPath() { return autostartFolder() + QStringLiteral("/pictova.desktop"); }

// Escapes for two readers: the desktop file's string rule halves the backslashes first, then the
// quoting rule removes the rest. So $ is written as \\$ and one backslash as four, while % becomes
// %%. An empty result means refusal, which setEnabled turns into an error.
QString execValue(const QString& program) {
    if (program.isEmpty() || !QFileInfo(program).isAbsolute()) return {};
    QString quoted = QStringLiteral("\"");
    for (QChar c : program) {
        // A line break in the path would end the Exec line and let the rest be read as further
        // keys.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return {};  // no control characters
        // Inside a quoted argument these four are escaped with a backslash;
        // the backslash then doubles again as the value is a desktop string.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$'))
            quoted += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\\'))
            quoted += QStringLiteral("\\\\\\");
        if (c == QLatin1Char('%')) quoted += QLatin1Char('%');  // not a field code
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return quoted;
}

bool isEnabled() {
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly)) return false;
    // Keys count only within the main group, so a Hidden key in an action's group has no effect.
    // An entry with neither disabling key is enabled.
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("Hidden") && value == QLatin1String("true")) return false;
        if (key == QLatin1String("X-GNOME-Autostart-enabled") && value == QLatin1String("false"))
            return false;
    }
    return true;
}

bool setEnabled(bool enabled, const QString& program, QString* error) {
    const QString path = entryPath();
    if (!enabled) {
        const QFileInfo info(path);
        // exists() follows links and is false for a dangling one, so the link itself is tested too
        // and then removed.
        if (!info.exists() && !info.isSymLink()) return true;
        QFile file(path);
        if (!file.remove())
            return fail(error, QStringLiteral("couldn't remove %1: %2").arg(path, file.errorString()));
        return true;
    }

    // Checked before the disk is touched: a refused path leaves the folder and any old entry as
    // they were.
    const QString exec = execValue(program);
    if (exec.isEmpty())
        return fail(error, QStringLiteral("the program path %1 can't be started from an autostart entry")
                               .arg(program));
    const QString folder = autostartFolder();
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        return fail(error, QStringLiteral("couldn't create the folder %1").arg(folder));

    const QString text = QStringLiteral(
                             "[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=Pictova\n"
                             "Exec=%1\n"
                             "Terminal=false\n"
                             "X-GNOME-Autostart-enabled=true\n")
                             .arg(exec);
    // The text goes to a temporary file that replaces the entry at commit. A failed write makes
    // commit fail too, so its result covers both and the old entry stays.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, QStringLiteral("couldn't write %1: %2").arg(path, file.errorString()));
    file.write(text.toUtf8());
    if (!file.commit())
        return fail(error, QStringLiteral("couldn't write %1: %2").arg(path, file.errorString()));
    return true;
}

}  // namespace pictova::LoginItem
