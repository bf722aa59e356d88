// The step recorder: starting, watching clicks, capturing each click's step,
// pausing, undoing and ending.

#include "capture/StepPanelView.h"
#include "capture/StepRecorder.h"

#include "core/Desktop.h"
#include "model/Renderer.h"
#include "platform/Required.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace pictova {

namespace {

// Both limits must hold for a click to count as a repeat of the last one taken.
constexpr double kRepeatSeconds = 0.4;
constexpr double kRepeatDistance = 6;
// The area cut around a click that no window holds, in units of the screen's frame; at scale 2 it
// is 2400 by 1520 pixels before clipping.
constexpr double kAreaWidth = 1200, kAreaHeight = 760;
constexpr double kSmallest = 20;
constexpr double kPanelTop = 12;

// The guarded pointer turns null by itself when the recorder is destroyed, so current() cannot
// hand out a dead one.
QPointer<StepRecorder>& currentRecorder() {
    static QPointer<StepRecorder> recorder;
    return recorder;
}

}  // namespace

// Cuts the window, or a fixed area centred on the click, out of the display's picture. For a click
// at (500, 400) on a 1920 by 1080 frame at the origin, scale 2 and no window, the area spans x
// -100 to 1100 and y 20 to 780. Clipping moves its left edge to 0, so the pixels are (0, 40, 2200,
// 1520) and the click lies at (1000, 760) within them.
std::optional<StepRecorder::Crop> StepRecorder::crop(QPointF click, const QRectF& frame, double scale,
                                                     const std::optional<QRectF>& window) {
    // Written as a negation so that a scale that is not a number is refused as well as zero and
    // negative ones.
    if (!(scale > 0) || !std::isfinite(scale)) return std::nullopt;
    const QPointF local = click - frame.topLeft();
    QRectF area = window ? window->translated(-frame.topLeft())
                         : QRectF(local - QPointF(kAreaWidth / 2, kAreaHeight / 2), QSizeF(kAreaWidth, kAreaHeight));
    area &= QRectF(QPointF(0, 0), frame.size());
    // Tested after clipping: a window of which only a sliver lies on this display gives no crop.
    if (!(area.width() > kSmallest && area.height() > kSmallest)) return std::nullopt;

    // Grown outward to whole pixels, and kept on the display's picture.
    const double left = std::floor(area.left() * scale), top = std::floor(area.top() * scale);
    const double right = std::ceil(area.right() * scale), bottom = std::ceil(area.bottom() * scale);
    QRect pixels(int(left), int(top), int(right - left), int(bottom - top));
    // Rounding outward can pass the picture's edge: a frame 1365 wide at scale 1.5 gives a right
    // edge of 2048, while the picture is taken as 2047 pixels wide.
    pixels &= QRect(0, 0, int(frame.width() * scale), int(frame.height() * scale));
    if (pixels.isEmpty()) return std::nullopt;
    return Crop{pixels, (local - area.topLeft()) * scale};
}

// True for a click less than 400 ms after the last one and less than 6 units from it, so the
// second press of a double click adds no step. Both limits are exclusive.
bool StepRecorder::repeats(const std::optional<Click>& last, QPointF at, qint64 ms) {
    if (!last) return false;
    const QPointF d = at - last->at;
    return ms - last->ms < qint64(kRepeatSeconds * 1000) && std::hypot(d.x(), d.y()) < kRepeatDistance;
}

StepRecorder* StepRecorder::current() { return currentRecorder().data(); }

// Starts at most one recording at a time; a call while one is current, or without the screen
// permission, does nothing. The new recorder owns itself and is deleted by releaseWhenIdle.
void StepRecorder::start(WatchedDesktop& watched, Desktop& desktop, Services services) {
    require(services.makeGuide, "StepRecorder", "makeGuide");
    if (currentRecorder()) return;
    if (!watched.ensurePermission()) return;
    // Without the accessibility service the recording runs all the same; the
    // steps then have no control description.
    watched.askAccessibility();
    auto* recorder = new StepRecorder(watched, desktop, std::move(services));
    recorder->selfOwned_ = true;
    currentRecorder() = recorder;
    // Queued, so begin runs from the event loop after start has returned. The recorder is already
    // current by then, and finish or cancel may come first.
    QMetaObject::invokeMethod(recorder, &StepRecorder::begin, Qt::QueuedConnection);
}

