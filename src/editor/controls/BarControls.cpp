/*
 * Draws the bar controls in colours taken from the widget's palette and supplies the labels and
 * text helpers used around them. A button's setters and hover handlers record state and ask for a
 * repaint, and paintEvent derives tile, ring and ink from that state. sizeHint and paintEvent rely
 * on the same paddings, so a change in one needs a matching change in the other. The spinner's
 * timer advances a phase that its painting turns into fading spokes.
 */
#include "editor/controls/BarControls.h"

#include "platform/PaintArea.h"
#include "platform/Symbols.h"

#include <QApplication>
#include <QLabel>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace pictova {

namespace {

constexpr int kTileRadius = 6;

QColor secondaryColor(const QWidget* w) {
    QColor c = w->palette().color(QPalette::WindowText);
    c.setAlphaF(0.62f);
    return c;
}

// Draws the symbol in the largest square that fits, centred in `box`. `ratio` is used only in
// making the image; the drawn size stays in the painter's units. A null image draws nothing.
void paintSymbol(QPainter& p, const QString& name, const QRectF& box, const QColor& colour, double ratio) {
    const double side = std::min(box.width(), box.height());
    const QImage img = Symbols::image(name, side, QFont::Medium, colour, QColor(), ratio);
    if (img.isNull()) return;
    p.drawImage(QRectF(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side)), img);
}

}  // namespace

QColor accentColor(const QWidget* w) { return w->palette().color(QPalette::Highlight); }

QColor primaryColor(const QWidget* w, double opacity) {
    QColor c = w->palette().color(QPalette::WindowText);
    c.setAlphaF(float(opacity));
    return c;
}

QString escapeMnemonic(QString text) { return text.replace(QLatin1Char('&'), QLatin1String("&&")); }

QString plainToolTip(const QString& text) {
    // Tool tips guess the text's format the same way.
    if (!Qt::mightBeRichText(text)) return text;
    // A text such as "<b>x</b>" counts as rich text, so its angle brackets are escaped here;
    // normal white space lets long lines wrap.
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

QLabel* captionLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    // With the label's default automatic format, a text containing tags could be shown as markup.
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    f.setWeight(QFont::DemiBold);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, secondaryColor(l));
    l->setPalette(pal);
    return l;
}

QLabel* headlineLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * 1.1);
    f.setWeight(QFont::Bold);
    l->setFont(f);
    return l;
}

QLabel* noteLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, secondaryColor(l));
    l->setPalette(pal);
    return l;
}

// ---- BarButton ------------------------------------------------------------------

BarButton::BarButton(const QString& symbol, const QString& title, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol) {
    setText(title);
    setAccessibleName(title);
    // Tab reaches the button, but a click does not take the focus from the widget that has it.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::ArrowCursor);
    setAttribute(Qt::WA_Hover);
}

void BarButton::setSymbol(const QString& symbol) {
    if (symbol_ == symbol) return;
    symbol_ = symbol;
    update();
}

void BarButton::setTitleShown(bool shown) {
    titleShown_ = shown;
    updateGeometry();
    update();
}

void BarButton::setChevron(bool on) {
    chevron_ = on;
    updateGeometry();
    update();
}

void BarButton::setCurrent(bool on) {
    if (current_ == on) return;
    current_ = on;
    update();
}

void BarButton::setSymbolSize(double side) {
    symbolSide_ = side;
    updateGeometry();
    update();
}

QSize BarButton::sizeHint() const {
    // With the default symbol size: 8 + 17 + 8 = 33. A title 40 wide adds 5 + 40 + 4, giving 82,
    // and a chevron 12 more, giving 94. The width never falls below 32.
    int w = 8 + int(std::ceil(symbolSide_)) + 8;
    if (symbol_.isEmpty()) w = 10;
    if (titleShown_ && !text().isEmpty()) w += (symbol_.isEmpty() ? 0 : 5) + fontMetrics().horizontalAdvance(text()) + 4;
    if (chevron_) w += 12;
    return QSize(std::max(w, 32), 28);
}

void BarButton::enterEvent(QEnterEvent* e) {
    hover_ = true;
    update();
    QAbstractButton::enterEvent(e);
}

