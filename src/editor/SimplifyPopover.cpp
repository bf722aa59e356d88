/*
 * Edits the model's Simplify options and starts or removes a run, keeping no copy of the options.
 * Clicks write to the model, and the model's change signals run sync, which sets every control
 * from it again. Remove, Cancel and the end of a run all call the close callback, which the button
 * ties to the popover around the panel.
 */
#include "editor/SimplifyPopover.h"

#include "editing/EditorModel.h"
#include "editor/Segmented.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace pictova {

namespace {
const QString kWhole = QStringLiteral(
    "Redraws the picture as flat blocks in its own colors, with words as bars. Good for docs that shouldn't go "
    "out of date.");
const QString kBars = QStringLiteral("Turns each word into a rounded bar and keeps the rest of the picture.");
}  // namespace

SimplifyPopover::SimplifyPopover(EditorModel& model, std::function<void()> close, QWidget* parent)
    : QWidget(parent), model_(model), close_(std::move(close)) {
    // The popover's default inset takes 16 on each side, so a panel of 308 makes the whole popover
    // 340 wide.
    setFixedWidth(340 - 32);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(headlineLabel(QStringLiteral("Simplify"), this));

    variant_ = new Segmented(this);
    variant_->addSegment(QStringLiteral("Whole picture"));
    variant_->addSegment(QStringLiteral("Text to bars"));
    // Segment 0 means the whole picture; sync relies on the same order.
    connect(variant_, &Segmented::chosen, this, [this](int i) { model_.setSimplifyWhole(i == 0); });
    column->addWidget(variant_);

    description_ = noteLabel(QString(), this);
    column->addWidget(description_);

    matchText_ = new QCheckBox(QStringLiteral("Bars in the text's own colors"), this);
    // clicked, unlike toggled, isn't emitted by setChecked, so sync can set the box without
    // writing back to the model.
    connect(matchText_, &QCheckBox::clicked, this, [this](bool on) { model_.setSimplifyMatchText(on); });
    column->addWidget(matchText_);

    QLabel* note = captionLabel(QStringLiteral("The result is ordinary shapes: move, recolor or delete any of them."), this);
    note->setWordWrap(true);
    QFont f = note->font();
    f.setWeight(QFont::Normal);
    note->setFont(f);
    column->addWidget(note);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    remove_ = new QPushButton(QStringLiteral("Remove"), this);
    remove_->setToolTip(QStringLiteral("Remove the shapes Simplify made"));
    remove_->setAutoDefault(false);
    connect(remove_, &QPushButton::clicked, this, [this] {
        model_.removeSimplify();
        close_();
    });
    spinner_ = new Spinner(this);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setAutoDefault(false);
    // Option clicks have already gone to the model by now; nothing is rolled back here.
    connect(cancel_, &QPushButton::clicked, this, [this] { close_(); });
    simplify_ = new QPushButton(QStringLiteral("Simplify"), this);
    simplify_->setDefault(true);
    // The panel stays open after this, showing the spinner, until the busy signal reports the end
    // of the run.
    connect(simplify_, &QPushButton::clicked, this, [this] { model_.simplify(); });
    buttons->addWidget(remove_);
    buttons->addStretch(1);
    buttons->addWidget(spinner_);
    buttons->addWidget(cancel_);
    buttons->addWidget(simplify_);
    column->addLayout(buttons);

    connect(&model_, &EditorModel::simplifyWholeChanged, this, &SimplifyPopover::sync);
    connect(&model_, &EditorModel::simplifyMatchTextChanged, this, &SimplifyPopover::sync);
    // The Remove button depends on marks in the document, which can change while the panel is
    // open.
    connect(&model_, &EditorModel::docChanged, this, &SimplifyPopover::sync);
    connect(&model_, &EditorModel::simplifyBusyChanged, this, [this] {
        sync();
        // A run has ended (with shapes or without): the popover has done its job.
        if (!model_.simplifyBusy()) close_();
    });
    // Gives the controls their first state; until here the description is empty and no segment has
    // been chosen.
    sync();
}

// Copies the model's state into the controls, never the other way, so it can run after any change.
// With simplifyWhole false, for example, segment 1 becomes current and the description tells about
// bars.
void SimplifyPopover::sync() {
    variant_->setCurrent(model_.simplifyWhole() ? 0 : 1);
    description_->setText(model_.simplifyWhole() ? kWhole : kBars);
    matchText_->setChecked(model_.simplifyMatchText());
    remove_->setVisible(model_.hasSimplifyMarks());
    spinner_->setVisible(model_.simplifyBusy());
    simplify_->setEnabled(!model_.simplifyBusy());
}

// ---- SimplifyButton ---------------------------------------------------------------------

SimplifyButton::SimplifyButton(EditorModel& model, QWidget* parent)
    : PopoverButton(QStringLiteral("square.on.square.squareshape.controlhandles"), QStringLiteral("Simplify"), parent),
      model_(model) {
    setToolTip(QStringLiteral("Turn the picture into simple shapes"));
    // A second press leaves the open popover as it is.
    setToggles(false);
}

// Null while no popover is open; the panel is found as a child of the popover because fill gives
// it that parent.
SimplifyPopover* SimplifyButton::panel() const { return popover() ? popover()->findChild<SimplifyPopover*>() : nullptr; }

void SimplifyButton::fill(Popover& popover) {
    // The callback outlives this call, so it holds a guarded pointer, which turns null once the
    // popover is deleted.
    QPointer<Popover> guard(&popover);
    auto* panel = new SimplifyPopover(model_, [guard] {
        if (guard) guard->close();
    }, &popover);
    popover.content()->addWidget(panel);
    // The popover handles Return itself and needs to be told the button. During a run the button
    // is disabled, so Return starts no second one.
    popover.setDefaultButton(panel->simplifyButton());
}

}  // namespace pictova
