#pragma once
// Starting the application when the user logs in: an XDG autostart entry,
// "pictova.desktop" in the autostart folder of the user's config folder.

#include <QString>

namespace pictova::LoginItem {

// $XDG_CONFIG_HOME/autostart/pictova.desktop (read from the environment on
// every call).
QString entryPath();

// True when the entry exists and neither hides nor disables itself.
bool isEnabled();

// Writes the entry, starting `program`, or removes it. Removing an entry that
// is not there succeeds. On failure gives false and describes it in *error.
bool setEnabled(bool enabled, const QString& program, QString* error = nullptr);

// The Exec value that starts `program` with no arguments, quoted and escaped
// for a desktop entry; nothing (empty) for a path that an entry cannot hold.
QString execValue(const QString& program);

}  // namespace pictova::LoginItem
