#pragma once
// A layout that sets its items left to right in rows and starts a new row
// when the next item would not fit, like words in a paragraph. Every item
// keeps its ideal size (its size hint): none is squeezed or stretched. The
// gap between neighbours in a row and between rows is the layout's spacing.
//
// The layout asks for the whole width it is offered (openWidth when nothing
// is offered) and the height of its rows. An item wider than the layout sits
// alone at the start of its row and reaches past the right edge. Hidden
// widgets take no place.

#include <QLayout>
#include <QList>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace pictova {

class WrapLayout : public QLayout {
public:
    // The width asked for, and wrapped at, when no width is offered.
    static constexpr double openWidth = 360;

    explicit WrapLayout(int spacing, QWidget* parent = nullptr);
    ~WrapLayout() override;

    // The size wanted by items of these ideal sizes at an offered width
    // (nothing: openWidth): always the full width, and the rows' height
    // without a gap below the last row.
    static QSizeF sizeThatFits(std::optional<double> width, const QList<QSizeF>& sizes, double spacing);
    // Where each item goes inside `bounds`: one rectangle of its ideal size per item, in order.
    static QList<QRectF> place(const QRectF& bounds, const QList<QSizeF>& sizes, double spacing);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // The items that take a place, with their ideal sizes.
    QList<QLayoutItem*> shown() const;
    static QList<QSizeF> idealSizes(const QList<QLayoutItem*>& items);

    QList<QLayoutItem*> items_;
};

}  // namespace pictova
