/*
 * Hands out one undo group, created on first use and never deleted.
 */
#include "editing/EditorUndo.h"

#include <QUndoGroup>

namespace pictova::EditorUndo {

QUndoGroup& group() {
    static QUndoGroup* instance = new QUndoGroup;
    return *instance;
}

}  // namespace pictova::EditorUndo
