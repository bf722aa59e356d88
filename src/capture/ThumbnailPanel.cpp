/*
 * Shows a captured picture in a small frameless window that slides in, waits and slides out, with
 * at most one such window current at a time. show() retires the current panel and builds the next;
 * the constructor places the window, wires the view's callbacks and starts both the slide-in and
 * the hide timer. The timer and most of the callbacks lead to close(), which either animates or
 * goes straight to orderOut(), where the window is hidden and the object schedules its own
 * deletion. The one animation_ pointer tracks whichever slide is running, so a new one can stop
 * the old.
 */
#include "capture/ThumbnailPanel.h"

#include "capture/ThumbnailGeometry.h"
#include "core/Clipboard.h"
#include "core/Library.h"
#include "platform/widgets/GrabHiding.h"
#include "platform/x11/ClipboardOffer.h"
#include "platform/x11/Compositor.h"

#include <QClipboard>
#include <QCursor>
#include <QEasingCurve>
#include <QGuiApplication>
#include <QMimeData>
#include <QParallelAnimationGroup>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace pictova {

namespace {

// Holds a QPointer, so it turns null by itself if the panel is destroyed without passing through
// close().
QPointer<ThumbnailPanel>& currentPanel() {
    static QPointer<ThumbnailPanel> panel;
    return panel;
}

// Without any screen the result is an empty rectangle, which the constructor passes on to the
// geometry as it is.
QRectF screenUnderMouse() {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen && !QGuiApplication::screens().isEmpty()) screen = QGuiApplication::screens().first();
    return screen ? QRectF(screen->availableGeometry()) : QRectF();
}

// Rounds to the nearest pixel, also left of or above the origin where screens have negative
// coordinates: -10.6 becomes -11, while a plain int cast would give -10.
QPoint whole(QPointF p) { return QPoint(int(std::lround(p.x())), int(std::lround(p.y()))); }

}  // namespace

QEasingCurve ThumbnailPanel::easeOut() {
    // The cubic Bézier (0, 0), (0.58, 1) of the usual ease-out timing function.
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

bool ThumbnailPanel::copyToClipboard(const QImage& picture) {
    if (picture.isNull()) return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    Clipboard::copy(picture);
    // Read back only while it is ours: another program's clipboard may never answer.
    if (!ClipboardOffer::shared().local()) return false;
    const QMimeData* data = clipboard->mimeData();
    if (!data || !data->hasImage()) return false;
    // Compares dimensions only: a copied 800 by 600 picture passes when an 800 by 600 image is
    // read back, whatever its pixels.
    return qvariant_cast<QImage>(data->imageData()).size() == picture.size();
}

ThumbnailPanel* ThumbnailPanel::show(const QUuid& id, const QImage& image, Services services) {
    // The old panel leaves without animation and clears currentPanel() before the new one is
    // stored, so the two never overlap on screen.
    if (ThumbnailPanel* old = currentPanel()) old->close(false);
    currentPanel() = new ThumbnailPanel(id, image, std::move(services));
    return currentPanel();
}

ThumbnailPanel* ThumbnailPanel::current() { return currentPanel().data(); }

ThumbnailPanel::ThumbnailPanel(const QUuid& id, const QImage& image, Services services)
    : id_(id), s_(std::move(services)) {
    hideWork_.setSingleShot(true);
    connect(&hideWork_, &QTimer::timeout, this, [this] { close(true); });

    const QRectF frame = s_.visibleFrame ? s_.visibleFrame() : screenUnderMouse();
    const ThumbnailGeometry g = ThumbnailGeometry::make(image.size(), frame);
    rest_ = g.rest;

    panel_ = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                                    Qt::WindowDoesNotAcceptFocus);
    panel_->setAttribute(Qt::WA_ShowWithoutActivating);
    panel_->setWindowTitle(QStringLiteral("Pictova"));
    // The view keeps working with state_ through this pointer. state_ is declared before panel_,
    // so it is destroyed after the window; keep that order.
    view_ = new ThumbView(image, g.size, &state_, panel_.get());
    panel_->setFixedSize(view_->size());

    // Rounded corners and the soft shadow need a see-through window; without
    // one the window takes the picture's rounded shape.
    if (Compositor::running()) {
        // Translucency has to be set before the window is first shown, because the native window
        // is created with or without an alpha channel.
        panel_->setAttribute(Qt::WA_TranslucentBackground);
        view_->setShadowed(true);
    } else if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        QPainterPath shape;
        const QRectF r = view_->pictureRect();
        shape.addRoundedRect(r, 8, 8);
        // A mask is a region of whole pixels, each in or out, so the 8 pixel corners have hard
        // edges here and no shadow is turned on.
        panel_->setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }

    QPointer<ThumbnailPanel> self(this);
    view_->open = [self] {
        if (!self) return;
        // A local copy, so the signal's reference stays valid even if a receiver destroys the
        // panel.
        const QUuid id = self->id_;
        self->close(false);  // deleted later, not now
        if (self) Q_EMIT self->editorRequested(id);
    };
    view_->copy = [self] {
        if (self) self->copy();
    };
    view_->close = [self] {
        if (self) self->close(true);
    };
    Library* lib = &library();
    // Captures the library and the id rather than the panel, so an export depends only on the
    // library still being there.
    view_->dragURL = [lib = QPointer<Library>(lib), id] () -> std::optional<QString> {
        if (!lib) return std::nullopt;
        return lib->exportTemp(id);
    };
    // Leaving restarts the full delay rather than the remainder: with the default 6000 ms, a mouse
    // that enters after 5 s and leaves again gives the preview another 6 s.
    view_->hover = [self](bool inside) {
        if (!self) return;
        if (inside)
            self->hideWork_.stop();
        else
            self->scheduleHide();
    };

    // Moved before it is shown, so the window does not flash at a default position first.
    panel_->move(whole(g.start));
    panel_->show();
    auto* slide = new QPropertyAnimation(panel_.get(), "pos", this);
    slide->setDuration(s_.slideInMs);
    slide->setStartValue(whole(g.start));
    slide->setEndValue(whole(g.rest));
    slide->setEasingCurve(easeOut());
    animation_ = slide;
    slide->start(QAbstractAnimation::DeleteWhenStopped);
    // The delay runs from the start of the slide-in, so with the defaults the preview rests for
    // about 5750 ms of the 6000.
    scheduleHide();
}