// Keeps the addresses of both desktops without owning them, so they must outlive the recorder.
StepRecorder::StepRecorder(WatchedDesktop& watched, Desktop& desktop, Services services)
    : watched_(&watched), desktop_(&desktop), s_(std::move(services)) {}

// Holds finished steps only. With ended_ set from the start, begin, clicked, dropOwnPress, finish
// and cancel all return before they reach a desktop, which this constructor does not supply.
StepRecorder::StepRecorder(QList<Step> steps, QObject* parent)
    : QObject(parent), steps_(std::move(steps)), ended_(true) {}

// The monitor goes first so that no click arrives during teardown. After stop the panel pointer is
// null, and deleting null does nothing.
StepRecorder::~StepRecorder() {
    monitor_.reset();
    delete panel_.data();
}

QWidget* StepRecorder::panel() const { return panel_.data(); }

void StepRecorder::begin() {
    // A recording ended while it was starting stays ended.
    if (begun_ || ended_) return;
    begun_ = true;
    // Taken once; clicked places every later click against this list.
    screens_ = watched_->screens();
    showPanel();
    // A click is handled as soon as it is seen, which may be before our own
    // window (the tray icon, a menu) has had the press: such a step leaves
    // again when it has.
    QPointer<StepRecorder> self(this);
    watched_->watchOwnPresses(this, [self](qint64 time) {
        if (self) self->dropOwnPress(time);
    });
    monitor_ = watched_->monitor([self] {
        if (self) self->clicked();
    });
    desktop_->message(QStringLiteral("Recording steps: click through your task"), QStringLiteral("record.circle"), 1.8);
}

void StepRecorder::showPanel() {
    // The size must be settled before the move, because centring uses the panel's width: on an
    // available area 1920 wide starting at 0, a panel 300 wide goes to x 810.
    auto* panel = new StepPanelView(this);
    panel_ = panel;
    panel->adjustSize();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen && !QGuiApplication::screens().isEmpty()) screen = QGuiApplication::screens().first();
    if (screen) {
        const QRect frame = screen->availableGeometry();
        panel->move(frame.x() + frame.width() / 2 - panel->width() / 2, frame.y() + int(kPanelTop));
    }
    panel->show();
}

// Pausing holds back new clicks only; a grab already under way still adds its step.
void StepRecorder::setPaused(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    Q_EMIT pausedChanged();
}

void StepRecorder::undoLast() {
    if (steps_.isEmpty()) return;
    steps_.removeLast();
    Q_EMIT stepsChanged();
}

// Sifts out clicks that are no steps, gathers what describes the click, then asks for the picture.
// The step itself is made in captured, once the picture is there.
void StepRecorder::clicked() {
    if (paused_ || ended_) return;
    const std::optional<QPointF> at = watched_->pointer();
    if (!at) return;
    // Clicks on the recorder's panel and on the program's other windows are
    // not steps.
    if (watched_->pointerOnOwnWindow()) return;
    // Nor is a click on our tray icon, which lies inside the tray's window,
    // or on a menu of ours that has closed by now.
    const std::optional<qint64> press = watched_->pressTime();
    if (ownPress(press)) return;
    const QPointF p = *at;
    const qint64 now = watched_->clock();
    if (repeats(lastClick_, p, now)) return;
    // A repeat returns above without updating this, so later clicks are measured from the last one
    // accepted. Clicks on one spot at 0, 300 and 600 ms give steps for the first and the third.
    lastClick_ = Click{p, now};

    // The element, window and application are read now and travel with the callback, as they may
    // have changed by the time the picture comes.
    const std::optional<Element> element = watched_->describe(p);
    std::optional<WindowInfo> window;
    // The first listed window holding the point is taken, so where windows overlap the order of
    // the list decides.
    for (const WindowInfo& w : watched_->windows()) {
        if (w.frame.contains(p)) {
            window = w;
            break;
        }
    }
    const QString app = window ? window->app : watched_->frontApp();
    const QString text = caption(element, app);

    const Screen* screen = nullptr;
    for (const Screen& s : screens_) {
        if (s.frame.contains(p)) {
            screen = &s;
            break;
        }
    }
    if (!screen) return;
    const std::optional<Crop> cut =
        crop(p, screen->frame, screen->scale, window ? std::optional<QRectF>(window->frame) : std::nullopt);
    if (!cut) return;

    // Counted before the grab is asked for, so the count is right even if the callback runs inside
    // the call.
    busy_ = true;
    ++pending_;
    QPointer<StepRecorder> self(this);
    watched_->grab(*screen, cut->pixels, [self, cut = *cut, window, app, text, element, press](const QImage& picture) {
        if (self) self->captured(picture, cut, window, app, text, element, press);
    });
}

