// Selecting marks and arranging the selected ones.

#include "editing/EditorModel.h"

#include <cmath>

namespace pictova {

namespace {
constexpr double kDuplicateOffset = 24;

// An offset that is not a plain number would put marks nowhere, and a
// document holding such a mark can no longer be saved.
bool finite(QPointF by) { return std::isfinite(by.x()) && std::isfinite(by.y()); }
}  // namespace

// The signal goes out first, then the current style is taken over from the selected mark, so later
// style changes start from what that mark looks like. When selected() gives no mark, the style
// stays as it was.
void EditorModel::select(const std::optional<QUuid>& id) {
    selection_.select(id);
    Q_EMIT selectionChanged();
    if (const std::optional<Annotation> mark = selected()) setStyleValue(Style::of(*mark));
    notify();
}

// Unlike select() and selectMany(), this leaves the current style alone, even if one mark remains
// selected.
void EditorModel::toggleSelect(const QUuid& id) {
    selection_.toggle(id, doc_.annotations);
    Q_EMIT selectionChanged();
    notify();
}

void EditorModel::selectMany(const QList<QUuid>& ids, bool adding) {
    selection_.selectMany(ids, adding);
    Q_EMIT selectionChanged();
    if (const std::optional<Annotation> mark = selected()) setStyleValue(Style::of(*mark));
    notify();
}

void EditorModel::selectAll() {
    selectMany(MarkList::ids(doc_.annotations), false);
}

// Takes no checkpoint, so repeated small moves don't fill the undo history; a caller that wants
// the move undoable must take one before the first call.
void EditorModel::liveMove(const QSet<QUuid>& ids, QPointF by) {
    if (!finite(by)) return;
    for (Annotation& a : doc_.annotations)
        if (ids.contains(a.id)) a.offset(by);
    Q_EMIT docChanged();
    notify();
}

void EditorModel::nudge(QPointF by) {
    // Both checks come before the checkpoint, so a nudge that moves nothing leaves no undo step.
    if (selection_.ids().isEmpty() || !finite(by)) return;
    checkpoint(QStringLiteral("Nudge"));
    for (Annotation& a : doc_.annotations)
        if (selection_.ids().contains(a.id)) a.offset(by);
    changed();
}

void EditorModel::deleteSelection() {
    if (selection_.ids().isEmpty()) return;
    const qsizetype count = selection_.ids().size();
    checkpoint(count == 1 ? QStringLiteral("Delete") : QStringLiteral("Delete %1 Marks").arg(count));
    doc_.annotations.removeIf([this](const Annotation& a) { return selection_.ids().contains(a.id); });
    changed();
    // Cleared only after the removal, whose test reads the selected ids.
    select(std::nullopt);
}

void EditorModel::duplicateSelection() {
    const QPointF offset(kDuplicateOffset, kDuplicateOffset);
    // The copies are made before the checkpoint, so an empty result leaves no undo step.
    const QList<Annotation> copies = MarkList::duplicates(doc_.annotations, selection_.ids(), offset, nextStep());
    if (copies.isEmpty()) return;

    checkpoint(QStringLiteral("Duplicate"));
    doc_.annotations.append(copies);
    changed();
    // The copies become the selection, so duplicating again starts from them and not from the
    // originals.
    selectMany(MarkList::ids(copies), false);
}

void EditorModel::bringToFront() {
    if (!selection_.primary()) return;
    const qsizetype i = MarkList::indexOf(doc_.annotations, *selection_.primary());
    if (i < 0) return;  // nothing to move: no empty undo step
    checkpoint(QStringLiteral("Bring to Front"));
    // Moves only the primary mark, however many are selected. The end of the list is the front:
    // with A, B, C and A primary, the list becomes B, C, A.
    doc_.annotations.append(doc_.annotations.takeAt(i));
    changed();
}

void EditorModel::sendToBack() {
    if (!selection_.primary()) return;
    const qsizetype i = MarkList::indexOf(doc_.annotations, *selection_.primary());
    if (i < 0) return;
    checkpoint(QStringLiteral("Send to Back"));
    // The start of the list is the back: with A, B, C and C primary, the list becomes C, A, B.
    doc_.annotations.prepend(doc_.annotations.takeAt(i));
    changed();
}

}  // namespace pictova
