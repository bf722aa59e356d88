/*
 * Edits the border, shadow, corner and filter settings of the EditorModel's document. Each control
 * turns a user action into a small change function for editEffects, or calls setFilter, and the
 * model's docChanged then runs sync(), which shows the document's values again. The controls are
 * set there without reporting back, so showing a document does not edit it.
 */
#include "editor/popovers/EffectsPopover.h"

#include "editing/EditorModel.h"
#include "editor/controls/ColorWell.h"
#include "editor/controls/FineSlider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace pictova {

namespace {

QString filterLabel(PictureFilter f) {
    switch (f) {
    case PictureFilter::none: return QStringLiteral("None");
    case PictureFilter::grayscale: return QStringLiteral("Grayscale");
    case PictureFilter::sepia: return QStringLiteral("Sepia");
    case PictureFilter::invert: return QStringLiteral("Invert");
    case PictureFilter::contrast: return QStringLiteral("More contrast");
    case PictureFilter::fade: return QStringLiteral("Faded");
    }
    // A value outside the cases above gets an empty label.
    return QString();
}

// One edit of the effects: one undo step of the model.
template <class Change>
void editEffects(EditorModel& model, Change change) {
    model.editEffects(change);
}

}  // namespace

EffectsPopover::EffectsPopover(EditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    // With the popover's default inset of 16 on each side this comes to 280.
    setFixedWidth(280 - 32);
    form_ = new QFormLayout(this);
    form_->setContentsMargins(0, 0, 0, 0);
    form_->setSpacing(10);
    form_->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    border_ = new QCheckBox(QStringLiteral("Border"), this);
    // clicked leaves out the setChecked calls of sync(), which would otherwise come back as edits.
    connect(border_, &QCheckBox::clicked, this,
            [this](bool on) { editEffects(model_, [on](Effects& e) { e.border = on; }); });
    form_->addRow(border_);

    // 59 units over 590 steps make one position 0.1.
    width_ = new FineSlider(1, 60, 590, this);
    width_->setAccessibleName(QStringLiteral("Width"));
    connect(width_, &FineSlider::delivered, this,
            [this](double v) { editEffects(model_, [v](Effects& e) { e.borderWidth = v; }); });
    form_->addRow(QStringLiteral("Width"), width_);

    color_ = new ColorWell(true, this);
    // The colour panel delivers colours live, and each one is an edit; this joins those of one
    // visit into a single undo step.
    color_->keepOneStep(model_);
    connect(color_, &ColorWell::delivered, this,
            [this](const QColor& c) { editEffects(model_, [c](Effects& e) { e.borderColor = RGBA(c); }); });
    // The stretch after the well takes up the rest of the row. The form knows the holder as the
    // row's field, not the well, so showing or hiding the row has to name the well's parent.
    auto* colorHolder = new QWidget(this);
    auto* colorRow = new QHBoxLayout(colorHolder);
    colorRow->setContentsMargins(0, 0, 0, 0);
    colorRow->addWidget(color_);
    colorRow->addStretch(1);
    form_->addRow(QStringLiteral("Color"), colorHolder);

    shadow_ = new QCheckBox(QStringLiteral("Drop shadow"), this);
    connect(shadow_, &QCheckBox::clicked, this,
            [this](bool on) { editEffects(model_, [on](Effects& e) { e.shadow = on; }); });
    form_->addRow(shadow_);

    filter_ = new QComboBox(this);
    // The filter travels as item data, so neither direction depends on the order of the list.
    for (PictureFilter f : allPictureFilters()) filter_->addItem(filterLabel(f), int(f));
    // activated is sent for the user's choice only, not for setCurrentIndex in sync().
    connect(filter_, &QComboBox::activated, this,
            [this](int i) { model_.setFilter(PictureFilter(filter_->itemData(i).toInt())); });
    form_->addRow(QStringLiteral("Filter"), filter_);

    corner_ = new FineSlider(0, 80, 800, this);
    corner_->setAccessibleName(QStringLiteral("Rounded corners"));
    connect(corner_, &FineSlider::delivered, this,
            [this](double v) { editEffects(model_, [v](Effects& e) { e.cornerRadius = v; }); });
    form_->addRow(QStringLiteral("Rounded corners"), corner_);

    connect(&model_, &EditorModel::docChanged, this, &EffectsPopover::sync);
    sync();
}

// Asks the form itself, not the document, so it tells what sync() last showed.
bool EffectsPopover::borderRowsShown() const { return form_->isRowVisible(width_) && form_->isRowVisible(color_->parentWidget()); }

void EffectsPopover::sync() {
    const Effects& e = model_.doc().effects;
    border_->setChecked(e.border);
    // Hiding the form row takes its label away too, and the popover's fixed-size layout shrinks to
    // fit.
    form_->setRowVisible(width_, e.border);
    form_->setRowVisible(color_->parentWidget(), e.border);
    // The knob goes to the nearest position but the document keeps its exact value: a width of
    // 2.34 puts the knob at 2.3 and stays 2.34.
    width_->setDoubleValue(e.borderWidth);
    color_->setColor(e.borderColor.toQColor());
    shadow_->setChecked(e.shadow);
    // A filter that is not in the list gives index -1, which leaves the box without a selection.
    filter_->setCurrentIndex(filter_->findData(int(model_.filter())));
    corner_->setDoubleValue(e.cornerRadius);
}

// ---- EffectsMenu ---------------------------------------------------------------------

EffectsMenu::EffectsMenu(EditorModel& model, QWidget* parent)
    : PopoverButton(QStringLiteral("sparkles"), QStringLiteral("Effects"), parent), model_(model) {
    setTitleShown(true);
    setToolTip(QStringLiteral("Border, shadow, rounded corners and color filter"));
}

// Null while the menu is closed.
EffectsPopover* EffectsMenu::panel() const { return popover() ? popover()->findChild<EffectsPopover*>() : nullptr; }

void EffectsMenu::fill(Popover& popover) {
    // The popover owns the panel, so both go together when it closes, and the next opening reads
    // the document afresh.
    popover.content()->addWidget(new EffectsPopover(model_, &popover));
}

}  // namespace pictova
