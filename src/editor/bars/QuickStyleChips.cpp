/*
 * Shows the model's quick styles as a row of small painted chips, followed by a plus button that
 * saves the current style. Clicks and the chips' menus only call the model; its signals lead back
 * to sync, which rebuilds the row when the list differs from the copy kept here and otherwise just
 * repaints. Chips read the current style and stamp from the model as they paint, so a change of
 * either needs no new widgets.
 */
#include "editor/bars/QuickStyleChips.h"

#include "editing/EditorModel.h"
#include "core/Settings.h"
#include "editor/controls/BarControls.h"
#include "model/Stamps.h"
#include "platform/PaintArea.h"
#include "platform/Symbols.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <map>

namespace pictova {

namespace {

QFont boldFont(const QWidget* w, double pointSize) {
    QFont f = w->font();
    f.setPointSizeF(pointSize);
    f.setWeight(QFont::Bold);
    return f;
}

}  // namespace

// ---- QuickStyleChip -------------------------------------------------------------------

QuickStyleChip::QuickStyleChip(EditorModel& model, const QuickStyle& quick, QWidget* parent)
    : QAbstractButton(parent), model_(model), quick_(quick) {
    setFixedSize(30, 24);
    setToolTip(QStringLiteral("Apply this style"));
    setAccessibleName(QStringLiteral("Quick style"));
    setFocusPolicy(Qt::TabFocus);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    delete_ = new QAction(QStringLiteral("Delete Quick Style"), this);
    addAction(delete_);
}

// Only the style is compared, not the tool, so two chips with equal styles are both marked.
bool QuickStyleChip::isCurrent() const { return model_.style() == quick_.style; }

// A third of the line width, held between 1.5 and 4 so that it suits the small chip: 3 gives 1.5,
// 9 gives 3 and 30 gives 4.
double QuickStyleChip::outlineWidth(double lineWidth) { return std::min(std::max(lineWidth / 3, 1.5), 4.0); }

// Text on a light fill is black and on a darker one white; a luminance of exactly 0.6 still gets
// white.
QColor QuickStyleChip::contrastInk(const RGBA& color) { return color.luminance() > 0.6 ? Qt::black : Qt::white; }

void QuickStyleChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF chip(0, 0, 30, 24);
    QPainterPath back;
    back.addRoundedRect(chip.adjusted(1, 1, -1, -1), 5, 5);
    p.fillPath(back, primaryColor(this, underMouse() ? 0.11 : 0.06));

    const QColor colour = quick_.style.color.toQColor();
    const QPointF c = chip.center();
    // Each chip hints at what its tool draws; tools without a case of their own get the arrow.
    switch (quick_.tool) {
    case Tool::rect:
    case Tool::ellipse:
    case Tool::highlight:
    case Tool::blur:
    case Tool::spotlight:
    case Tool::magnify: {
        const double w = outlineWidth(quick_.style.lineWidth);
        // Half the box's size is taken off the centre at (15, 12), so it spans 6 to 24 across and
        // 5.5 to 18.5 down.
        const QRectF box(c.x() - 9, c.y() - 6.5, 18, 13);
        p.setPen(QPen(colour, w));
        p.setBrush(quick_.style.filled ? QBrush(colour) : Qt::NoBrush);
        p.drawRoundedRect(box, 2, 2);
        break;
    }
    case Tool::text:
        p.setFont(boldFont(this, 12));
        p.setPen(colour);
        p.drawText(chip, Qt::AlignCenter, QStringLiteral("Aa"));
        break;
    case Tool::callout: {
        const QRectF box(c.x() - 11, c.y() - 7, 22, 14);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRoundedRect(box, 3, 3);
        p.setFont(boldFont(this, 9));
        p.setPen(contrastInk(quick_.style.color));
        p.drawText(box, Qt::AlignCenter, QStringLiteral("Aa"));
        break;
    }
    case Tool::step: {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(c, 8, 8);
        p.setFont(boldFont(this, 10));
        p.setPen(contrastInk(quick_.style.color));
        p.drawText(QRectF(c.x() - 8, c.y() - 8, 16, 16), Qt::AlignCenter, QStringLiteral("1"));
        break;
    }
    case Tool::stamp:
        // The editor's current stamp, in the chip's colour.
        p.drawImage(QRectF(c.x() - 9, c.y() - 9, 18, 18),
                    Stamps::preview(model_.stamp(), quick_.style.color, 18, PaintArea::ratio(p)));
        break;
    default: {
        // The glyph has no stroke to widen, so its weight stands for the line width: 10 and up is
        // drawn heaviest.
        const QFont::Weight weight = quick_.style.lineWidth >= 10 ? QFont::Black : QFont::DemiBold;
        const QImage glyph = Symbols::image(QStringLiteral("arrow.up.right"), 15, weight, colour, QColor(),
                                            PaintArea::ratio(p));
        p.drawImage(QRectF(c.x() - 7.5, c.y() - 7.5, 15, 15), glyph);
        break;
    }
    }

