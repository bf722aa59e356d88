#pragma once
// The sidebar of the library browser: the fixed Library rows (All captures,
// Favorites, Today, Last 7 days, Templates), then one row per application and
// one per tag in their own sections, each present only when it has rows.
// Choosing a row sets the browser's filter; the row of the current filter is
// shown chosen. Names are shown as stored, as plain text.

#include "library/LibraryFilter.h"

#include <QListWidget>

#include <optional>

namespace pictova {

class LibraryBrowser;

class LibrarySidebar : public QListWidget {
    Q_OBJECT

public:
    struct Row {
        QString section;  // "Library", "Apps" or "Tags"
        QString label;
        QString symbol;
        LibraryFilter filter;
    };

    static constexpr int kMinimumWidth = 180;
    static constexpr int kIdealWidth = 210;

    explicit LibrarySidebar(LibraryBrowser& browser, QWidget* parent = nullptr);

    // The rows for the library's current applications and tags, in order.
    static QList<Row> rowsFor(const QStringList& apps, const QStringList& tags);
    const QList<Row>& rows() const { return rows_; }
    // The section headers shown, in order.
    QStringList sections() const;
    // The list item of a row of the given filter, or null.
    QListWidgetItem* itemFor(const LibraryFilter& filter) const;

    QSize sizeHint() const override;

protected:
    // Section headers are labels: a click or a key on one leaves the chosen
    // row as it is.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

private:
    void rebuild();
    void showFilter();
    void chosen();

    LibraryBrowser& browser_;
    QList<Row> rows_;
    QStringList apps_, tags_;
    bool syncing_ = false;
};

}  // namespace pictova
