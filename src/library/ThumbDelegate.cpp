/*
 * Each paint call gathers a row's document, its selection state and whatever picture the loader
 * has at hand into a temporary Thumb, which does the drawing. Asking the loader for the picture
 * may also queue a read, so painting is what drives loading.
 */
#include "library/ThumbDelegate.h"

#include "library/LibraryBrowser.h"
#include "library/LibraryGridModel.h"
#include "library/LibraryGridView.h"
#include "library/Thumb.h"
#include "library/ThumbnailLoader.h"

#include <QPainter>

#include <cmath>

namespace pictova {

ThumbDelegate::ThumbDelegate(LibraryGridView& view, LibraryGridModel& model, LibraryBrowser& browser,
                             ThumbnailLoader& loader)
    : QStyledItemDelegate(&view), view_(view), model_(model), browser_(browser), loader_(loader) {}

void ThumbDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const CaptureDoc* doc = model_.docAt(index.row());
    if (!doc) return;
    const QRectF cell = view_.cellRect(option.rect);
    const double size = view_.thumbSize();
    const double ratio = view_.devicePixelRatioF();
    const QRectF inside = Thumb::pictureRect(cell, size).adjusted(Thumb::kImageMargin, Thumb::kImageMargin,
                                                                  -Thumb::kImageMargin, -Thumb::kImageMargin);
    // Device pixels, rounded up so the picture isn't short of the area: 183.2 logical pixels at a
    // ratio of 1.5 are 274.8, so 275 are asked for.
    const QSize box(int(std::ceil(inside.width() * ratio)), int(std::ceil(inside.height() * ratio)));
    Thumb thumb{*doc, browser_.selection().contains(doc->id), size, loader_.image(doc->id, box)};
    thumb.paint(*painter, cell, option.palette);
}

QSize ThumbDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return view_.gridSize(); }

}  // namespace pictova
