#pragma once
// The captures of the grid, one row each: the browser's shown() list, kept in
// step with the library, the filter and the search. Rows that only change
// their content keep their place; removed and added captures are announced
// as such, so the grid keeps its scroll position.

#include "model/CaptureDoc.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QTimer>

namespace pictova {

class LibraryBrowser;

class LibraryGridModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { IdRole = Qt::UserRole + 1 };

    explicit LibraryGridModel(LibraryBrowser& browser, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const CaptureDoc* docAt(int row) const;
    int rowOf(const QUuid& id) const;
    const QList<CaptureDoc>& docs() const { return docs_; }

    // Reads shown() again and announces what changed.
    void refresh();
    // Repaints the row of the capture.
    void touch(const QUuid& id);
    // Repaints every row (selection and thumbnails).
    void touchAll();

private:
    void reindex();

    LibraryBrowser& browser_;
    QList<CaptureDoc> docs_;
    QHash<QUuid, int> rows_;
    QTimer clockTick_;
};

}  // namespace pictova
