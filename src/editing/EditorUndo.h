#pragma once
// The undo history the application's Undo and Redo commands act on: one group
// holding the history of every open editor, whose active history follows the
// active editor window. The editor adds and activates the histories; the
// application layer only reads the group (it lives below the editor).

class QUndoGroup;

namespace pictova::EditorUndo {

// The process's group, made at the first call. Main thread only.
QUndoGroup& group();

}  // namespace pictova::EditorUndo
