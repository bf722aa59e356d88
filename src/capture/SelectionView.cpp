/*
 * Paints a display's frozen picture with all but the focus dimmed, and turns mouse and key events
 * into one answer. The mouse, leave and setter methods take decorations() first, change mouse_,
 * dragStart_, dragRect_ or showMagnifier_, and then let repaintAfter() update both the old and the
 * new region. paintEvent() and decorations() use the same geometry helpers, so a change to what is
 * drawn must reach both, or stale pixels stay behind. Once answer() has set finished_, pointer
 * events no longer change the view.
 */
#include "capture/SelectionView.h"

#include "capture/TabularText.h"
#include "platform/Fonts.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace pictova {

namespace {

const QColor kDimming = QColor::fromRgbF(0, 0, 0, 0.38f);
const QColor kAccent = QColor::fromRgbF(1.0f, 0.76f, 0.29f, 1.0f);
const QColor kLoupeCross = QColor::fromRgbF(1.0f, 0.76f, 0.29f, 0.9f);
const QColor kLoupeEdge = QColor::fromRgbF(0, 0, 0, 0.3f);
const QColor kCrosshair = QColor::fromRgbF(1, 1, 1, 0.55f);
const QColor kLabelBox = QColor::fromRgbF(0.12f, 0.16f, 0.27f, 0.92f);
const QColor kHintPill = QColor::fromRgbF(0, 0, 0, 0.6f);

// The loupe shows 15 points at 8 times their size, which fills 120. The 7.5 and 15 in drawLoupe()
// and the 144 and 166 in loupeRect() rest on these values and must change with them.
constexpr qreal kLoupeSize = 120;
constexpr qreal kMagnification = 8;
constexpr qreal kMaxLabelWidth = 520;

QFont labelFont() { return Fonts::ui(12, QFont::DemiBold); }
QFont hintFont() { return Fonts::ui(13, QFont::Medium); }

// Cut to a whole number, forgiving the rounding error of a product such as
// 133.333… × 1.5.
int whole(qreal v) { return int(std::floor(v + 1e-6)); }

// The right and bottom edges are excluded: where two windows meet at x = 100, that point belongs
// to the right-hand one alone.
bool holds(const QRectF& r, const QPointF& p) {
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

// Grown outward to whole pixels.
QRect integral(const QRectF& r) {
    // The slack keeps rounding noise from adding a row or column: a left edge of 9.9999999999
    // gives 10, not 9. QRect takes inclusive corners, hence the - 1 below.
    const int left = int(std::floor(r.left() + 1e-9)), top = int(std::floor(r.top() + 1e-9));
    const int right = int(std::ceil(r.right() - 1e-9)), bottom = int(std::ceil(r.bottom() - 1e-9));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

}  // namespace

SelectionView::SelectionView(const Screen& screen, const QImage& image, const QList<WindowInfo>& windows,
                             Done done, QWidget* parent)
    : QWidget(parent), shot_(screen), image_(image), done_(std::move(done)) {
    const QRectF bounds = screen.bounds();
    for (const WindowInfo& w : windows) {
        // A window that merely touches the display's edge, or has no area, does not intersect and
        // is dropped here.
        const QRectF local = screen.localRect(w.frame);
        if (local.intersects(bounds)) windows_.append({w, local});
    }
    resize(screen.frame.size().toSize());
    // Without tracking, Qt reports moves only while a button is down, and hovering, crosshair and
    // loupe would stand still.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::CrossCursor);
    // The view may not be in its place yet, so the screen converts the position; showEvent() reads
    // it again through the widget.
    mouse_ = shot_.localPoint(QPointF(QCursor::pos()));
}

void SelectionView::setDragRect(const std::optional<QRectF>& rect) {
    const QRegion before = decorations();
    dragRect_ = rect;
    // The top-left corner stands in for the press point, so a later move with the left button held
    // goes on from there.
    if (rect) dragStart_ = rect->topLeft();
    else dragStart_.reset();
    repaintAfter(before);
}

void SelectionView::setMouse(const std::optional<QPointF>& pos) {
    const QRegion before = decorations();
    mouse_ = pos;
    repaintAfter(before);
}

void SelectionView::setShowMagnifier(bool on) {
    if (on == showMagnifier_) return;
    const QRegion before = decorations();
    showMagnifier_ = on;
    repaintAfter(before);
}

std::optional<SelectionView::Entry> SelectionView::windowAt(const QPointF& pos) const {
    // The list is front-most first, so the first hit is the window the user sees at that point.
    for (const Entry& e : windows_)
        if (holds(e.local, pos)) return e;
    return std::nullopt;
}

std::optional<SelectionView::Entry> SelectionView::hoveredWindow() const {
    // A press clears dragRect_, so the window under the pointer stays focused until the first move
    // of the drag.
    if (!mouse_ || dragRect_) return std::nullopt;
    return windowAt(*mouse_);
}

std::optional<QRectF> SelectionView::focusRect() const {
    if (dragRect_) return dragRect_;
    if (const auto hovered = hoveredWindow()) return hovered->local;
    return std::nullopt;
}

QRectF SelectionView::dragRectangle(const QPointF& s, const QPointF& p, bool square, const QRectF& bounds) {
    QRectF r(QPointF(std::min(p.x(), s.x()), std::min(p.y(), s.y())),
             QSizeF(std::abs(p.x() - s.x()), std::abs(p.y() - s.y())));
    // The longer side wins and the corner at s stays put. From (100, 100) to (60, 130) the sides
    // are 40 and 30, so the square is 40 wide and starts at (60, 100). Clipping comes afterwards
    // and can leave less than a square at the display's edge.
    if (square) {
        const qreal side = std::max(r.width(), r.height());
        r = QRectF(p.x() < s.x() ? s.x() - side : s.x(), p.y() < s.y() ? s.y() - side : s.y(), side, side);
    }
    return r.intersected(bounds);
}

QString SelectionView::focusLabel() const {
    if (dragRect_) {
        // The drag is kept in points but shown in pixels: 100 points at scale 1.5 read as 150.
        return QStringLiteral("%1 × %2")
            .arg(whole(dragRect_->width() * shot_.scale))
            .arg(whole(dragRect_->height() * shot_.scale));
    }
    if (const auto hovered = hoveredWindow()) {
        QStringList parts;
        if (!hovered->info.app.isEmpty()) parts << hovered->info.app;
        if (!hovered->info.title.isEmpty()) parts << hovered->info.title;
        return parts.join(QStringLiteral(" — "));
    }
    return {};
}

QPointF SelectionView::focusLabelAnchor() const {
    if (dragRect_) return {dragRect_->left(), dragRect_->bottom() + 8};
    // A window may begin above or left of the display. The lower limit of 8 holds the label below
    // the top edge; labelBox() sees to the left one.
    if (const auto hovered = hoveredWindow())
        return {hovered->local.left() + 8, std::max(hovered->local.top() + 8, 8.0)};
    return {};
}

QRectF SelectionView::labelBox(const QString& text, const QPointF& near) const {
    const QFont font = labelFont();
    // The box adds 8 on each side of the text and 4 above and below; drawLabel() takes the same
    // amounts off again.
    const qreal w = std::min(TabularText::width(font, text) + 16, kMaxLabelWidth);
    const qreal h = QFontMetricsF(font).height() + 8;
    // Keeps 4 points free at the edges: in a view 1000 wide, a box of 100 wanted at 950 moves to
    // 896. The same clamp lifts the label of a drag that ends at the bottom edge.
    const qreal x = std::min(width() - w - 4, std::max(near.x(), 4.0));
    const qreal y = std::min(height() - h - 4, std::max(near.y(), 4.0));
    return {x, y, w, h};
}

QRectF SelectionView::loupeRect(const QPointF& p) const {
    // 144 is the gap of 24 plus the loupe's 120. At x = 1800 in a view 1920 wide the sum is 1944,
    // so the loupe flips to 1656 and ends 24 left of the pointer. Vertically 166 leaves 46 between
    // loupe and pointer after a flip, room for the coordinate label.
    const qreal x = p.x() + 144 > width() ? p.x() - 144 : p.x() + 24;
    const qreal y = p.y() + 166 > height() ? p.y() - 166 : p.y() + 24;
    return {x, y, kLoupeSize, kLoupeSize};
}

QRectF SelectionView::hintPill() const {
    const QFontMetricsF fm(hintFont());
    const qreal tw = fm.horizontalAdvance(hintText);
    return {width() / 2.0 - tw / 2 - 14, height() - 70.0, tw + 28, fm.height() + 14};
}

// Must cover at least what paintEvent() draws in this state; the margins allow for pen widths and
// antialiased edges.
QRegion SelectionView::decorations() const {
    QRegion r;
    auto add = [&r](const QRectF& rect, qreal grow) {
        r += rect.adjusted(-grow, -grow, grow, grow).toAlignedRect();
    };
    // The whole focus is added, not just its frame, because the dimming inside it changes too.
    if (const auto focus = focusRect()) add(*focus, 3);
    if (const QString text = focusLabel(); !text.isEmpty()) add(labelBox(text, focusLabelAnchor()), 2);
    if (mouse_ && !dragRect_) {
        const QPointF m = *mouse_;
        // A strip of five rows around the line: for y = 100.7 it covers rows 98 to 102.
        r += QRect(0, int(std::floor(m.y())) - 2, width(), 5);
        r += QRect(int(std::floor(m.x())) - 2, 0, 5, height());
        // Added even when drawHint() holds the pill back, so that it vanishes and returns as the
        // pointer nears and leaves it.
        if (!hintText.isEmpty()) add(hintPill(), 2);
    }
    if (mouse_ && showMagnifier_) {
        const QRectF loupe = loupeRect(*mouse_);
        add(loupe, 4);
        // A sample with five digits for each coordinate; the box of any narrower text lies within
        // this one.
        add(labelBox(QStringLiteral("00000, 00000"), {loupe.left() + 22, loupe.bottom() + 4}), 2);
    }
    return r;
}

void SelectionView::repaintAfter(const QRegion& before) { update(before | decorations()); }

#include <QDebug>
void SelectionView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF bounds(rect());
    // The picture carries the ratio of its pixels to this view's points, so
    // that drawing it at the origin fills the bounds (a plain copy when that
    // ratio is the screen's).
    QImage shown = image_;
    // A picture 2880 pixels wide in a view of 1440 points gets ratio 2. The check avoids dividing
    // by a zero width.
    shown.setDevicePixelRatio(bounds.width() > 0 ? image_.width() / bounds.width() : 1.0);
    p.drawImage(QPointF(0, 0), shown);

    // Everything but the focus is dimmed: four bands around it, filled as
    // plain rectangles (the quickest blend there is).
    const std::optional<QRectF> focus = focusRect();
    const QRect all = rect();
    // Clipped to the view, since a window may reach past the display. Without a focus, or with one
    // that rounds to nothing, everything is dimmed.
    const QRect f = focus ? focus->toRect() & all : QRect();
    if (f.isEmpty()) {
        p.fillRect(all, kDimming);
    } else {
        // The bands must not overlap, or the translucent colour would darken twice. QRect's
        // bottom() is the last row inside: with rows 0 to 99 and a focus on rows 20 to 59, the
        // lower band starts at 60 and is 99 - 59 = 40 high.
        p.fillRect(QRect(all.left(), all.top(), all.width(), f.top() - all.top()), kDimming);
        p.fillRect(QRect(all.left(), f.bottom() + 1, all.width(), all.bottom() - f.bottom()), kDimming);
        p.fillRect(QRect(all.left(), f.top(), f.left() - all.left(), f.height()), kDimming);
        p.fillRect(QRect(f.right() + 1, f.top(), all.right() - f.right(), f.height()), kDimming);
    }

    if (focus) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(kAccent, 2));
        p.setBrush(Qt::NoBrush);
        // Half of the 2-wide pen falls on each side of the path, so the inset of 1 keeps the frame
        // inside the focus.
        p.drawRect(focus->adjusted(1, 1, -1, -1));
    }

    if (mouse_ && !dragRect_) {
        p.setRenderHint(QPainter::Antialiasing, false);
        QPen pen(kCrosshair, 1);
        pen.setDashPattern({4, 4});
        pen.setDashOffset(0);
        p.setPen(pen);
        p.drawLine(QPointF(0, mouse_->y()), QPointF(bounds.right(), mouse_->y()));
        p.drawLine(QPointF(mouse_->x(), 0), QPointF(mouse_->x(), bounds.bottom()));
    }

    if (const QString text = focusLabel(); !text.isEmpty()) drawLabel(p, text, focusLabelAnchor());
    if (mouse_ && showMagnifier_) drawLoupe(p, *mouse_);
    if (mouse_ && !dragRect_) drawHint(p);
}

