// The canvas's keys and the edit commands the window routes to it.

#include "editor/canvas/CanvasView.h"

#include "core/Clipboard.h"
#include "model/Renderer.h"

#include <QKeyEvent>

namespace pictova {

// Keys are tried in a fixed order: delete, Escape, arrows while marks are selected, then single
// letters for tools. A key that no branch takes goes to QWidget, which ignores the event so that a
// parent can have it.
void CanvasView::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;

    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        model_.deleteSelection();
        return;
    }
    if (key == Qt::Key_Escape) {
        gesture_.cancel();
        model_.select(std::nullopt);
        model_.setTool(Tool::select);
        update();
        return;
    }
    // Arrows move the selection by one picture pixel, or ten with Shift, and y grows downwards.
    // This runs before the check for Ctrl, Alt and Super, so arrows held with those nudge too.
    // With nothing selected, arrows drop through to QWidget.
    if (!model_.selectedIDs().isEmpty()) {
        const double s = (mods & Qt::ShiftModifier) ? 10 : 1;
        switch (key) {
        case Qt::Key_Left: model_.nudge(QPointF(-s, 0)); return;
        case Qt::Key_Right: model_.nudge(QPointF(s, 0)); return;
        case Qt::Key_Down: model_.nudge(QPointF(0, s)); return;
        case Qt::Key_Up: model_.nudge(QPointF(0, -s)); return;
        default: break;
        }
    }
    // Shortcuts with Ctrl, Alt or Super belong to the window's commands.
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return QWidget::keyPressEvent(event);
    // The key, not the typed text: Shift+V chooses the tool V does.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        // Qt's letter keys are consecutive, so the distance from Key_A gives the lower-case
        // letter: Key_C is 2 further on and makes "c".
        const QString letter(QChar(u'a' + (key - Qt::Key_A)));
        for (Tool tool : Tools::allCases()) {
            if (Tools::key(tool) != letter) continue;
            model_.setTool(tool);
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void CanvasView::copy() {
    const std::optional<QImage> picture =
        Renderer::flatten(model_.base(), model_.doc(), model_.pixelated(), true);
    // Without a flattened picture the clipboard stays as it was and no message appears.
    if (!picture) return;
    Clipboard::copy(*picture);
    model_.tell(QStringLiteral("Copied to clipboard"), QStringLiteral("checkmark.circle.fill"), 1.4);
}

void CanvasView::deleteSelection() { model_.deleteSelection(); }

void CanvasView::duplicate() { model_.duplicateSelection(); }

void CanvasView::selectAll() {
    model_.setTool(Tool::select);
    model_.selectAll();
}

}  // namespace pictova
