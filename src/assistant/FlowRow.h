#pragma once
// A row of views, one per item, that wraps like a paragraph: a WrapLayout
// with 6 points between neighbours and between rows.

#include "assistant/WrapLayout.h"

#include <QList>
#include <QWidget>

#include <functional>

namespace pictova {

template <class Item>
class FlowRow : public QWidget {
public:
    static constexpr int spacing = 6;

    // `content` makes the view of one item; the row takes ownership of it.
    FlowRow(const QList<Item>& items, const std::function<QWidget*(const Item&)>& content,
            QWidget* parent = nullptr)
        : QWidget(parent), items_(items) {
        auto* layout = new WrapLayout(spacing, this);
        layout->setContentsMargins(0, 0, 0, 0);
        for (const Item& item : items_) layout->addWidget(content(item));
    }

    const QList<Item>& items() const { return items_; }

private:
    QList<Item> items_;
};

}  // namespace pictova