    // Painted last, so that the ring lies over the glyph and the background.
    if (isCurrent()) {
        p.setPen(QPen(accentColor(this), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(chip.adjusted(1, 1, -1, -1), 5, 5);
    }
}

// ---- QuickStyleChips -----------------------------------------------------------------

bool QuickStyleChips::shows(const EditorModel& model) {
    // The row is of use when the tool makes annotations or when something is selected.
    return Tools::annotationKind(model.tool()).has_value() || model.selection().has_value();
}

QuickStyleChips::QuickStyleChips(EditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(14);
    row_ = new QHBoxLayout;
    row_->setSpacing(4);
    plus_ = new BarButton(QStringLiteral("plus"), QStringLiteral("Save quick style"), this);
    plus_->setSymbolSize(14);
    plus_->setToolTip(QStringLiteral("Save the current color and size as a quick style"));
    connect(plus_, &QAbstractButton::clicked, this, [this] { model_.saveQuickStyle(); });
    row_->addWidget(plus_);
    outer->addLayout(row_);
    outer->addWidget(new BarDivider(18, this));

    // The tool and the selection decide whether the row shows, so these signals need a full sync
    // and not only a repaint.
    for (auto signal : {&EditorModel::toolChanged, &EditorModel::selectionChanged, &EditorModel::quickStylesChanged,
                        &EditorModel::docChanged})
        connect(&model_, signal, this, &QuickStyleChips::sync);
    // Which chip is current, and the stamp chip's picture.
    for (auto signal : {&EditorModel::styleChanged, &EditorModel::stampChanged})
        connect(&model_, signal, this, [this] {
            for (QuickStyleChip* c : chips_) c->update();
        });
    sync();
}

void QuickStyleChips::rebuild() {
    // A chip may be the one whose menu asked for this: it goes once that is over.
    for (QuickStyleChip* c : chips_) {
        // A hidden widget takes no room in the layout, so the old chips stop counting at once
        // although they are deleted later.
        c->hide();
        c->deleteLater();
    }
    chips_.clear();
    for (const QuickStyle& q : shown_) {
        auto* chip = new QuickStyleChip(model_, q, this);
        // Both handlers hold their own copy of the style, which stays valid when the list is
        // replaced.
        connect(chip, &QAbstractButton::clicked, this, [this, q] { model_.applyQuickStyle(q); });
        connect(chip->deleteAction(), &QAction::triggered, this, [this, q] { model_.deleteQuickStyle(q); });
        // The count of chips so far is the new one's index: the third goes in at 2, which keeps
        // the list's order and leaves the plus button behind them.
        row_->insertWidget(int(chips_.size()), chip);
        // Shown now rather than later, so that the group measures its new width at once.
        chip->show();
        chips_.append(chip);
    }
}

void QuickStyleChips::sync() {
    setVisible(shows(model_));
    const QList<QuickStyle> now = model_.quickStyles();
    // An unchanged list keeps its widgets, so ordinary document changes don't tear down the chips.
    // The copy is updated before rebuild, which reads it.
    if (now != shown_) {
        shown_ = now;
        rebuild();
    }
    for (QuickStyleChip* c : chips_) c->update();
}

// The width the row needs for the tool with the most saved styles, so that room can be planned for
// more than the chips now shown. With chips 30 wide and a spacing of 4, going from 2 chips to a
// tool's 5 adds 3 times 34, or 102, to the size hint.
int QuickStyleChips::widestWidth() const {
    std::map<Tool, int> counts;
    int most = 0;
    for (const QuickStyle& q : model_.settings().quickStyles()) most = std::max(most, ++counts[q.tool]);
    const int chip = QuickStyleChip::chipSize().width() + row_->spacing();
    // When more chips are shown than any one tool has saved, the difference is negative and counts
    // as 0, so the answer never falls below the size hint.
    return sizeHint().width() + std::max(0, most - int(chips_.size())) * chip;
}

}  // namespace pictova
