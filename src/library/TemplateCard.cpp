/*
 * Paints one selectable tile and reports clicks on it. The card decides nothing itself: its owner
 * pushes validity, choice and text in through setState(), which stores them and asks for a
 * repaint. A click only emits tapped(), so the card looks chosen once the owner has answered with
 * another setState().
 */
#include "library/TemplateCard.h"

#include "library/TemplatePicker.h"
#include "platform/Fonts.h"
#include "platform/Symbols.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace pictova {

namespace {
constexpr double kInset = 6;
constexpr double kSpacing = 8;
constexpr double kSymbolSize = 28;
constexpr double kCorner = 10;

QFont titleFont() { return Fonts::ui(13, QFont::DemiBold); }
QFont lineFont() { return Fonts::ui(11); }
}  // namespace

TemplateCard::TemplateCard(Template layout, QWidget* parent) : QWidget(parent), layout_(layout) {
    setMinimumHeight(kMinimumHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setCursor(Qt::PointingHandCursor);
}

void TemplateCard::setState(bool valid, bool chosen, const QString& line) {
    valid_ = valid;
    chosen_ = chosen;
    line_ = line;
    setCursor(valid ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

QSize TemplateCard::sizeHint() const { return QSize(150, kMinimumHeight); }
QSize TemplateCard::minimumSizeHint() const { return QSize(150, kMinimumHeight); }

void TemplateCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so it multiplies every alpha below: the tile of an unchosen,
    // faded card ends at 0.4 x 0.04 = 0.016.
    if (!valid_) p.setOpacity(0.4);

    const QColor accent = palette().color(QPalette::Highlight);
    const QColor text = palette().color(QPalette::Text);
    // The outline is 2 wide and centred on this edge, so the inset of 1 keeps its outer half
    // inside the widget.
    const QRectF tile = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(tile, kCorner, kCorner);
    QColor fill = chosen_ ? accent : text;
    fill.setAlphaF(chosen_ ? 0.15 : 0.04);
    p.fillPath(shape, fill);
    if (chosen_) p.strokePath(shape, QPen(accent, 2));

    const QRectF inside = tile.adjusted(kInset, kInset, -kInset, -kInset);
    const QFont title = titleFont(), small = lineFont();
    const QFontMetricsF tm(title), sm(small);
    // Measures the wrapped line at the real width; 1000 is just ample height, and the box returned
    // is as tall as the text needs.
    const QRectF lineBox = sm.boundingRect(QRectF(0, 0, inside.width(), 1000),
                                           Qt::AlignHCenter | Qt::TextWordWrap, line_);
    const double total = kSymbolSize + kSpacing + tm.height() + kSpacing + lineBox.height();
    // Centres the block, but never starts above the inset. At the minimum height of 110 `inside`
    // is 96 high: a block of 74 starts 11 below its top, while one of 110 starts right at the top
    // and runs over below.
    double y = inside.top() + std::max(0.0, (inside.height() - total) / 2);

    Symbols::draw(p, TemplatePicker::symbol(layout_),
                  QRectF(inside.center().x() - kSymbolSize / 2, y, kSymbolSize, kSymbolSize), QFont::Normal,
                  chosen_ ? accent : text);
    y += kSymbolSize + kSpacing;
    p.setFont(title);
    p.setPen(text);
    p.drawText(QRectF(inside.left(), y, inside.width(), tm.height()), Qt::AlignHCenter | Qt::AlignVCenter,
               Templates::displayTitle(layout_));
    y += tm.height() + kSpacing;
    QColor secondary = text;
    secondary.setAlphaF(0.55);
    p.setFont(small);
    p.setPen(secondary);
    p.drawText(QRectF(inside.left(), y, inside.width(), lineBox.height()), Qt::AlignHCenter | Qt::TextWordWrap, line_);
}

void TemplateCard::mouseReleaseEvent(QMouseEvent* e) {
    // The press keeps the mouse grabbed, so a release can arrive from outside the card; dragging
    // off before letting go thus cancels the click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && valid_) Q_EMIT tapped(layout_);
}

}  // namespace pictova
