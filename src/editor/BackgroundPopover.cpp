/*
 * Shows the settings for background removal and starts the removal through the model. The panel's
 * controls write straight to the model, and its change signals lead back to sync, which sets the
 * widgets from the model's values. The panel also remembers the last mask id: a new id in the
 * document is the sign that a removal went through and the popover can close. The button builds
 * the panel inside its popover and asks the model to look for the background color on a press.
 */
#include "editor/BackgroundPopover.h"

#include "editing/EditorModel.h"
#include "editor/ColorWell.h"
#include "editor/FineSlider.h"
#include "editor/Segmented.h"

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

// Shows the tolerance as a share of kMaxTolerance, rounded down: 0.1 reads 25%, 0.399 is a share
// of 99.75 and reads 99%, and 100% appears only at the very top of the range.
QString BackgroundPanel::toleranceText(double tolerance) {
    // A hair of slack, so that 0.08 of 0.4 reads 20 and not 19.
    const double share = tolerance * 100 / kMaxTolerance;
    return QStringLiteral("%1%").arg(qint64(std::floor(share + 1e-9)));
}

// The mask id is taken from the document at the start, so a picture whose background is already
// removed does not count as a fresh removal at the first docChanged. The close callback is called
// without a check and must not be empty.
BackgroundPanel::BackgroundPanel(EditorModel& model, std::function<void()> close, QWidget* parent)
    : QWidget(parent), model_(model), close_(std::move(close)), maskID_(model.doc().maskID) {
    setFixedWidth(340 - 32);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(headlineLabel(QStringLiteral("Remove Background"), this));

    mode_ = new Segmented(this);
    mode_->addSegment(QStringLiteral("Background color"));
    mode_->addSegment(QStringLiteral("Subject (AI)"));
    connect(mode_, &Segmented::chosen, this, [this](int i) { model_.setBgSubject(i == 1); });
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
    connect(well_, &ColorWell::delivered, this, [this](const QColor& c) { model_.setBgColor(RGBA(c)); });
    // Cancelling the panel puts back the colour from before; when none was
    // known yet, it is looked for again.
    connect(well_, &ColorWell::panelOpened, this, [this] { colorBefore_ = model_.bgColor(); });
    connect(well_, &ColorWell::cancelled, this, [this] {
        model_.setBgColor(colorBefore_);
        if (!colorBefore_) model_.detectBackgroundColor();
    });
    colorLine->addWidget(well_);
    column->addWidget(colorRow_);

    toleranceRow_ = new QWidget(this);
    auto* toleranceLine = new QHBoxLayout(toleranceRow_);
    toleranceLine->setContentsMargins(0, 0, 0, 0);
    toleranceLine->addWidget(new QLabel(QStringLiteral("Tolerance"), toleranceRow_));
    tolerance_ = new FineSlider(0, kMaxTolerance, 400, toleranceRow_);
    tolerance_->setAccessibleName(QStringLiteral("Tolerance"));
    connect(tolerance_, &FineSlider::delivered, this, [this](double v) { model_.setBgTolerance(v); });
    toleranceLine->addWidget(tolerance_, 1);
    toleranceValue_ = new QLabel(toleranceRow_);
    toleranceValue_->setFixedWidth(38);
    toleranceValue_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    toleranceLine->addWidget(toleranceValue_);
    column->addWidget(toleranceRow_);

    connected_ = new QCheckBox(QStringLiteral("Only the area touching the edges"), this);
    connected_->setToolTip(QStringLiteral("Keeps the same color when it's inside the subject, like white text on a white button"));
    // Listens to clicked and not toggled: setChecked in sync emits toggled, which would send the
    // model's own value back to it.
    connect(connected_, &QCheckBox::clicked, this, [this](bool on) { model_.setBgConnected(on); });
    column->addWidget(connected_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    restore_ = new QPushButton(QStringLiteral("Restore Background"), this);
    restore_->setAutoDefault(false);
    // Restoring closes the popover here, because the docChanged handler closes it only when a mask
    // appears, not when one goes away.
    connect(restore_, &QPushButton::clicked, this, [this] {
        model_.restoreBackground();
        close_();
    });
    busySpinner_ = new Spinner(this);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, [this] { close_(); });
    remove_ = new QPushButton(QStringLiteral("Remove"), this);
    remove_->setDefault(true);
    // The popover stays open after this press. It closes once docChanged brings a new mask id, and
    // until then the spinner and the disabled button follow bgBusy.
    connect(remove_, &QPushButton::clicked, this, [this] { model_.removeBackground(); });
    buttons->addWidget(restore_);
    buttons->addStretch(1);
    buttons->addWidget(busySpinner_);
    buttons->addWidget(cancel_);
    buttons->addWidget(remove_);
    column->addLayout(buttons);

    // The list works because these signals share one member function type; a signal with another
    // signature needs a connect of its own.
    for (auto signal : {&EditorModel::bgSubjectChanged, &EditorModel::bgColorChanged, &EditorModel::bgToleranceChanged,
                        &EditorModel::bgConnectedChanged, &EditorModel::bgBusyChanged,
                        &EditorModel::bgDetectingChanged})
        connect(&model_, signal, this, &BackgroundPanel::sync);
    connect(&model_, &EditorModel::docChanged, this, [this] {
        const std::optional<QUuid> now = model_.doc().maskID;
        // An unchanged id is an ordinary edit and an empty one is a restored background; neither
        // closes the popover. After an undo maskID_ is empty, so a redo that brings the same id
        // back counts as applied again.
        const bool applied = now && now != maskID_;
        maskID_ = now;
        sync();
        // A removal has been applied (also by redo): the popover is done.
        if (applied) close_();
    });
    sync();
}

