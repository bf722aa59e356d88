/*
 * Edits the settings of a BackgroundRemoval and starts or undoes the removal. The controls write
 * straight to that model and keep no settings of their own; its change signals run sync(), which
 * reads everything back into them. This cannot loop, since the controls report user actions but
 * not values set by sync(). The panel closes itself through a callback from the button, once the
 * document has a new mask.
 */
#include "editor/popovers/BackgroundPanel.h"

#include "editing/BackgroundRemoval.h"
#include "editor/controls/ColorWell.h"
#include "editor/controls/FineSlider.h"
#include "editor/controls/Segmented.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace pictova {

namespace {
constexpr double kMaxTolerance = 0.4;
const QString kSubjectText = QStringLiteral(
    "Finds the main subject, such as a person, product or object, and removes everything else. Best for photos.");
const QString kColorText =
    QStringLiteral("Removes the flat color around the edges. Best for screenshots of apps and web pages.");
}  // namespace

// Rounds down, so that 100% shows only at the very end of the range: 0.399 of 0.4 is 99.75 and
// reads 99%.
QString BackgroundPanel::toleranceText(double tolerance) {
    // A hair of slack, so that 0.08 of 0.4 reads 20 and not 19.
    const double share = tolerance * 100 / kMaxTolerance;
    return QStringLiteral("%1%").arg(qint64(std::floor(share + 1e-9)));
}

// The mask present at opening is remembered, so that a picture whose background is already removed
// does not count as newly done. `removal` is kept by reference and must outlive the panel.
BackgroundPanel::BackgroundPanel(BackgroundRemoval& removal, std::function<void()> close, QWidget* parent)
    : QWidget(parent), removal_(removal), close_(std::move(close)), maskID_(removal.mask()) {
    // The popover's default inset of 16 on both sides makes it 340 wide in all.
    setFixedWidth(340 - 32);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(headlineLabel(QStringLiteral("Remove Background"), this));

    mode_ = new Segmented(this);
    mode_->addSegment(QStringLiteral("Background color"));
    mode_->addSegment(QStringLiteral("Subject (AI)"));
    // Index 1 is the subject segment by the order of the two calls above; sync() relies on the
    // same order.
    connect(mode_, &Segmented::chosen, this, [this](int i) { removal_.setSubject(i == 1); });
    column->addWidget(mode_);

    description_ = noteLabel(QString(), this);
    column->addWidget(description_);

    colorRow_ = new QWidget(this);
    auto* colorLine = new QHBoxLayout(colorRow_);
    colorLine->setContentsMargins(0, 0, 0, 0);
    colorLine->addWidget(new QLabel(QStringLiteral("Color"), colorRow_));
    colorLine->addStretch(1);
    colorSpinner_ = new Spinner(colorRow_);
    colorLine->addWidget(colorSpinner_);
    well_ = new ColorWell(false, colorRow_);
    connect(well_, &ColorWell::delivered, this, [this](const QColor& c) { removal_.setColor(RGBA(c)); });
    // Cancelling the panel puts back the colour from before; when none was
    // known yet, it is looked for again.
    connect(well_, &ColorWell::panelOpened, this, [this] { colorBefore_ = removal_.color(); });
    connect(well_, &ColorWell::cancelled, this, [this] {
        removal_.setColor(colorBefore_);
        if (!colorBefore_) removal_.detectColor();
    });
    colorLine->addWidget(well_);
    column->addWidget(colorRow_);

    toleranceRow_ = new QWidget(this);
    auto* toleranceLine = new QHBoxLayout(toleranceRow_);
    toleranceLine->setContentsMargins(0, 0, 0, 0);
    toleranceLine->addWidget(new QLabel(QStringLiteral("Tolerance"), toleranceRow_));
    // 400 steps over 0.4 make one position 0.001, a quarter of a percent in the label.
    tolerance_ = new FineSlider(0, kMaxTolerance, 400, toleranceRow_);
    tolerance_->setAccessibleName(QStringLiteral("Tolerance"));
    connect(tolerance_, &FineSlider::delivered, this, [this](double v) { removal_.setTolerance(v); });
    toleranceLine->addWidget(tolerance_, 1);
    toleranceValue_ = new QLabel(toleranceRow_);
    toleranceValue_->setFixedWidth(38);
    toleranceValue_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    toleranceLine->addWidget(toleranceValue_);
    column->addWidget(toleranceRow_);

    connected_ = new QCheckBox(QStringLiteral("Only the area touching the edges"), this);
    connected_->setToolTip(QStringLiteral("Keeps the same color when it's inside the subject, like white text on a white button"));
    // clicked, unlike toggled, is not sent by the setChecked call in sync().
    connect(connected_, &QCheckBox::clicked, this, [this](bool on) { removal_.setConnected(on); });
    column->addWidget(connected_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    restore_ = new QPushButton(QStringLiteral("Restore Background"), this);
    restore_->setAutoDefault(false);
    connect(restore_, &QPushButton::clicked, this, [this] {
        removal_.restore();
        // The documentChanged handler below closes only for a new mask, so restoring has to close
        // the panel itself.
        close_();
    });
    busySpinner_ = new Spinner(this);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, [this] { close_(); });
    remove_ = new QPushButton(QStringLiteral("Remove"), this);
    remove_->setDefault(true);
    // Does not close: the panel stays up, with its spinner while the model is busy, until
    // documentChanged brings the new mask.
    connect(remove_, &QPushButton::clicked, this, [this] { removal_.remove(); });
    buttons->addWidget(restore_);
    buttons->addStretch(1);
    buttons->addWidget(busySpinner_);
    buttons->addWidget(cancel_);
    buttons->addWidget(remove_);
    column->addLayout(buttons);

    for (auto signal : {&BackgroundRemoval::subjectChanged, &BackgroundRemoval::colorChanged,
                        &BackgroundRemoval::toleranceChanged, &BackgroundRemoval::connectedChanged,
                        &BackgroundRemoval::busyChanged, &BackgroundRemoval::detectingChanged})
        connect(&removal_, signal, this, &BackgroundPanel::sync);
    connect(&removal_, &BackgroundRemoval::documentChanged, this, [this] {
        const std::optional<QUuid> now = removal_.mask();
        // True from no mask to one, or from one mask to another. A change that leaves the mask
        // alone, or takes it away, keeps the panel open.
        const bool applied = now && now != maskID_;
        // Stored before closing, so that a further change with the same mask does not count as
        // another removal.
        maskID_ = now;
        sync();
        // A removal has been applied (also by redo): the popover is done.
        if (applied) close_();
    });
    sync();
}

