#pragma once
// The grid of the library browser: a list view in icon mode whose columns are
// at least the thumbnail size and at most 1.4 times it wide, 16 apart, with
// rows 18 apart and a 16-pixel margin, laid out again on every resize.
//
// Clicks follow the browser's rules, not the list view's own selection: a
// click on a cell taps it, a click on empty space clears the selection, a
// double click opens the capture, a drag carries its exported picture and a
// secondary click asks for its context menu. With no cells it shows the empty
// state.

#include <QListView>
#include <QPersistentModelIndex>
#include <QUuid>

#include <optional>

class QMimeData;

namespace pictova {

class Library;
class LibraryBrowser;
class LibraryGridModel;
class ThumbnailLoader;
struct CaptureDoc;

class LibraryGridView : public QListView {
    Q_OBJECT

public:
    static constexpr double kColumnGap = 16;
    static constexpr double kRowGap = 18;
    static constexpr double kMargin = 16;

    LibraryGridView(LibraryBrowser& browser, LibraryGridModel& model, ThumbnailLoader& loader,
                    QWidget* parent = nullptr);

    double thumbSize() const { return thumbSize_; }
    void setThumbSize(double size);

    // The width of a column for a view of this inner width: as many columns
    // as fit at the thumbnail size, sharing the width, none wider than 1.4
    // times the size.
    static int columnsFor(double width, double size);
    static double columnWidthFor(double width, double size);
    int columns() const;
    double columnWidth() const;

    // The cell drawn inside the item rectangle the list view hands out.
    QRectF cellRect(const QRect& itemRect) const;
    // The capture under a point of the viewport, counting only the cell.
    std::optional<QUuid> captureAt(QPoint viewportPos) const;

    // The two lines the empty state shows, and whether it shows.
    QString emptyTitle() const;
    QString emptyHint() const;

    // What a drag of the capture carries: the exported picture as a file
    // (text/uri-list) and as image/png; empty when the export fails.
    static QMimeData* dragData(Library& library, const QUuid& id);

Q_SIGNALS:
    void openRequested(const QUuid& id);
    void menuRequested(const CaptureDoc& doc, const QPoint& globalPos);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void relayout();
    // The width the slots of a row share: all of the viewport but its last
    // pixel column.
    int layoutWidth() const;
    void startDragOf(const QUuid& id);

    LibraryBrowser& browser_;
    LibraryGridModel& model_;
    ThumbnailLoader& loader_;
    double thumbSize_ = 200;
    std::optional<QUuid> pressed_;
    QPoint pressAt_;
    bool swallowRelease_ = false;
};

}  // namespace pictova