// The animations are children of this object, and ~QObject deletes children only after the
// members, panel_ included, are gone. A finished animation has already cleared the QPointer, and
// deleting null does nothing.
ThumbnailPanel::~ThumbnailPanel() {
    // The running slide holds the window; end it before the window goes.
    delete animation_.data();
}

Library& ThumbnailPanel::library() const { return s_.library ? *s_.library : Library::shared(); }

void ThumbnailPanel::scheduleHide() {
    hideWork_.stop();
    hideWork_.start(s_.hideMs);
}

// An animated close during the slide-out is ignored, but close(false) still gets through then and
// cuts the slide short. Stopping an animation before its end does not emit finished, so that path
// calls orderOut() itself.
void ThumbnailPanel::close(bool animated) {
    hideWork_.stop();
    // A preview taken off the screen for a grab still closes, at once.
    if (!panel_ || !GrabHiding::shown(panel_.get())) return;
    if (closing_ && animated && !GrabHiding::isHidden(panel_.get())) return;  // already sliding out
    // Cleared as closing starts, so current() does not return a panel that is sliding out. The
    // comparison keeps an older panel from clearing a newer one's entry.
    if (currentPanel() == this) currentPanel() = nullptr;
    closing_ = true;
    // A slide-in still running would go on writing "pos" against the slide-out.
    if (animation_) animation_->stop();
    if (!animated || GrabHiding::isHidden(panel_.get())) {
        orderOut();
        return;
    }
    // Starts from where the window is now, so a close in the middle of the slide-in does not jump
    // to the resting place first.
    const QPoint from = panel_->pos();
    auto* out = new QParallelAnimationGroup(this);
    auto* slide = new QPropertyAnimation(panel_.get(), "pos", out);
    slide->setDuration(s_.slideOutMs);
    slide->setStartValue(from);
    slide->setEndValue(whole(ThumbnailGeometry::slideOutTarget(from, panel_->width())));
    auto* fade = new QPropertyAnimation(panel_.get(), "windowOpacity", out);
    fade->setDuration(s_.slideOutMs);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    out->addAnimation(slide);
    out->addAnimation(fade);
    // The group finishes when both the slide and the fade have ended, and only then is the window
    // hidden.
    connect(out, &QAbstractAnimation::finished, this, &ThumbnailPanel::orderOut);
    animation_ = out;
    out->start(QAbstractAnimation::DeleteWhenStopped);
}

void ThumbnailPanel::orderOut() {
    hideWork_.stop();
    if (panel_) {
        GrabHiding::dismiss(panel_.get());
        panel_->hide();
    }
    // Deferred because a click in the view can lead here: deleting at once would destroy the view
    // while its own callback is still running.
    deleteLater();
}

// The closing timer starts whether or not the copy worked; only the "Copied" state depends on
// success. Hovering stops hideWork_ but not this timer, so the preview closes even under the
// mouse.
void ThumbnailPanel::copy() {
    const std::optional<QImage> picture = library().flattened(id_);
    if (picture && copyToClipboard(*picture)) state_.setCopied(true);
    QPointer<ThumbnailPanel> self(this);
    QTimer::singleShot(s_.copyCloseMs, this, [self] {
        if (self) self->close(true);
    });
}

}  // namespace pictova
