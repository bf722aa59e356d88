#pragma once
// Paints the grid's cells as Thumb cells, with the thumbnails the loader has
// at hand.

#include <QStyledItemDelegate>

namespace pictova {

class LibraryBrowser;
class LibraryGridModel;
class LibraryGridView;
class ThumbnailLoader;

class ThumbDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    ThumbDelegate(LibraryGridView& view, LibraryGridModel& model, LibraryBrowser& browser,
                  ThumbnailLoader& loader);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    LibraryGridView& view_;
    LibraryGridModel& model_;
    LibraryBrowser& browser_;
    ThumbnailLoader& loader_;
};

}  // namespace pictova