// Safe to call at any time, since it only reads the model and sets widgets. The constructor calls
// it last because it touches widgets from every row.
void BackgroundPanel::sync() {
    const bool subject = model_.bgSubject();
    mode_->setCurrent(subject ? 1 : 0);
    description_->setText(subject ? kSubjectText : kColorText);
    colorRow_->setVisible(!subject);
    toleranceRow_->setVisible(!subject);
    connected_->setVisible(!subject);
    // The spinner stands for a color still being looked for; once one is known, a further search
    // runs without showing it.
    colorSpinner_->setVisible(model_.bgDetecting() && !model_.bgColor());
    well_->setColor(model_.bgColor() ? model_.bgColor()->toQColor() : QColor(Qt::white));
    tolerance_->setDoubleValue(model_.bgTolerance());
    toleranceValue_->setText(toleranceText(model_.bgTolerance()));
    connected_->setChecked(model_.bgConnected());
    restore_->setVisible(model_.doc().maskID.has_value());
    busySpinner_->setVisible(model_.bgBusy());
    // Subject mode needs no color, so there only a running removal disables the button.
    remove_->setEnabled(!model_.bgBusy() && (subject || model_.bgColor().has_value()));
}

// ---- BackgroundButton ---------------------------------------------------------------------

BackgroundButton::BackgroundButton(EditorModel& model, QWidget* parent)
    : PopoverButton(QStringLiteral("person.and.background.dotted"), QStringLiteral("Remove Background"), parent),
      model_(model) {
    setToolTip(QStringLiteral("Remove the background"));
    // A second press leaves the open popover as it is.
    setToggles(false);
}

// Null while the button has no popover, or while its popover holds no panel.
BackgroundPanel* BackgroundButton::panel() const {
    return popover() ? popover()->findChild<BackgroundPanel*>() : nullptr;
}

void BackgroundButton::pressed() {
    openPopover();
    model_.detectBackgroundColor();
}

void BackgroundButton::fill(Popover& popover) {
    // The panel's close callback can outlive the popover, so it holds a guarded pointer and does
    // nothing once the popover is gone.
    QPointer<Popover> guard(&popover);
    auto* panel = new BackgroundPanel(model_, [guard] {
        if (guard) guard->close();
    }, &popover);
    popover.content()->addWidget(panel);
    popover.setDefaultButton(panel->removeButton());
}

}  // namespace pictova
