/*
 * Paints a color swatch and opens a color dialog that reports back while it is shown. A color
 * picked in the dialog is stored, repainted and delivered, while setColor updates the swatch and
 * an open dialog without delivering anything, so an owner can call it from its own change handler
 * without a loop.
 */
#include "editor/ColorWell.h"

#include "editor/BarControls.h"

#include <QColorDialog>
#include <QPainter>
#include <QPainterPath>

namespace pictova {

ColorWell::ColorWell(bool alpha, QWidget* parent) : QAbstractButton(parent), alpha_(alpha) {
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Color"));
    connect(this, &QAbstractButton::clicked, this, &ColorWell::openPanel);
}

void ColorWell::setColor(const QColor& c) {
    if (c == color_) return;
    color_ = c;
    update();
    if (panel_ && panel_->currentColor() != c) {
        // setCurrentColor emits currentColorChanged, which would be delivered as if the user had
        // picked the color.
        const QSignalBlocker quiet(panel_.data());
        panel_->setCurrentColor(c);
    }
}

void ColorWell::openPanel() {
    if (!panel_) {
        // One panel per well, alive while shown; every colour it reports counts.
        auto* d = new QColorDialog(color_, window());
        // Closing deletes the dialog and clears panel_, so the next click makes a new one starting
        // from the current color.
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->setOption(QColorDialog::NoButtons);
        d->setOption(QColorDialog::ShowAlphaChannel, alpha_);
        d->setOption(QColorDialog::DontUseNativeDialog);
        d->setWindowTitle(QStringLiteral("Colors"));
        connect(d, &QColorDialog::currentColorChanged, this, [this](const QColor& c) {
            if (!c.isValid()) return;
            // Without opacity the color is rebuilt from its red, green and blue, which makes it
            // fully opaque.
            color_ = alpha_ ? c : QColor(c.red(), c.green(), c.blue());
            update();
            Q_EMIT delivered(color_);
        });
        panel_ = d;
    }
    panel_->show();
    panel_->raise();
    panel_->activateWindow();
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
        // At the size hint of 38 by 22 the chip is 30 by 14, which gives 6 columns and 3 rows of
        // 5-pixel squares. The last row reaches to 15, and the clip cuts it off.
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
