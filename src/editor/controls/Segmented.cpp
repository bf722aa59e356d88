/*
 * Builds a row of checkable tool buttons in an exclusive button group. The group holds the whole
 * state: a button's id there is its index in the row, and it is this id that goes out with chosen
 * and comes in through setCurrent.
 */
#include "editor/controls/Segmented.h"

#include "platform/Symbols.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QToolButton>

namespace pictova {

Segmented::Segmented(QWidget* parent) : QWidget(parent), group_(new QButtonGroup(this)), row_(new QHBoxLayout(this)) {
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(0);
    group_->setExclusive(true);
    // idClicked follows clicks only, not setChecked, so choosing a segment from code is not
    // announced. A click on the segment already chosen is announced again.
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) { Q_EMIT chosen(id); });
}

QToolButton* Segmented::addSegment(const QString& title, const QString& symbol) {
    auto* b = new QToolButton(this);
    b->setCheckable(true);
    b->setAutoRaise(false);
    b->setFocusPolicy(Qt::TabFocus);
    b->setAccessibleName(title);
    if (symbol.isEmpty()) {
        b->setText(title);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    } else {
        b->setToolTip(title);
        const QColor ink = palette().color(QPalette::ButtonText);
        QIcon icon;
        // One pixmap for plain and one for double-density screens; QIcon picks the fitting one.
        for (double ratio : {1.0, 2.0}) {
            QImage img = Symbols::image(symbol, 16, QFont::Medium, ink, QColor(), ratio);
            if (!img.isNull()) icon.addPixmap(QPixmap::fromImage(img));
        }
        b->setIcon(icon);
        b->setIconSize(QSize(16, 16));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The count before adding is the next free index: the third segment gets id 2.
    const int index = group_->buttons().size();
    group_->addButton(b, index);
    row_->addWidget(b);
    // The first segment starts out chosen, so current() is -1 only while the row is empty.
    if (index == 0) b->setChecked(true);
    // Joined segments: rounded only at the outer ends.
    const QList<QAbstractButton*> all = group_->buttons();
    // Every segment is styled again, because the one that was last until now has to lose its
    // rounded right end. Segments after the first drop their left border, so that neighbours share
    // a single line.
    for (int i = 0; i < all.size(); ++i) {
        const bool first = i == 0, last = i == all.size() - 1;
        all[i]->setStyleSheet(QStringLiteral(
            "QToolButton { border: 1px solid palette(mid); %1 %2 padding: 3px 10px; background: palette(button); }"
            "QToolButton:checked { background: palette(highlight); color: palette(highlighted-text); border-color: palette(highlight); }")
                                  .arg(first ? QStringLiteral("border-top-left-radius: 5px; border-bottom-left-radius: 5px;")
                                             : QStringLiteral("border-left: none;"))
                                  .arg(last ? QStringLiteral("border-top-right-radius: 5px; border-bottom-right-radius: 5px;")
                                            : QString()));
    }
    return b;
}

int Segmented::current() const { return group_->checkedId(); }

void Segmented::setCurrent(int index) {
    QAbstractButton* b = group_->button(index);
    // An index without a segment is ignored and the present choice stays.
    if (!b || b->isChecked()) return;
    const QSignalBlocker quiet(group_);
    // The exclusive group unchecks the former segment by itself.
    b->setChecked(true);
}

QToolButton* Segmented::segment(int index) const { return qobject_cast<QToolButton*>(group_->button(index)); }

int Segmented::count() const { return int(group_->buttons().size()); }

}  // namespace pictova
