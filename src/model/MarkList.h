#pragma once
// Computations on a document's list of marks that the editing operations
// share: finding a mark, listing ids, numbering steps, copying, retexting and
// the patch that moves pixels. Each returns new values; the list it is given stays as
// it is.

#include "model/CaptureDoc.h"

#include <QHash>
#include <QList>
#include <QRectF>
#include <QSet>

#include <optional>

namespace pictova::MarkList {

// Where the mark `id` is in `marks`; -1 when it is not there.
qsizetype indexOf(const QList<Annotation>& marks, const QUuid& id);

// The ids of `marks`, in drawing order.
QList<QUuid> ids(const QList<Annotation>& marks);

// 1 + the largest number of the step marks; 1 when there is none.
int nextStep(const QList<Annotation>& marks);

// Copies of the marks named in `ids`, in drawing order, with ids of their
// own and moved by `offset`; copied steps continue the numbering from
// `number` instead of repeating it.
QList<Annotation> duplicates(const QList<Annotation>& marks, const QSet<QUuid>& ids, QPointF offset, int number);

// The marks with the texts of `texts` given to the marks they name.
QList<Annotation> withTexts(const QList<Annotation>& marks, const QHash<QUuid, QString>& texts);

// The patch mark that lifts the pixels of `from` and shows them moved by
// `by`. Nothing when the rectangle or the offset is not made of plain
// numbers, the rectangle is smaller than 3 x 3 or the offset under 2 pixels.
std::optional<Annotation> patch(const QRectF& from, QPointF by);

}  // namespace pictova::MarkList
