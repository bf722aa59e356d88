#pragma once
// The user's private folder for temporary files: a folder of mode 0700, owned
// by the user, under $XDG_RUNTIME_DIR or else the system temp folder. A link,
// a foreign folder or an open folder planted at its name is never used.

#include <QString>

#include <optional>

namespace pictova::TempFolder {

// The private folder, created when missing; nothing when none can be had.
std::optional<QString> root();

// The same under a given parent folder (tests): "pictova" in a runtime
// folder, else "pictova-" and the user id; when that name is taken by
// something unsafe, a fresh folder with a random suffix.
std::optional<QString> rootIn(const QString& parent, bool isRuntimeFolder);

// A folder of the given plain name (no "/", not "." or "..") inside root(),
// created with mode 0700 when missing; nothing when it can't be made or the
// entry there is not a real folder of ours.
std::optional<QString> subfolder(const QString& name);

// The same inside any folder (tests).
std::optional<QString> subfolderIn(const QString& parent, const QString& name);

}  // namespace pictova::TempFolder