void SelectionView::drawLabel(QPainter& p, const QString& text, const QPointF& near) const {
    const QRectF box = labelBox(text, near);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kLabelBox);
    p.drawRoundedRect(box, 6, 6);
    p.setPen(Qt::white);
    TabularText::draw(p, labelFont(), text, box.topLeft() + QPointF(8, 4), box.width() - 16);
    p.restore();
}

void SelectionView::drawLoupe(QPainter& p, const QPointF& at) const {
    const QRectF loupe = loupeRect(at);
    const qreal s = shot_.scale;
    // The 15 points around the pointer, in image pixels: at (100, 50) and scale 2 this starts at
    // (185, 85) and is 30 wide. Near the display's edge the cut is smaller and the rest of the
    // loupe stays black.
    const QRectF source(at.x() * s - 7.5 * s, at.y() * s - 7.5 * s, 15 * s, 15 * s);
    const QRect cut = integral(source) & image_.rect();

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(loupe);
    p.setClipPath(circle);
    p.fillRect(loupe, Qt::black);
    if (!cut.isEmpty()) {
        const qreal k = kMagnification / s;
        // The cut was grown to whole pixels, so its target is shifted to match. At scale 1 and x =
        // 100 the source starts at 92.5 and the cut at 92, which puts the target 4 left of the
        // loupe; the clip hides the excess.
        const QRectF target(loupe.topLeft() + (QPointF(cut.topLeft()) - source.topLeft()) * k,
                            QSizeF(cut.size()) * k);
        // Without smoothing, single pixels stay sharp squares.
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(target, image_, cut);
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(kLoupeCross, 1));
    p.drawLine(QPointF(loupe.center().x(), loupe.top()), QPointF(loupe.center().x(), loupe.bottom()));
    p.drawLine(QPointF(loupe.left(), loupe.center().y()), QPointF(loupe.right(), loupe.center().y()));
    p.restore();

    // The rings are drawn after the clip is gone, which would otherwise cut off their outer half.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    // A faint dark edge outside the white ring keeps the loupe visible over white.
    p.setPen(QPen(kLoupeEdge, 1));
    p.drawEllipse(loupe.adjusted(-2, -2, 2, 2));
    p.setPen(QPen(Qt::white, 3));
    p.drawEllipse(loupe);
    p.restore();

    drawLabel(p, QStringLiteral("%1, %2").arg(whole(at.x() * s)).arg(whole(at.y() * s)),
              {loupe.left() + 22, loupe.bottom() + 4});
}

