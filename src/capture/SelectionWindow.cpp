#include "capture/SelectionWindow.h"

#include "capture/SelectionView.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace pictova {

namespace {

// The overlays on screen, one per display.
QList<SelectionWindow*>& presented() {
    static QList<SelectionWindow*> windows;
    return windows;
}

}  // namespace

SelectionWindow::SelectionWindow(const Screen& screen, SelectionView* view)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::BypassWindowManagerHint | Qt::NoDropShadowWindowHint),
      screen_(screen), view_(view) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setWindowTitle(QStringLiteral("Pictova"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_);
    setGeometry(screen.frame.toRect());
    setFocusProxy(view_);
    // Moves over the other displays arrive here too, without a button.
    setMouseTracking(true);
}

SelectionWindow::~SelectionWindow() { presented().removeAll(this); }

void SelectionWindow::releaseView() {
    dismiss();
    if (!view_) return;
    layout()->removeWidget(view_);
    view_->hide();
    view_->deleteLater();
    view_ = nullptr;
}

void SelectionWindow::setView(const Screen& screen, SelectionView* view) {
    releaseView();
    screen_ = screen;
    view_ = view;
    layout()->addWidget(view_);
    setFocusProxy(view_);
}

void SelectionWindow::present(bool key) {
    key_ = key;
    if (!presented().contains(this)) presented().append(this);
    setGeometry(screen_.frame.toRect());
    ensurePolished();
    if (view_) view_->ensurePolished();
    show();
    // Only the X11 back end stacks and grabs; elsewhere (tests) the window
    // simply shows.
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    if (x11) raise();  // a window used before keeps its old place in the stack
    if (!key) return;
    activateWindow();
    view_->setFocus(Qt::ActiveWindowFocusReason);
    if (!x11) return;
    view_->grabKeyboard();  // key events reach the view wherever the focus was
    // A busy window manager can take seconds to map the window.
    takeInput(400);
}

void SelectionWindow::takeInput(int attemptsLeft) {
    // The server refuses a grab until the window is viewable; try again a
    // little later until it is.
    if (!key_ || !isVisible()) return;
    QWindow* window = windowHandle();
    if (!window) return;
    const bool keyboard = window->setKeyboardGrabEnabled(true);
    const bool pointer = window->setMouseGrabEnabled(true);
    holdsInput_ = keyboard && pointer;
    if (holdsInput_ || attemptsLeft <= 0) return;
    QPointer<SelectionWindow> self(this);
    QTimer::singleShot(25, this, [self, attemptsLeft] {
        if (self) self->takeInput(attemptsLeft - 1);
    });
}

void SelectionWindow::dismiss() {
    if (key_ && view_ && QGuiApplication::platformName() == QLatin1String("xcb")) {
        view_->releaseKeyboard();
        if (QWindow* window = windowHandle()) {
            window->setKeyboardGrabEnabled(false);
            window->setMouseGrabEnabled(false);
        }
    }
    key_ = false;
    holdsInput_ = false;
    presented().removeAll(this);
    hide();
}

void SelectionWindow::mousePressEvent(QMouseEvent* event) { handOn(event); }
void SelectionWindow::mouseMoveEvent(QMouseEvent* event) { handOn(event); }
void SelectionWindow::mouseReleaseEvent(QMouseEvent* event) { handOn(event); }

void SelectionWindow::handOn(QMouseEvent* event) {
    // Only events outside the view reach the window itself: those the
    // server reported here while the pointer was over another display.
    const QPointF global = event->globalPosition();
    SelectionWindow* target = nullptr;
    for (SelectionWindow* w : std::as_const(presented()))
        if (w != this && w->isVisible() && w->view_ && QRectF(w->geometry()).contains(global)) target = w;
    if (!target) {
        event->ignore();
        return;
    }
    QMouseEvent moved(event->type(), target->view_->mapFromGlobal(global), global, event->button(),
                      event->buttons(), event->modifiers(), event->pointingDevice());
    QCoreApplication::sendEvent(target->view_, &moved);
    event->setAccepted(moved.isAccepted());
}

}  // namespace pictova
