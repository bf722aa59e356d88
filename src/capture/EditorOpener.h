#pragma once
// Opening a library document in the editor, as the capture code asks for it.
// The editor lives above the capture code, so the application installs the
// function that shows an editor window at start-up; until then, and for an
// empty function, opening does nothing.

#include <QUuid>

#include <functional>

namespace pictova::EditorOpener {

using Show = std::function<void(const QUuid& id)>;

// Replaces the installed function (main thread).
void install(Show show);

// Brings the editor of the document to the front, or opens one; nothing when
// no editor is installed or the document is gone.
void show(const QUuid& id);

}  // namespace pictova::EditorOpener