void SelectionView::drawHint(QPainter& p) const {
    if (hintText.isEmpty()) return;
    const QRectF pill = hintPill();
    if (mouse_ && pill.adjusted(-40, -40, 40, 40).contains(*mouse_)) return;  // out of the pointer's way
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kHintPill);
    p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    const QFont font = hintFont();
    p.setFont(font);
    p.setPen(Qt::white);
    // drawText() places the baseline, so the ascent is added to the padding of 7 that hintPill()
    // reserves.
    p.drawText(QPointF(pill.left() + 14, pill.top() + 7 + QFontMetricsF(font).ascent()), hintText);
    p.restore();
}

void SelectionView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        answer(std::nullopt);
        return;
    }
    if (event->button() != Qt::LeftButton || finished_) return;
    const QRegion before = decorations();
    dragStart_ = event->position();
    dragRect_.reset();
    repaintAfter(before);
}

void SelectionView::mouseMoveEvent(QMouseEvent* event) {
    if (finished_) return;
    const QRegion before = decorations();
    const QPointF pos = event->position();
    mouse_ = pos;
    // A move with the button held but no press recorded here only hovers. Shift is read at each
    // move, so it can be pressed or let go during a drag.
    if ((event->buttons() & Qt::LeftButton) && dragStart_) {
        dragRect_ = dragRectangle(*dragStart_, pos, event->modifiers() & Qt::ShiftModifier, QRectF(rect()));
    }
    repaintAfter(before);
}

