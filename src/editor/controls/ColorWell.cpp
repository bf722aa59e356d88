/*
 * Shows a colour chip whose click opens a colour dialog, and reports picks while the dialog is
 * still open. A visit starts in openPanel, which notes the colour to go back to and, when a model
 * was given, takes a hold on its history. deliver passes picks on, and finish ends the visit by
 * keeping or cancelling them. setColor is the way in from outside and does not emit delivered, so
 * the two directions do not feed each other.
 */
#include "editor/controls/ColorWell.h"

#include "editing/EditorModel.h"
#include "editor/controls/BarControls.h"
#include "editor/controls/Popover.h"

#include <QColorDialog>
#include <QPainter>
#include <QPainterPath>

namespace pictova {

// The undo step a visit holds open (the model's hold, while the model lives).
struct ColorWell::Hold {
    explicit Hold(EditorModel& model) : step(model.history()) {}
    EditHistory::Hold step;
};

ColorWell::ColorWell(bool alpha, QWidget* parent) : QAbstractButton(parent), alpha_(alpha) {
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Color"));
    connect(this, &QAbstractButton::clicked, this, &ColorWell::openPanel);
}

ColorWell::~ColorWell() {
    // The panel belongs to another window; with nothing left to report to it goes too.
    if (panel_) {
        // Cut first, so that nothing the panel emits while closing reaches a well that is being
        // destroyed.
        panel_->disconnect(this);
        panel_->hide();
        panel_->deleteLater();
    }
}

QColorDialog* ColorWell::panel() const { return panel_ && panel_->isVisible() ? panel_.data() : nullptr; }

void ColorWell::keepOneStep(EditorModel& model) { model_ = &model; }

void ColorWell::setColor(const QColor& c) {
    if (c == color_) return;
    color_ = c;
    update();
    if (panel_ && panel_->currentColor() != c) {
        // Without the blocker the panel would report this change back through deliver as if the
        // user had picked it.
        const QSignalBlocker quiet(panel_.data());
        panel_->setCurrentColor(c);
    }
}

// A well without alpha makes the colour opaque: alpha 128 becomes 255.
QColor ColorWell::own(const QColor& c) const { return alpha_ ? c : QColor(c.red(), c.green(), c.blue()); }

void ColorWell::deliver(const QColor& c) {
    if (!c.isValid()) return;
    color_ = own(c);
    deliveredAny_ = true;
    update();
    Q_EMIT delivered(color_);
}

void ColorWell::openPanel() {
    // A click during a visit only brings the panel forward; the starting colour and the hold stay
    // as they were.
    if (panel()) {
        panel_->raise();
        panel_->activateWindow();
        return;
    }
    if (!panel_) {
        // Made once and kept, hidden, between visits.
        auto* d = new QColorDialog(color_, Popover::dialogParent(this));
        d->setOption(QColorDialog::ShowAlphaChannel, alpha_);
        d->setOption(QColorDialog::DontUseNativeDialog);
        d->setWindowTitle(QStringLiteral("Colors"));
        connect(d, &QColorDialog::currentColorChanged, this, &ColorWell::deliver);
        connect(d, &QDialog::finished, this, [this](int result) { finish(result == QDialog::Accepted); });
        panel_ = d;
    } else {
        const QSignalBlocker quiet(panel_.data());
        panel_->setCurrentColor(color_);
    }
    before_ = color_;
    deliveredAny_ = false;
    if (model_) hold_ = std::make_unique<Hold>(*model_);
    if (Popover* p = Popover::of(this)) p->keepOpenWhile(panel_);
    Q_EMIT panelOpened();
    // Returns at once; the outcome arrives later through the finished signal.
    panel_->open();
}

void ColorWell::finish(bool kept) {
    if (kept) {
        // OK with a colour the panel did not report yet (it reports as it goes).
        if (own(panel_->currentColor()) != color_) deliver(panel_->currentColor());
    } else if (deliveredAny_) {
        // Red at the start, blue picked, then Cancel: the well is red again and emits cancelled,
        // not delivered. If nothing was picked, it emits neither.
        color_ = before_;
        update();
        Q_EMIT cancelled();
    }
    // Comes after cancelled, so directly connected receivers run while the hold is still open.
    if (hold_ && !kept) hold_->step.discard();
    hold_.reset();
}

void ColorWell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath frame;
    frame.addRoundedRect(outer, 5, 5);
    p.fillPath(frame, palette().color(QPalette::Base));
    p.setPen(QPen(primaryColor(this, hasFocus() ? 0.6 : 0.25), 1));
    p.drawPath(frame);
    const QRectF inner = outer.adjusted(3, 3, -3, -3);
    QPainterPath chip;
    chip.addRoundedRect(inner, 3, 3);
    if (color_.alpha() < 255) {
        // Checkers under a translucent colour.
        p.save();
        p.setClipPath(chip);
        p.fillRect(inner, Qt::white);
        // Squares start every 5 pixels until the area is covered; with a width of 24 the fifth
        // runs 1 pixel over and the clip cuts it.
        for (int y = 0; y * 5 < inner.height(); ++y)
            for (int x = 0; x * 5 < inner.width(); ++x)
                if ((x + y) % 2) p.fillRect(QRectF(inner.left() + x * 5, inner.top() + y * 5, 5, 5), QColor(204, 204, 204));
        p.restore();
    }
    p.fillPath(chip, color_);
    p.setPen(QPen(primaryColor(this, 0.18), 1));
    p.drawPath(chip);
}

}  // namespace pictova
