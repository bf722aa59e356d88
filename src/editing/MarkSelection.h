#pragma once
// Which marks of a document are selected: a set of ids and the primary one
// among them (the mark whose style the style bar shows and that the commands
// on one mark act on). A plain value; the model announces its changes.

#include "model/CaptureDoc.h"

#include <QList>
#include <QSet>
#include <QUuid>

#include <optional>

namespace pictova {

class MarkSelection {
public:
    std::optional<QUuid> primary() const { return primary_; }
    const QSet<QUuid>& ids() const { return ids_; }
    // The primary mark among `marks`, when it is there.
    std::optional<Annotation> primaryIn(const QList<Annotation>& marks) const;

    // Selects only `id`, or nothing.
    void select(const std::optional<QUuid>& id);
    // Adds `id` as the primary mark, or takes it out when it is selected. A
    // primary mark taken out passes the part on to the first mark of `marks`
    // (drawing order) still selected.
    void toggle(const QUuid& id, const QList<Annotation>& marks);
    // Selects `ids`, the last one primary, instead of or besides the selection.
    void selectMany(const QList<QUuid>& ids, bool adding);
    // Drops the ids of marks no longer among `marks`; whether any went.
    bool prune(const QList<Annotation>& marks);

private:
    std::optional<QUuid> primary_;
    QSet<QUuid> ids_;
};

}  // namespace pictova
