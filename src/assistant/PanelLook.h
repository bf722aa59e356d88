#pragma once
// The shared look of the assistant panel: its fonts, the secondary text
// colour, the chip and action buttons, and the small busy indicator. Colours
// come from the palette, so the panel follows a light or a dark desktop.

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace pictova::PanelLook {

QFont bodyFont();     // text fields, pickers, buttons
QFont calloutFont();  // the explanations at the top of each section
QFont captionFont();  // results, notes and the status line

// The palette's text colour, toned down for explanations and results.
QColor secondaryText(const QPalette& palette);

// A plain label that wraps, in the given font and the secondary colour.
QLabel* secondaryLabel(const QString& text, const QFont& font, QWidget* parent = nullptr);

// The prominent button that Return presses.
QPushButton* actionButton(const QString& title, QWidget* parent = nullptr);
// A normal bordered button, optionally with a symbol before its title.
QPushButton* plainButton(const QString& title, const QString& symbol = {}, QWidget* parent = nullptr);
// A small bordered button for an example chip.
QPushButton* chipButton(const QString& title, QWidget* parent = nullptr);

// Enables or disables a button. A button that loses the focus by being
// disabled hands it to `heir` rather than to the next control in the window.
void setEnabled(QAbstractButton* button, bool enabled, QWidget* heir);

// A named symbol as an icon at `points` in the given colour.
QIcon symbolIcon(const QString& name, int points, const QColor& colour);

// A small spinning indicator shown while work is under way; it turns only
// while it is visible.
class BusyIndicator : public QWidget {
public:
    explicit BusyIndicator(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    QTimer turn_;
    int phase_ = 0;
};

}  // namespace pictova::PanelLook
