/*
 * Holds a copy of the browser's shown list and turns each new version of it into the smallest row
 * change it recognises: same rows, removals only, additions at the top, or else a reset. A map
 * from id to row is rebuilt whenever the rows change. Selection changes and clock ticks arrive
 * here as well, so views need only follow the model.
 */
#include "library/LibraryGridModel.h"

#include "library/LibraryBrowser.h"

namespace pictova {

LibraryGridModel::LibraryGridModel(LibraryBrowser& browser, QObject* parent)
    : QAbstractListModel(parent), browser_(browser) {
    docs_ = browser_.shown();
    reindex();
    connect(&browser_, &LibraryBrowser::shownChanged, this, &LibraryGridModel::refresh);
    connect(&browser_, &LibraryBrowser::selectionChanged, this, &LibraryGridModel::touchAll);
    // "Today" and "Last 7 days" move with the clock.
    clockTick_.setInterval(60 * 1000);
    // A capture that ages out of a time filter may thus linger for up to about a minute.
    connect(&clockTick_, &QTimer::timeout, this, [this] {
        if (browser_.filter().dependsOnTime()) refresh();
    });
    clockTick_.start();
}

int LibraryGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(docs_.size()); }

QVariant LibraryGridModel::data(const QModelIndex& index, int role) const {
    const CaptureDoc* d = docAt(index.row());
    if (!d || !index.isValid()) return {};
    switch (role) {
    case IdRole: return d->id;
    case Qt::DisplayRole: return d->displayName();
    case Qt::ToolTipRole:
        // Shown as plain text, whatever the name holds.
        return QStringLiteral("<p style='white-space:pre-wrap'>") + d->displayName().toHtmlEscaped() +
               QStringLiteral("</p>");
    default: return {};
    }
}

// The pointer leads into docs_ and goes stale with the next refresh(); copy the capture to keep it
// longer.
const CaptureDoc* LibraryGridModel::docAt(int row) const {
    if (row < 0 || row >= docs_.size()) return nullptr;
    return &docs_[row];
}

// -1 for a capture not shown, which docAt() answers with null.
int LibraryGridModel::rowOf(const QUuid& id) const { return rows_.value(id, -1); }

void LibraryGridModel::reindex() {
    rows_.clear();
    rows_.reserve(docs_.size());
    for (int i = 0; i < docs_.size(); ++i) rows_.insert(docs_[i].id, i);
}

void LibraryGridModel::refresh() {
    QList<CaptureDoc> next = browser_.shown();
    auto sameIds = [](const QList<CaptureDoc>& a, const QList<CaptureDoc>& b) {
        if (a.size() != b.size()) return false;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (a[i].id != b[i].id) return false;
        return true;
    };
    if (sameIds(docs_, next)) {
        docs_ = std::move(next);
        // Equal ids say nothing about content, so every row is announced as changed.
        if (!docs_.isEmpty()) Q_EMIT dataChanged(index(0), index(int(docs_.size()) - 1));
        return;
    }

    // Rows that went away, when the rest kept its order.
    QSet<QUuid> nextIds;
    for (const CaptureDoc& d : next) nextIds.insert(d.id);
    QList<CaptureDoc> kept;
    for (const CaptureDoc& d : docs_)
        if (nextIds.contains(d.id)) kept.append(d);
    // From A B C D E to A D, kept is A D and equals next. Had the order changed as well, the
    // comparison would fail.
    const bool onlyRemoved = kept.size() < docs_.size() && sameIds(kept, next);
    if (onlyRemoved) {
        // Works from the bottom up so that rows still to be visited keep their numbers. In that
        // example E goes as row 4, then B and C together as rows 1 to 2.
        for (int row = int(docs_.size()) - 1; row >= 0;) {
            if (nextIds.contains(docs_[row].id)) {
                --row;
                continue;
            }
            int first = row;
            while (first > 0 && !nextIds.contains(docs_[first - 1].id)) --first;
            beginRemoveRows(QModelIndex(), first, row);
            docs_.remove(first, row - first + 1);
            endRemoveRows();
            row = first - 1;
        }
        docs_ = std::move(next);
        reindex();
        if (!docs_.isEmpty()) Q_EMIT dataChanged(index(0), index(int(docs_.size()) - 1));
        return;
    }

    // New captures at the top, the rest unchanged in order.
    const qsizetype added = next.size() - docs_.size();
    // From B C to A B C, added is 1 and next without its first entry equals the old list. An empty
    // old list also ends here.
    if (added > 0 && sameIds(docs_, next.mid(added))) {
        beginInsertRows(QModelIndex(), 0, int(added) - 1);
        docs_ = std::move(next);
        reindex();
        endInsertRows();
        Q_EMIT dataChanged(index(0), index(int(docs_.size()) - 1));
        return;
    }

    // Reordering, additions further down, or additions mixed with removals.
    beginResetModel();
    docs_ = std::move(next);
    reindex();
    endResetModel();
}

void LibraryGridModel::touch(const QUuid& id) {
    const int row = rowOf(id);
    if (row >= 0) Q_EMIT dataChanged(index(row), index(row));
}

void LibraryGridModel::touchAll() {
    if (!docs_.isEmpty()) Q_EMIT dataChanged(index(0), index(int(docs_.size()) - 1));
}

}  // namespace pictova