// Shows the model's whole state at once, so any of its signals can call it, in any order. The
// colour, tolerance and edge controls apply to colour removal only and are hidden in subject mode.
void BackgroundPanel::sync() {
    const bool subject = removal_.subject();
    mode_->setCurrent(subject ? 1 : 0);
    description_->setText(subject ? kSubjectText : kColorText);
    colorRow_->setVisible(!subject);
    toleranceRow_->setVisible(!subject);
    connected_->setVisible(!subject);
    // Spins only while there is no colour to show; a search that runs with one already known goes
    // unseen here.
    colorSpinner_->setVisible(removal_.detecting() && !removal_.color());
    // White stands in while no colour is known; Remove is then disabled in colour mode.
    well_->setColor(removal_.color() ? removal_.color()->toQColor() : QColor(Qt::white));
    tolerance_->setDoubleValue(removal_.tolerance());
    toleranceValue_->setText(toleranceText(removal_.tolerance()));
    connected_->setChecked(removal_.connected());
    restore_->setVisible(removal_.mask().has_value());
    busySpinner_->setVisible(removal_.busy());
    // Subject mode needs no colour, colour mode does, and neither may start while a removal is
    // running.
    remove_->setEnabled(!removal_.busy() && (subject || removal_.color().has_value()));
}

// ---- BackgroundButton ---------------------------------------------------------------------

BackgroundButton::BackgroundButton(BackgroundRemoval& removal, QWidget* parent)
    : PopoverButton(QStringLiteral("person.and.background.dotted"), QStringLiteral("Remove Background"), parent),
      removal_(removal) {
    setToolTip(QStringLiteral("Remove the background"));
    // A second press leaves the open popover as it is.
    setToggles(false);
}

// Null while the popover is closed; the panel is found as a child of the popover rather than
// stored.
BackgroundPanel* BackgroundButton::panel() const {
    return popover() ? popover()->findChild<BackgroundPanel*>() : nullptr;
}

void BackgroundButton::pressed() {
    // Opened first, so that the panel is already connected when the search reports its progress
    // and colour. With the popover open already, this does nothing and only the search is asked
    // for.
    openPopover();
    removal_.detectColor();
}

void BackgroundButton::fill(Popover& popover) {
    // The panel's callback holds a guarded pointer, so calling it once the popover is gone does
    // nothing.
    QPointer<Popover> guard(&popover);
    auto* panel = new BackgroundPanel(removal_, [guard] {
        if (guard) guard->close();
    }, &popover);
    popover.content()->addWidget(panel);
    // The popover handles Return itself and presses only the button it is given here.
    popover.setDefaultButton(panel->removeButton());
}

}  // namespace pictova
