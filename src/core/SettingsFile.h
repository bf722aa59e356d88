#pragma once
// The INI file a settings store lives in. Only a plain file is read and
// written, or one that a link leads to (the file behind the link is
// replaced, the link stays). Anything else at the path (a pipe, a device, a
// socket, a folder, a link that leads nowhere) is never opened: opening a
// pipe would wait for a writer forever, and replacing a device would destroy
// it. The store then starts from nothing and lives in a private file of this
// run, and the reason is logged and kept for the user to be told.

#include <QString>

#include <memory>

class QSettings;

namespace pictova::SettingsFile {

struct Store {
    std::unique_ptr<QSettings> settings;
    // Empty when the store is the file asked for; else what to tell the user.
    QString problem;
};

// A store of the file at `path`, or of a private file of this run when that
// can't be used (logged as "Pictova: " and the problem).
Store open(const QString& path);

// A store of a private file of this run, empty at first.
std::unique_ptr<QSettings> openPrivate();

// Whether the file a store opened by open() reads and writes is still fit
// to be written: false once it has been replaced by anything but a plain
// file (or a link to one). Never waits.
bool stillUsable(const QString& path);

// The text shown when the settings file can't be used: what it is and that
// the defaults hold for this run.
QString problemText(const QString& path, const QString& what);

}  // namespace pictova::SettingsFile