void SelectionView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || finished_) return;
    // A drag under 4 points in either direction counts as a click: 200 × 3 still picks the window
    // or the display.
    if (dragRect_ && dragRect_->width() >= 4 && dragRect_->height() >= 4) {
        answer(Selection::region(shot_, *dragRect_));
        return;
    }
    // hoveredWindow() would find nothing here after a tiny drag, because dragRect_ is still set.
    if (const auto w = windowAt(event->position())) {
        answer(Selection::window(w->info));
        return;
    }
    answer(Selection::screen(shot_));
}

void SelectionView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_F:
    case Qt::Key_Space:
        answer(Selection::screen(shot_));
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // During a drag, or with no window under the pointer, Enter does nothing and the overlay
        // stays open.
        if (const auto hovered = hoveredWindow()) answer(Selection::window(hovered->info));
        return;
    case Qt::Key_Escape:
        answer(std::nullopt);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void SelectionView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (finished_ || !mouse_) return;
    const QRegion before = decorations();
    // Takes the crosshair, loupe and hint off this display when the pointer leaves; a drag
    // rectangle stays.
    mouse_.reset();
    repaintAfter(before);
}

void SelectionView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Before the first paint, which shows it.
    mouse_ = QPointF(mapFromGlobal(QCursor::pos()));
}

void SelectionView::changeEvent(QEvent* event) {
    // The drawing does not depend on whether the window is active; skip the
    // full repaint that activation would bring.
    if (event->type() == QEvent::ActivationChange) return;
    QWidget::changeEvent(event);
}

void SelectionView::answer(std::optional<Selection> selection) {
    if (finished_) return;
    // Set before the call, so that a handler which brings further events cannot get a second
    // answer. An empty selection means cancelled.
    finished_ = true;
    if (done_) done_(std::move(selection));
}

}  // namespace pictova
