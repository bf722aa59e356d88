/*
 * Breaks a list of item sizes into rows in one greedy pass and uses the outcome both to tell Qt
 * how much room is needed and to position the items. sizeThatFits and place apply the same
 * wrapping rule, one for the height and one for the rectangles, and have to stay in step, or the
 * height asked for would not match the rows laid out. The size queries and setGeometry both feed
 * them from shown() and idealSizes(), so hidden items drop out of the measuring and the placing
 * alike.
 */
#include "assistant/WrapLayout.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace pictova {

WrapLayout::WrapLayout(int spacing, QWidget* parent) : QLayout(parent) { setSpacing(spacing); }

// The layout owns its items. takeAt(0) returns null once the list is empty, which ends the loop.
WrapLayout::~WrapLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

QSizeF WrapLayout::sizeThatFits(std::optional<double> width, const QList<QSizeF>& sizes, double spacing) {
    const double W = width.value_or(openWidth);
    double x = 0, y = 0, h = 0;
    for (const QSizeF& size : sizes) {
        // The gap after the last item is not counted, and x > 0 keeps a too wide item from opening
        // an empty row. With W 100, spacing 10 and widths 40, 50 and 30, the second ends exactly
        // at 100 and stays, and the third would start at 110 and wraps.
        if (x > 0 && x + size.width() > W) {
            y += h + spacing;
            x = 0;
            h = 0;
        }
        x += size.width() + spacing;
        h = std::max(h, size.height());
    }
    // The open row's height is not in y yet. With no sizes both are 0, so the height is 0.
    return {W, y + h};
}

QList<QRectF> WrapLayout::place(const QRectF& bounds, const QList<QSizeF>& sizes, double spacing) {
    QList<QRectF> placed;
    placed.reserve(sizes.size());
    double x = bounds.left(), y = bounds.top(), h = 0;
    for (const QSizeF& size : sizes) {
        if (x + size.width() > bounds.right() && x > bounds.left()) {
            x = bounds.left();
            y += h + spacing;
            h = 0;
        }
        placed.append(QRectF(QPointF(x, y), size));
        x += size.width() + spacing;
        h = std::max(h, size.height());
    }
    return placed;
}

void WrapLayout::addItem(QLayoutItem* item) {
    items_.append(item);
    invalidate();
}

int WrapLayout::count() const { return int(items_.size()); }

QLayoutItem* WrapLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

// Ownership passes to the caller, who has to delete the item.
QLayoutItem* WrapLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size()) return nullptr;
    QLayoutItem* item = items_.takeAt(index);
    invalidate();
    return item;
}

QList<QLayoutItem*> WrapLayout::shown() const {
    QList<QLayoutItem*> items;
    for (QLayoutItem* item : items_)
        if (!item->isEmpty()) items.append(item);
    return items;
}

QList<QSizeF> WrapLayout::idealSizes(const QList<QLayoutItem*>& items) {
    QList<QSizeF> sizes;
    sizes.reserve(items.size());
    for (QLayoutItem* item : items) sizes.append(QSizeF(item->sizeHint()));
    return sizes;
}

int WrapLayout::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    // Margins wider than the offered width leave 0, not a negative width; items then go one to a
    // row.
    const double inner = std::max(0, width - m.left() - m.right());
    const QSizeF size = sizeThatFits(inner, idealSizes(shown()), spacing());
    return int(std::ceil(size.height())) + m.top() + m.bottom();
}

QSize WrapLayout::sizeHint() const {
    const QMargins m = contentsMargins();
    const QSizeF size = sizeThatFits(std::nullopt, idealSizes(shown()), spacing());
    return QSize(int(std::ceil(size.width())) + m.left() + m.right(),
                 int(std::ceil(size.height())) + m.top() + m.bottom());
}

QSize WrapLayout::minimumSize() const {
    // Any width will do (the rows wrap); the height follows the width.
    const QMargins m = contentsMargins();
    return QSize(m.left() + m.right(), m.top() + m.bottom());
}

void WrapLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QList<QLayoutItem*> items = shown();
    const QRect inner = rect.marginsRemoved(contentsMargins());
    // QRect's right() is one pixel short of the right edge.
    const QRectF bounds(inner.x(), inner.y(), inner.width(), inner.height());
    const QList<QRectF> placed = place(bounds, idealSizes(items), spacing());
    // The rectangles were made from this same list, so the indexes match.
    for (qsizetype i = 0; i < items.size(); ++i) items.at(i)->setGeometry(placed.at(i).toRect());
}

}  // namespace pictova
