#pragma once
// Documentation mode: a process started to render documentation pictures runs
// with settings and a library of its own, so that every run draws the same.

#include <QByteArray>
#include <QStringList>

#include <optional>

class QSettings;

namespace pictova::AppMode {

// On when the command line holds "--recipes" or "--ui", or PICTOVA_DOCS is
// exactly "1". Decided at the first call and fixed for the life of the process.
bool docs();

// The rule behind docs(), for a given command line and value of PICTOVA_DOCS
// (nothing when the variable is not set).
bool docsFor(const QStringList& arguments, const std::optional<QByteArray>& docsVariable);

// The settings store of documentation mode, a file of its own beside the normal
// one. Emptied when it is first used, so each run starts from the defaults.
QSettings& docsDefaults();

// Where the normal settings and those of documentation mode live.
QString standardDefaultsFile();
QString docsDefaultsFile();

}  // namespace pictova::AppMode
