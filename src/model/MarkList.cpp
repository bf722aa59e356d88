/*
 * Walks lists of marks from front to back, so results that are lists keep the order of their
 * input. The caller puts a result into the document itself. nextStep and duplicates fit together
 * when steps are copied: the number the first returns can start the numbering in the second.
 */
#include "model/MarkList.h"

#include "model/Marks.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pictova::MarkList {

qsizetype indexOf(const QList<Annotation>& marks, const QUuid& id) {
    for (qsizetype i = 0; i < marks.size(); ++i)
        if (marks[i].id == id) return i;
    return -1;
}

QList<QUuid> ids(const QList<Annotation>& marks) {
    QList<QUuid> out;
    out.reserve(marks.size());
    for (const Annotation& a : marks) out.append(a.id);
    return out;
}

int nextStep(const QList<Annotation>& marks) {
    int highest = 0;
    bool any = false;
    for (const Annotation& a : marks) {
        if (a.kind != Annotation::Kind::step) continue;
        // The first step sets the value outright, so negative numbers count too: a lone step -5
        // gives -4, not 1.
        highest = any ? std::max(highest, a.number) : a.number;
        any = true;
    }
    if (!any) return 1;
    return highest < std::numeric_limits<int>::max() ? highest + 1 : highest;
}

QList<Annotation> duplicates(const QList<Annotation>& marks, const QSet<QUuid>& ids, QPointF offset, int number) {
    QList<Annotation> copies;
    for (const Annotation& a : marks) {
        // The loop runs over marks rather than ids, so an id without a mark is simply passed over.
        if (!ids.contains(a.id)) continue;
        Annotation copy = a;
        copy.id = QUuid::createUuid();
        copy.offset(offset);
        // Copied steps continue the numbering instead of repeating it.
        if (copy.kind == Annotation::Kind::step) copy.number = number++;
        copies.append(copy);
    }
    return copies;
}

QList<Annotation> withTexts(const QList<Annotation>& marks, const QHash<QUuid, QString>& texts) {
    QList<Annotation> out = marks;
    for (Annotation& a : out) {
        const auto it = texts.constFind(a.id);
        if (it != texts.constEnd()) a.text = *it;
    }
    return out;
}

std::optional<Annotation> patch(const QRectF& from, QPointF by) {
    const QRectF box = from.normalized();
    // A rectangle that is not made of plain numbers lifts nothing.
    if (!std::isfinite(box.x()) || !std::isfinite(box.y()) || !std::isfinite(box.width()) ||
        !std::isfinite(box.height()) || !std::isfinite(by.x()) || !std::isfinite(by.y()))
        return std::nullopt;
    if (!(box.width() >= 3 && box.height() >= 3)) return std::nullopt;
    // Horizontal and vertical distance are added: (1, 1) counts as 2 and passes, (1, 0.5) does
    // not.
    if (!(std::abs(by.x()) + std::abs(by.y()) >= 2)) return std::nullopt;

    Annotation patch = Marks::stroke(Annotation::Kind::patch, box.topLeft(), box.bottomRight(), RGBA(1, 1, 1, 1));
    // points holds the single displacement here, not a path; start and end stay on the source
    // rectangle.
    patch.points = {by};
    return patch;
}

}  // namespace pictova::MarkList
