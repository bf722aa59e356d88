// Selecting marks and arranging the selected ones.

#include "editing/EditorModel.h"

#include <cmath>

namespace pictova {

namespace {
constexpr double kDuplicateOffset = 24;

Style styleOf(const Annotation& mark) { return Style{mark.color, mark.lineWidth, mark.fontSize, mark.filled}; }

// An offset that is not a plain number would put marks nowhere, and a
// document holding such a mark can no longer be saved.
bool finite(QPointF by) { return std::isfinite(by.x()) && std::isfinite(by.y()); }

qsizetype indexOf(const QList<Annotation>& marks, const QUuid& id) {
    for (qsizetype i = 0; i < marks.size(); ++i)
        if (marks[i].id == id) return i;
    return -1;
}
}  // namespace

std::optional<Annotation> EditorModel::selected() const {
    if (!selection_) return std::nullopt;
    const qsizetype i = indexOf(doc_.annotations, *selection_);
    if (i < 0) return std::nullopt;
    return doc_.annotations[i];
}

void EditorModel::select(const std::optional<QUuid>& id) {
    selection_ = id;
    selectedIDs_ = id ? QSet<QUuid>{*id} : QSet<QUuid>{};
    Q_EMIT selectionChanged();
    if (const std::optional<Annotation> mark = selected()) setStyleValue(styleOf(*mark));
    notify();
}

void EditorModel::toggleSelect(const QUuid& id) {
    if (!selectedIDs_.contains(id)) {
        selectedIDs_.insert(id);
        selection_ = id;
    } else {
        selectedIDs_.remove(id);
        if (selection_ == id) {
            // The first mark still selected, in drawing order, becomes primary.
            selection_.reset();
            for (const Annotation& a : doc_.annotations) {
                if (selectedIDs_.contains(a.id)) {
                    selection_ = a.id;
                    break;
                }
            }
            // Ids of no mark (they go at the next change) only when nothing else is left.
            if (!selection_ && !selectedIDs_.isEmpty()) {
                QList<QUuid> rest(selectedIDs_.cbegin(), selectedIDs_.cend());
                std::sort(rest.begin(), rest.end(),
                          [](const QUuid& a, const QUuid& b) { return uuidText(a) < uuidText(b); });
                selection_ = rest.first();
            }
        }
    }
    Q_EMIT selectionChanged();
    notify();
}

void EditorModel::selectMany(const QList<QUuid>& ids, bool adding) {
    if (!adding) selectedIDs_.clear();
    for (const QUuid& id : ids) selectedIDs_.insert(id);
    if (!ids.isEmpty())
        selection_ = ids.last();
    else if (!adding)
        selection_.reset();
    Q_EMIT selectionChanged();
    if (const std::optional<Annotation> mark = selected()) setStyleValue(styleOf(*mark));
    notify();
}

void EditorModel::selectAll() {
    QList<QUuid> ids;
    for (const Annotation& a : doc_.annotations) ids.append(a.id);
    selectMany(ids, false);
}

void EditorModel::liveMove(const QSet<QUuid>& ids, QPointF by) {
    if (!finite(by)) return;
    for (Annotation& a : doc_.annotations)
        if (ids.contains(a.id)) a.offset(by);
    Q_EMIT docChanged();
    notify();
}

void EditorModel::nudge(QPointF by) {
    if (selectedIDs_.isEmpty() || !finite(by)) return;
    checkpoint(QStringLiteral("Nudge"));
    for (Annotation& a : doc_.annotations)
        if (selectedIDs_.contains(a.id)) a.offset(by);
    changed();
}

void EditorModel::deleteSelection() {
    if (selectedIDs_.isEmpty()) return;
    const qsizetype count = selectedIDs_.size();
    checkpoint(count == 1 ? QStringLiteral("Delete") : QStringLiteral("Delete %1 Marks").arg(count));
    doc_.annotations.removeIf([this](const Annotation& a) { return selectedIDs_.contains(a.id); });
    changed();
    select(std::nullopt);
}

void EditorModel::duplicateSelection() {
    int number = nextStep();
    QList<Annotation> copies;
    for (const Annotation& a : doc_.annotations) {
        if (!selectedIDs_.contains(a.id)) continue;
        Annotation copy = a;
        copy.id = QUuid::createUuid();
        copy.offset(QPointF(kDuplicateOffset, kDuplicateOffset));
        // Copied steps continue the numbering instead of repeating it.
        if (copy.kind == Annotation::Kind::step) copy.number = number++;
        copies.append(copy);
    }
    if (copies.isEmpty()) return;

    checkpoint(QStringLiteral("Duplicate"));
    doc_.annotations.append(copies);
    changed();
    QList<QUuid> ids;
    for (const Annotation& c : copies) ids.append(c.id);
    selectMany(ids, false);
}

void EditorModel::bringToFront() {
    if (!selection_) return;
    const qsizetype i = indexOf(doc_.annotations, *selection_);
    if (i < 0) return;  // nothing to move: no empty undo step
    checkpoint(QStringLiteral("Bring to Front"));
    doc_.annotations.append(doc_.annotations.takeAt(i));
    changed();
}

void EditorModel::sendToBack() {
    if (!selection_) return;
    const qsizetype i = indexOf(doc_.annotations, *selection_);
    if (i < 0) return;
    checkpoint(QStringLiteral("Send to Back"));
    doc_.annotations.prepend(doc_.annotations.takeAt(i));
    changed();
}

}  // namespace pictova
