/*
 * Makes the panel's fonts, labels, buttons and icons, and draws its busy indicator. The three
 * button makers share one style sheet builder, which mixes its colours from the palette of the
 * button it is given; two flags choose between the prominent, the normal and the small look. The
 * indicator is driven by visibility alone: showing it starts a timer that advances a phase, and
 * painting derives the fade of the spokes from that phase.
 */
#include "assistant/PanelLook.h"

#include "platform/Fonts.h"
#include "platform/Symbols.h"

#include <QPainter>

#include <cmath>

namespace pictova::PanelLook {

namespace {

constexpr int kSpokes = 12;

// Blends linearly from a (t = 0) to b (t = 1) and gives an opaque colour, as alpha isn't carried
// over. White mixed with black at 0.22 gives 0.78 in each channel.
QColor mixed(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// Button looks in terms of the palette, so that they follow the desktop's scheme.
QString buttonSheet(const QPalette& pal, bool prominent, bool small) {
    const QColor base = pal.color(QPalette::Button);
    const QColor text = pal.color(QPalette::ButtonText);
    const QColor edge = mixed(pal.color(QPalette::Window), text, 0.22);
    const QColor accent = pal.color(QPalette::Highlight);
    const QString padding = small ? QStringLiteral("2px 8px") : QStringLiteral("4px 14px");
    const int radius = small ? 5 : 6;
    // The order of the arg() calls matters: each call fills the lowest markers still open. The
    // first takes %1 to %3, the radius %4, and the last %5 to %8; a marker that occurs twice, such
    // as %3, is filled in both places.
    if (prominent)
        return QStringLiteral(
                   "QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: %4px;"
                   " padding: %5; font-weight: 600; }"
                   "QPushButton:hover { background: %6; }"
                   "QPushButton:pressed { background: %3; }"
                   "QPushButton:disabled { background: %7; color: %8; border-color: %7; }")
            .arg(accent.name(), pal.color(QPalette::HighlightedText).name(), accent.darker(115).name())
            .arg(radius)
            .arg(padding, accent.lighter(108).name(), mixed(pal.color(QPalette::Window), text, 0.1).name(),
                 mixed(pal.color(QPalette::Window), text, 0.4).name());
    return QStringLiteral(
               "QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: %4px;"
               " padding: %5; }"
               "QPushButton:hover { background: %6; }"
               "QPushButton:pressed { background: %7; }"
               "QPushButton:disabled { color: %8; }")
        .arg(base.name(), text.name(), edge.name())
        .arg(radius)
        .arg(padding, mixed(base, text, 0.05).name(), mixed(base, text, 0.12).name(),
             mixed(base, text, 0.45).name());
}

}  // namespace

QFont bodyFont() { return Fonts::ui(13); }
QFont calloutFont() { return Fonts::ui(12); }
QFont captionFont() { return Fonts::ui(11); }

QColor secondaryText(const QPalette& palette) {
    QColor c = palette.color(QPalette::WindowText);
    c.setAlphaF(0.6f);
    return c;
}

QLabel* secondaryLabel(const QString& text, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Texts can hold outside words, such as a service's error message; markup in them is shown
    // literally.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, secondaryText(pal));
    label->setPalette(pal);
    return label;
}

QPushButton* actionButton(const QString& title, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setFont(bodyFont());
    button->setStyleSheet(buttonSheet(button->palette(), true, false));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QPushButton* plainButton(const QString& title, const QString& symbol, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setFont(bodyFont());
    button->setStyleSheet(buttonSheet(button->palette(), false, false));
    if (!symbol.isEmpty()) {
        button->setIcon(symbolIcon(symbol, 14, button->palette().color(QPalette::ButtonText)));
        button->setIconSize(QSize(14, 14));
    }
    return button;
}

QPushButton* chipButton(const QString& title, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setFont(captionFont());
    button->setStyleSheet(buttonSheet(button->palette(), false, true));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void setEnabled(QAbstractButton* button, bool enabled, QWidget* heir) {
    // The focus must move before the button is disabled, because Qt passes the focus of a disabled
    // widget to the next one by itself. With a null heir that is what happens.
    if (!enabled && button->hasFocus() && heir) heir->setFocus(Qt::OtherFocusReason);
    button->setEnabled(enabled);
}

QIcon symbolIcon(const QString& name, int points, const QColor& colour) {
    constexpr double ratio = 2;
    QPixmap pixmap = QPixmap::fromImage(Symbols::image(name, points, QFont::Normal, colour, QColor(), ratio));
    // Tells Qt that two pixels make one point, so a pixmap 28 pixels wide counts as 14 points
    // instead of showing at double size.
    pixmap.setDevicePixelRatio(ratio);
    return QIcon(pixmap);
}

BusyIndicator::BusyIndicator(QWidget* parent) : QWidget(parent) {
    setFixedSize(sizeHint());
    // One step per 80 ms and 12 steps per turn make a turn of 960 ms. The timer isn't started here
    // but in showEvent, so a hidden indicator costs no wake-ups.
    turn_.setInterval(80);
    QObject::connect(&turn_, &QTimer::timeout, this, [this] {
        phase_ = (phase_ + 1) % kSpokes;
        update();
    });
}

void BusyIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    // At 16 by 16 the spokes run from 3.5 to 7 from the centre. The 1 left over holds the round
    // cap, which reaches 0.8 (half the pen's width) further out.
    const double outer = std::min(width(), height()) / 2.0 - 1;
    QColor ink = palette().color(QPalette::WindowText);
    for (int i = 0; i < kSpokes; ++i) {
        // The spoke at the phase is darkest; the ones behind it fade.
        const int age = (phase_ - i + kSpokes) % kSpokes;
        // Alpha falls evenly from 0.85 at age 0 to 0.2 at age 11. Adding kSpokes above keeps the
        // age from going negative: phase 0 and spoke 1 give 11.
        ink.setAlphaF(float(0.85 - 0.65 * age / (kSpokes - 1)));
        p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
        // Spoke 0 points up and the rest follow clockwise, since y grows downwards: spoke 3 has
        // the direction (1, 0), to the right.
        const double a = 2 * M_PI * i / kSpokes;
        const QPointF dir(std::sin(a), -std::cos(a));
        p.drawLine(dir * outer * 0.5, dir * outer);
    }
}

void BusyIndicator::showEvent(QShowEvent*) { turn_.start(); }

void BusyIndicator::hideEvent(QHideEvent*) { turn_.stop(); }

}  // namespace pictova::PanelLook
