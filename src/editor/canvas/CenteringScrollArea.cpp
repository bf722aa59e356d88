/*
 * Turns wheel and pinch events into a new magnification and matching scroll bar values. Events
 * over the canvas arrive through an event filter, those over the margin around it through the
 * scroll area's own handlers, and both end in zoomEvent. The canvas stores the magnification; the
 * scroll area limits it and scrolls.
 */
#include "editor/canvas/CenteringScrollArea.h"

#include "editor/canvas/CanvasView.h"

#include <QNativeGestureEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace pictova {

CenteringScrollArea::CenteringScrollArea(CanvasView* canvas, QWidget* parent)
    : QScrollArea(parent), canvas_(canvas) {
    setFrameShape(QFrame::NoFrame);
    setAlignment(Qt::AlignCenter);
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The window's background with 4 % black over it.
    const QColor window = palette().color(QPalette::Window);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, QColor::fromRgbF(window.redF() * 0.96f, window.greenF() * 0.96f,
                                                    window.blueF() * 0.96f));
    viewport()->setPalette(pal);
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(true);
    setWidget(canvas);
    // The canvas lies under the pointer and is sent wheel and pinch events first, so they have to
    // be caught before it handles them.
    canvas->installEventFilter(this);
}

double CenteringScrollArea::magnification() const { return canvas_->magnification(); }

void CenteringScrollArea::setMagnification(double m, std::optional<QPointF> anchor) {
    if (!std::isfinite(m)) return;
    m = std::clamp(m, kMinMagnification, kMaxMagnification);
    const QPointF at = anchor.value_or(QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
    // Read at the old magnification; once the canvas is resized, the same spot maps to another
    // picture point.
    const QPointF picture = canvas_->toPicture(canvas_->mapFrom(viewport(), at));
    canvas_->setMagnification(m);
    const QPointF view = canvas_->toView(picture);
    // With the point at view x 400 after the zoom and the anchor at 150, the bar goes to 250. The
    // bars limit the value to their range, so near an edge the point can still shift.
    horizontalScrollBar()->setValue(int(std::lround(view.x() - at.x())));
    verticalScrollBar()->setValue(int(std::lround(view.y() - at.y())));
}

void CenteringScrollArea::wheelEvent(QWheelEvent* event) {
    if (!zoomEvent(event, viewport())) QScrollArea::wheelEvent(event);
}

bool CenteringScrollArea::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::NativeGesture && zoomEvent(event, viewport())) return true;
    return QScrollArea::viewportEvent(event);
}

bool CenteringScrollArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == canvas_ && (event->type() == QEvent::Wheel || event->type() == QEvent::NativeGesture))
        return zoomEvent(event, canvas_);
    // The base class watches its widget for resizes here to update the scroll bars, so other
    // events must reach it.
    return QScrollArea::eventFilter(watched, event);
}

// Ctrl with the wheel: about 20 % per step. A pinch scales by its own factor
// and tells the end of the gesture.
bool CenteringScrollArea::zoomEvent(QEvent* event, QWidget* from) {
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (!(wheel->modifiers() & Qt::ControlModifier)) return false;
        // A usual wheel notch is 120: a delta of 240 gives two steps, a factor of 1.44, and 60
        // gives half a step, about 1.095.
        const double steps = wheel->angleDelta().y() / 120.0;
        if (steps == 0) return true;
        setMagnification(magnification() * std::pow(1.2, steps), from->mapTo(viewport(), wheel->position()));
        Q_EMIT zoomed();
        return true;
    }
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            setMagnification(magnification() * (1 + gesture->value()),
                             from->mapTo(viewport(), gesture->position()));
            return true;
        }
        if (gesture->gestureType() == Qt::EndNativeGesture) {
            Q_EMIT zoomed();
            return true;
        }
    }
    return false;
}

}  // namespace pictova
