/*
 * Holds the selected mark ids and, beside them, the primary id, and moves the two together so that
 * a primary id is also in the set. The marks themselves are not kept: callers pass the current
 * list, so an id can outlast its mark until prune() compares the set with that list.
 */
#include "editing/MarkSelection.h"

#include "model/MarkList.h"

#include <algorithm>

namespace pictova {

std::optional<Annotation> MarkSelection::primaryIn(const QList<Annotation>& marks) const {
    // Gives nothing both when there is no primary id and when its mark has already left `marks`.
    if (!primary_) return std::nullopt;
    const qsizetype i = MarkList::indexOf(marks, *primary_);
    if (i < 0) return std::nullopt;
    return marks[i];
}

void MarkSelection::select(const std::optional<QUuid>& id) {
    primary_ = id;
    ids_ = id ? QSet<QUuid>{*id} : QSet<QUuid>{};
}

void MarkSelection::toggle(const QUuid& id, const QList<Annotation>& marks) {
    if (!ids_.contains(id)) {
        ids_.insert(id);
        primary_ = id;
        return;
    }
    ids_.remove(id);
    // An empty primary compares unequal too, so taking out a mark then leaves it empty.
    if (primary_ != id) return;
    // The first mark still selected, in drawing order, becomes primary.
    primary_.reset();
    for (const Annotation& a : marks) {
        if (ids_.contains(a.id)) {
            primary_ = a.id;
            break;
        }
    }
    // Ids of no mark (they go at the next change) only when nothing else is left.
    if (!primary_ && !ids_.isEmpty()) {
        QList<QUuid> rest(ids_.cbegin(), ids_.cend());
        // A QSet has no dependable order; sorting by text makes the choice repeatable.
        std::sort(rest.begin(), rest.end(), [](const QUuid& a, const QUuid& b) { return uuidText(a) < uuidText(b); });
        primary_ = rest.first();
    }
}

void MarkSelection::selectMany(const QList<QUuid>& ids, bool adding) {
    if (!adding) ids_.clear();
    for (const QUuid& id : ids) ids_.insert(id);
    if (!ids.isEmpty())
        primary_ = ids.last();
    else if (!adding)
        primary_.reset();
}

bool MarkSelection::prune(const QList<Annotation>& marks) {
    QSet<QUuid> existing;
    for (const Annotation& a : marks) existing.insert(a.id);
    bool moved = false;
    // No other mark takes over here: with A and B selected and B primary, losing B leaves A
    // selected and no primary.
    if (primary_ && !existing.contains(*primary_)) {
        primary_.reset();
        moved = true;
    }
    if (!existing.contains(ids_)) {
        ids_.intersect(existing);
        moved = true;
    }
    return moved;
}

}  // namespace pictova
