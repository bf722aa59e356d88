/*
 * Draws a row of equal segments and keeps the index of the chosen one. Mouse and keyboard both go
 * through setCurrent(), which checks the index, repaints and emits the signal. Painting and hit
 * testing both take their geometry from segmentRect(), so a click lands on the segment that is
 * seen there.
 */
#include "assistant/SegmentedControl.h"

#include "platform/Fonts.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace pictova {

namespace {

constexpr int kHeight = 26;
constexpr double kInset = 2;
constexpr double kRadius = 7;

QFont segmentFont(bool chosen) { return Fonts::ui(12.5, chosen ? QFont::DemiBold : QFont::Medium); }

}  // namespace

SegmentedControl::SegmentedControl(const QStringList& titles, QWidget* parent)
    : QWidget(parent), titles_(titles) {
    // Reached with Tab; a click chooses a segment and leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void SegmentedControl::setCurrent(int index) {
    // Ignoring an index out of range lets the arrow keys pass current_ - 1 or + 1 unchecked: the
    // choice stops at the ends and doesn't wrap round. The index is stored before the signal, so a
    // slot that reads current() gets the new one.
    if (index < 0 || index >= titles_.size() || index == current_) return;
    current_ = index;
    update();
    Q_EMIT currentChanged(index);
}

QRect SegmentedControl::segmentRect(int index) const {
    if (titles_.isEmpty()) return {};
    const double w = double(width()) / titles_.size();
    // Rounding the edges, not the width, leaves no gap or overlap between neighbours. Three
    // segments in a width of 100 have edges at 0, 33, 67 and 100, so they are 33, 34 and 33 wide.
    const int left = int(std::round(index * w)), right = int(std::round((index + 1) * w));
    return QRect(left, 0, right - left, height());
}

QSize SegmentedControl::sizeHint() const {
    // Measured in the bolder font of the chosen segment, so the hint doesn't depend on the choice.
    // A widest title of 52 and three segments give (52 + 28) * 3 = 240.
    const QFontMetricsF metrics(segmentFont(true));
    double widest = 0;
    for (const QString& title : titles_) widest = std::max(widest, metrics.horizontalAdvance(title));
    return QSize(int(std::ceil((widest + 28) * titles_.size())), kHeight);
}

QSize SegmentedControl::minimumSizeHint() const { return QSize(40 * int(titles_.size()), kHeight); }

void SegmentedControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QPalette& pal = palette();
    const QColor ink = pal.color(QPalette::WindowText);

    QColor track = ink;
    track.setAlphaF(0.08f);
    p.setPen(Qt::NoPen);
    p.setBrush(track);
    p.drawRoundedRect(QRectF(rect()), kRadius, kRadius);

    // Hairlines between segments that are not next to the chosen one.
    QColor hairline = ink;
    hairline.setAlphaF(0.15f);
    for (int i = 1; i < titles_.size(); ++i) {
        if (i == current_ || i == current_ + 1) continue;
        const int x = segmentRect(i).left();
        p.fillRect(QRectF(x - 0.5, 7, 1, height() - 14), hairline);
    }

    const QRectF chosen = QRectF(segmentRect(current_)).adjusted(kInset, kInset, -kInset, -kInset);
    QColor shade = Qt::black;
    shade.setAlphaF(0.12f);
    p.setBrush(shade);
    // The shadow is the same shape moved down by half a point, so it must be drawn before the
    // segment that covers it. The radius is reduced by the inset to run parallel to the track's
    // corners.
    p.drawRoundedRect(chosen.translated(0, 0.5), kRadius - kInset, kRadius - kInset);
    p.setBrush(pal.color(QPalette::Base));
    p.drawRoundedRect(chosen, kRadius - kInset, kRadius - kInset);
    if (hasFocus()) {
        QColor ring = pal.color(QPalette::Highlight);
        ring.setAlphaF(0.6f);
        p.setPen(QPen(ring, 1.5));
        p.setBrush(Qt::NoBrush);
        // Moved in by half the pen's width, so the ring's outer edge meets the segment's edge.
        p.drawRoundedRect(chosen.adjusted(0.75, 0.75, -0.75, -0.75), kRadius - kInset, kRadius - kInset);
    }

    for (int i = 0; i < titles_.size(); ++i) {
        p.setFont(segmentFont(i == current_));
        QColor text = ink;
        if (i != current_) text.setAlphaF(0.75f);
        p.setPen(text);
        p.drawText(segmentRect(i), Qt::AlignCenter, titles_.at(i));
    }
}

void SegmentedControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // Acts on the press, not the release. The segments don't overlap, so at most one matches.
    for (int i = 0; i < titles_.size(); ++i)
        if (segmentRect(i).contains(event->position().toPoint())) setCurrent(i);
}

void SegmentedControl::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Left) return setCurrent(current_ - 1);
    if (event->key() == Qt::Key_Right) return setCurrent(current_ + 1);
    QWidget::keyPressEvent(event);
}

}  // namespace pictova