void BarButton::leaveEvent(QEvent* e) {
    hover_ = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void BarButton::focusInEvent(QFocusEvent* e) {
    // Focus that comes another way, for instance when the window becomes active, draws no ring.
    keyboardFocus_ = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(e);
}

void BarButton::focusOutEvent(QFocusEvent* e) {
    keyboardFocus_ = false;
    QAbstractButton::focusOutEvent(e);
}

void BarButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF tile = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor back = Qt::transparent;
    // The first match wins: the current choice outranks pressed or checked, which outranks hover.
    // A disabled button gets a tile only when it is current.
    if (current_) {
        back = accentColor(this);
        back.setAlphaF(0.22f);
    } else if (isEnabled() && (isDown() || isChecked())) {
        back = primaryColor(this, 0.14);
    } else if (isEnabled() && hover_) {
        back = primaryColor(this, 0.07);
    }
    if (back.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(back);
        p.drawRoundedRect(tile, kTileRadius, kTileRadius);
    }
    if (hasFocus() && keyboardFocus_) {
        QPen ring(accentColor(this), 2);
        p.setPen(ring);
        p.setBrush(Qt::NoBrush);
        // Pulled in by 1, half the pen's width, so that the ring's outer edge lies on the tile's
        // edge.
        p.drawRoundedRect(tile.adjusted(1, 1, -1, -1), kTileRadius, kTileRadius);
    }

    QColor ink = current_ ? accentColor(this) : primaryColor(this, isEnabled() ? 0.85 : 0.3);
    double x = 8;
    if (!titleShown_ || text().isEmpty()) {
        // The symbol alone, centred (a chevron takes its own room at the right).
        const double room = width() - (chevron_ ? 12 : 0);
        // In a button 45 wide with a chevron and a 17 pixel symbol, room is 33 and x is 8.
        x = (room - symbolSide_) / 2;
    }
    if (!symbol_.isEmpty()) {
        paintSymbol(p, symbol_, QRectF(x, (height() - symbolSide_) / 2, symbolSide_, symbolSide_), ink,
                    PaintArea::ratio(p));
        x += symbolSide_ + 5;
    }
    if (titleShown_ && !text().isEmpty()) {
        p.setPen(ink);
        const int tw = fontMetrics().horizontalAdvance(text());
        p.drawText(QRectF(x, 0, tw + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        x += tw + 4;
    }
    if (chevron_) {
        const double side = 9;
        // Placed from the right edge, whatever x has reached: the 9 pixel box ends 5.5 pixels
        // before it.
        paintSymbol(p, QStringLiteral("chevron.down"), QRectF(width() - 8 - side / 2 - 2, (height() - side) / 2, side, side),
                    primaryColor(this, isEnabled() ? 0.6 : 0.25), PaintArea::ratio(p));
    }
}

// ---- BarDivider -----------------------------------------------------------------

BarDivider::BarDivider(int height, QWidget* parent) : QWidget(parent) { setFixedSize(1, height); }

void BarDivider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), primaryColor(this, 0.16));
}

// ---- Spinner ----------------------------------------------------------------------

Spinner::Spinner(QWidget* parent) : QWidget(parent) {
    setFixedSize(16, 16);
    timer_.setInterval(80);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // Twelve steps of 80 ms make one turn in about a second.
        phase_ = (phase_ + 1) % 12;
        update();
    });
}

void Spinner::showEvent(QShowEvent*) { timer_.start(); }
void Spinner::hideEvent(QHideEvent*) { timer_.stop(); }

void Spinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    const double r = std::min(width(), height()) / 2.0;
    for (int i = 0; i < 12; ++i) {
        // The spoke at the phase is the darkest; the ones behind it fade.
        const int age = (phase_ - i + 12) % 12;
        QPen pen(primaryColor(this, 0.85 - age * 0.06), 1.6, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        // Each spoke is turned from the upright position, so the rotation is undone before the
        // next one.
        p.save();
        p.rotate(i * 30.0);
        p.drawLine(QPointF(0, -r * 0.45), QPointF(0, -r * 0.9));
        p.restore();
    }
}

}  // namespace pictova