// Removes the steps taken for this press. Steps recorded without a press time have no entry in
// pressOf_ and stay.
void StepRecorder::dropOwnPress(qint64 time) {
    if (ended_) return;
    const qsizetype dropped = steps_.removeIf([&](const Step& step) {
        const auto press = pressOf_.constFind(step.id);
        return press != pressOf_.cend() && *press == time;
    });
    if (dropped > 0) Q_EMIT stepsChanged();
}

// An unknown press time counts as not ours, so the click is kept.
bool StepRecorder::ownPress(std::optional<qint64> press) const {
    return press && watched_->ownPress(*press);
}

// Runs for each grab that reports back, also after the recording has ended: the pending count must
// fall even for an empty picture, or a self-owned recorder would never be released. The press is
// checked again because our own window may have received it since clicked ran.
void StepRecorder::captured(const QImage& picture, const Crop& cut, const std::optional<WindowInfo>& window,
                            const QString& app, const QString& text, const std::optional<Element>& element,
                            std::optional<qint64> press) {
    --pending_;
    busy_ = pending_ > 0;
    if (!picture.isNull() && !ownPress(press)) {
        Step step;
        step.image = picture.format() == QImage::Format_RGBA8888_Premultiplied
                         ? picture
                         : picture.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        step.click = cut.click;
        step.app = app;
        step.window = window ? window->title : QString();
        step.caption = text;
        step.element = element;
        // Drawn at half its pixel size in the panel.
        if (std::optional<QImage> small = Renderer::thumbnail(step.image, 120)) {
            step.thumbnail = *small;
            step.thumbnail.setDevicePixelRatio(2);
        }
        if (press) pressOf_.insert(step.id, *press);
        steps_.append(step);
        Q_EMIT stepsChanged();
        if (s_.stepSound) s_.stepSound();
    }
    releaseWhenIdle();
}

// Releasing the monitor first ends the clicks. The panel is deleted later rather than at once, so
// it survives until the event loop when the call comes from one of its own handlers.
void StepRecorder::stop() {
    monitor_.reset();
    if (panel_) {
        panel_->hide();
        panel_->deleteLater();
        panel_ = nullptr;
    }
}

void StepRecorder::finish() {
    if (ended_) return;
    stop();
    // Set before the signal and the callbacks below, so a call to finish or cancel from within
    // them returns at once. Clearing the current recorder lets a new recording start while this
    // one still waits for pictures.
    ended_ = true;
    if (currentRecorder() == this) currentRecorder() = nullptr;
    // A click our own window received, known only now (the press reached
    // the tray icon or a menu after the step was taken), is no step.
    const qsizetype junk = steps_.removeIf([this](const Step& step) {
        const auto press = pressOf_.constFind(step.id);
        return press != pressOf_.cend() && ownPress(*press);
    });
    if (junk > 0) Q_EMIT stepsChanged();
    if (steps_.isEmpty()) {
        desktop_->message(QStringLiteral("No steps recorded"), QStringLiteral("record.circle"), 1.4);
    } else {
        s_.makeGuide(steps_);
    }
    releaseWhenIdle();
}

// Ends like finish, but makes no guide and shows no message.
void StepRecorder::cancel() {
    if (ended_) return;
    stop();
    ended_ = true;
    if (currentRecorder() == this) currentRecorder() = nullptr;
    releaseWhenIdle();
}

// Called at the end and after each picture, so whichever comes last deletes the recorder. With one
// grab pending, finish leaves it alive and captured, bringing the count to 0, releases it.
void StepRecorder::releaseWhenIdle() {
    if (ended_ && selfOwned_ && pending_ == 0) deleteLater();
}

}  // namespace pictova
