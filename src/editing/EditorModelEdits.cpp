// The named edits of the document that the views, the assistant and the
// automated runs make, and the gestures of the canvas: each is one undo step
// with its name.

#include "editing/EditorModel.h"

#include "model/MarkList.h"
#include "model/Simplifier.h"

namespace pictova {

void EditorModel::addMark(const Annotation& mark) {
    // Named after the current tool, not after the mark: a tool switch before this call changes the
    // name of the step.
    checkpoint(QStringLiteral("Add ") + Tools::name(tool_));
    doc_.annotations.append(mark);
    changed();
}

void EditorModel::addMarks(const QList<Annotation>& marks) {
    checkpoint(QStringLiteral("Add Marks"));
    doc_.annotations += marks;
    changed();
}

void EditorModel::crop(const QRectF& rect) {
    checkpoint(QStringLiteral("Crop"));
    doc_.crop = rect;
    changed();
}

void EditorModel::resetCrop() {
    checkpoint(QStringLiteral("Reset Crop"));
    doc_.crop.reset();
    changed();
}

void EditorModel::editEffects(const std::function<void(Effects&)>& change) {
    // Registered before `change` runs, so a callback that leaves the effects as they were still
    // asks for a step.
    checkpoint(QStringLiteral("Effects"));
    change(doc_.effects);
    changed();
}

void EditorModel::useMask(const QUuid& maskId) {
    checkpoint(QStringLiteral("Remove Background"));
    doc_.maskID = maskId;
    changed();
}

void EditorModel::restoreBackground() {
    checkpoint(QStringLiteral("Restore Background"));
    doc_.maskID.reset();
    changed();
}

void EditorModel::setAltText(const QString& text) {
    checkpoint(QStringLiteral("Describe"));
    doc_.altText = text;
    changed();
}

int EditorModel::applyTranslations(const QHash<QUuid, QString>& texts) {
    if (texts.isEmpty()) return 0;
    // Marks deleted while the texts were away are not counted, and make no step.
    int found = 0;
    // Counted before the checkpoint, so that a call with nothing to change leaves the history
    // alone. With texts for three marks of which one was deleted, 2 is returned; with all three
    // gone, 0 and no step.
    for (const Annotation& a : doc_.annotations)
        if (texts.contains(a.id)) ++found;
    if (found == 0) return 0;
    checkpoint(QStringLiteral("Translate"));
    doc_.annotations = MarkList::withTexts(doc_.annotations, texts);
    changed();
    return found;
}

// ---- the results of the panels' work -------------------------------------------

void EditorModel::hideFindings(const QList<Annotation>& covers) {
    checkpoint(QStringLiteral("Smart Redact"));
    doc_.annotations += covers;
    changed();
    select(std::nullopt);
}

namespace {
bool isSimplifyMark(const Annotation& a) { return a.tag == Simplifier::tag(); }
}  // namespace

void EditorModel::placeSimplified(const QList<Annotation>& marks) {
    checkpoint(QStringLiteral("Simplify"));
    // An earlier run's marks are found by their tag, so marks without it stay. With two old marks
    // and three new ones the list grows by one.
    doc_.annotations.removeIf(isSimplifyMark);
    doc_.annotations += marks;
    changed();
    select(std::nullopt);
}

void EditorModel::removeSimplify() {
    checkpoint(QStringLiteral("Remove Simplify"));
    doc_.annotations.removeIf(isSimplifyMark);
    changed();
}

void EditorModel::retypeLine(const Annotation& cover, const Annotation& label) {
    checkpoint(QStringLiteral("Edit Text"));
    // The cover goes in first because later marks lie above earlier ones; the other way round it
    // would hide the label.
    doc_.annotations.append(cover);
    doc_.annotations.append(label);
    changed();
}

void EditorModel::placePlan(const QString& request, const QList<Annotation>& marks) {
    checkpoint(QStringLiteral("Ask: ") + request);
    doc_.annotations += marks;
    changed();
    select(std::nullopt);
}

// ---- gestures -----------------------------------------------------------------

void EditorModel::beginGesture(Gesture gesture, const QString& name) {
    if (!name.isEmpty()) return checkpoint(name);
    switch (gesture) {
    case Gesture::move: checkpoint(QStringLiteral("Move")); return;
    case Gesture::resize: checkpoint(QStringLiteral("Resize")); return;
    case Gesture::editText: checkpoint(QStringLiteral("Edit Text")); return;
    }
}

// Writes straight into the live list, so beginGesture() has to come first: a copy taken after the
// first drag would hold the mark already changed. For an unknown id `change` is not called.
bool EditorModel::dragMark(const QUuid& id, const std::function<void(Annotation&)>& change) {
    const qsizetype i = MarkList::indexOf(doc_.annotations, id);
    if (i < 0) return false;
    change(doc_.annotations[i]);
    return true;
}

// What dragMark() changed during the gesture reaches the picture, the signals and the autosave
// here, in one pass.
void EditorModel::endGesture() { changed(); }

void EditorModel::dropMark(const QUuid& id) {
    // An id that is not in the list removes nothing, but the gesture still ends with changed().
    doc_.annotations.removeIf([&id](const Annotation& a) { return a.id == id; });
    changed();
}

void EditorModel::commitText(const QUuid& id, const QString& text) {
    // A reference, so both branches edit the document itself. There is no checkpoint here: undo
    // relies on the one beginGesture() made before the text changed.
    QList<Annotation>& marks = doc_.annotations;
    if (!text.isEmpty()) {
        marks = MarkList::withTexts(marks, {{id, text}});
        notify();
    } else {
        marks.removeIf([&id](const Annotation& a) { return a.id == id; });
        notify();
        select(std::nullopt);
    }
    changed();
}

}  // namespace pictova
