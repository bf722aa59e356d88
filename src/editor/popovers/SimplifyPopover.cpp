/*
 * Lets the user set up and start a simplify run, and mirrors that run's state. Clicks go to the
 * run, whose change signals call sync, which sets the controls from the run; the popover keeps no
 * copy of the options. Starting a run leaves the popover open with its spinner showing, and the
 * busy signal at the end of the run closes it. The close callback comes from the button, which
 * owns the link to the popover.
 */
#include "editor/popovers/SimplifyPopover.h"

#include "editing/SimplifyRun.h"
#include "editor/controls/Segmented.h"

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

SimplifyPopover::SimplifyPopover(SimplifyRun& run, std::function<void()> close, QWidget* parent)
    : QWidget(parent), run_(run), close_(std::move(close)) {
    setFixedWidth(340 - 32);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(headlineLabel(QStringLiteral("Simplify"), this));

    variant_ = new Segmented(this);
    variant_->addSegment(QStringLiteral("Whole picture"));
    variant_->addSegment(QStringLiteral("Text to bars"));
    // Segment 0 is the whole picture and segment 1 the bars, in the order they were added. sync
    // uses the same mapping backwards.
    connect(variant_, &Segmented::chosen, this, [this](int i) { run_.setWhole(i == 0); });
    column->addWidget(variant_);

    // Created empty; sync fills in the text for the chosen variant, already at the end of this
    // constructor.
    description_ = noteLabel(QString(), this);
    column->addWidget(description_);

    matchText_ = new QCheckBox(QStringLiteral("Bars in the text's own colors"), this);
    // clicked reports the user's clicks only, so setChecked in sync doesn't write the value back
    // to the run.
    connect(matchText_, &QCheckBox::clicked, this, [this](bool on) { run_.setMatchText(on); });
    column->addWidget(matchText_);

    QLabel* note = captionLabel(QStringLiteral("The result is ordinary shapes: move, recolor or delete any of them."), this);
    note->setWordWrap(true);
    // A widget's font can't be changed in place: a copy is altered and set again. The weight goes
    // to normal because this caption is a sentence to read, not a heading.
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
        run_.removeMarks();
        close_();
    });
    spinner_ = new Spinner(this);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, [this] { close_(); });
    simplify_ = new QPushButton(QStringLiteral("Simplify"), this);
    simplify_->setDefault(true);
    // Doesn't close the popover, unlike the other two buttons: the user sees the spinner until the
    // run reports that it is no longer busy.
    connect(simplify_, &QPushButton::clicked, this, [this] { run_.simplify(); });
    buttons->addWidget(remove_);
    buttons->addStretch(1);
    buttons->addWidget(spinner_);
    buttons->addWidget(cancel_);
    buttons->addWidget(simplify_);
    column->addLayout(buttons);

    connect(&run_, &SimplifyRun::wholeChanged, this, &SimplifyPopover::sync);
    connect(&run_, &SimplifyRun::matchTextChanged, this, &SimplifyPopover::sync);
    // Whether there are shapes to remove depends on the document, so an edit made elsewhere can
    // show or hide the Remove button.
    connect(&run_, &SimplifyRun::documentChanged, this, &SimplifyPopover::sync);
    // Arrives at both ends of a run. At the start busy is true, so sync shows the spinner and
    // disables the button; at the end it is false and the popover closes. sync goes first so that
    // nothing here uses the panel after close_.
    connect(&run_, &SimplifyRun::busyChanged, this, [this] {
        sync();
        // A run has ended (with shapes or without): the popover has done its job.
        if (!run_.busy()) close_();
    });
    sync();
}

// Reads everything from the run, so it can be called after any change and in any order. Disabling
// the button while busy keeps a second run from being started here.
void SimplifyPopover::sync() {
    variant_->setCurrent(run_.whole() ? 0 : 1);
    description_->setText(run_.whole() ? kWhole : kBars);
    matchText_->setChecked(run_.matchText());
    remove_->setVisible(run_.hasMarks());
    spinner_->setVisible(run_.busy());
    simplify_->setEnabled(!run_.busy());
}

// ---- SimplifyButton ---------------------------------------------------------------------

SimplifyButton::SimplifyButton(SimplifyRun& run, QWidget* parent)
    : PopoverButton(QStringLiteral("square.on.square.squareshape.controlhandles"), QStringLiteral("Simplify"), parent),
      run_(run) {
    setToolTip(QStringLiteral("Turn the picture into simple shapes"));
    // A second press leaves the open popover as it is.
    setToggles(false);
}

SimplifyPopover* SimplifyButton::panel() const { return popover() ? popover()->findChild<SimplifyPopover*>() : nullptr; }

void SimplifyButton::fill(Popover& popover) {
    // The panel keeps the callback, so it holds the popover weakly: a call after the popover has
    // gone does nothing.
    QPointer<Popover> guard(&popover);
    auto* panel = new SimplifyPopover(run_, [guard] {
        if (guard) guard->close();
    }, &popover);
    popover.content()->addWidget(panel);
    popover.setDefaultButton(panel->simplifyButton());
}

}  // namespace pictova
