/*
 * Carries a request through queued steps: start() claims busy_ and queues capture(), which hides
 * the program's windows, grabs the displays into request_ and goes on to frozen(). That step
 * delivers at once or shows overlays, whose first answer closes them and queues resolve(). A still
 * or window grab then goes through deliver() to a worker thread and back to the main thread as a
 * signal, while a scrolling capture reports through its own callback. The paths must clear busy_
 * when they end, or later requests are dropped. Overlay windows move between overlays_ and spare_,
 * and a timer empties the latter.
 */
#include "capture/Capturer.h"

#include "capture/OwnWindows.h"
#include "capture/ScrollingSession.h"
#include "capture/SelectionView.h"
#include "capture/SelectionWindow.h"
#include "core/Desktop.h"
#include "core/Settings.h"
#include "platform/DisplayServer.h"
#include "platform/LargeImage.h"
#include "platform/Memory.h"
#include "platform/Required.h"
#include "reading/OCR.h"
#include "platform/Sound.h"
#include "platform/widgets/ScreenPermission.h"

#include <QColorSpace>
#include <QGuiApplication>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace pictova {

namespace {

Capturer::Services makeDefaultServices(Settings& settings) {
    Capturer::Services s;
    s.ensurePermission = [] { return ScreenPermission::ensure(DisplayServer::shared()); };
    // The setting is read at the moment of the sound, so a change applies to the next capture. The
    // reference means the settings must outlive these services.
    s.captureSound = [&settings] {
        if (settings.playSound()) Sound::playCapture();
    };
    s.recognizeText = [](const QImage& picture) { return OCR::recognize(picture, false); };
    s.startScrolling = [&settings](const Screen& display, const QRectF& rect,
                                   std::function<void(std::optional<QImage>)> done) {
        ScrollingSession::begin(display, rect, settings, std::move(done));
    };
    return s;
}

constexpr int kSpareSeconds = 60;

// An image already in this format comes back sharing its pixels; another format gets pixels of its
// own.
QImage toPicture(const QImage& image) {
    return image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
}

// The part `cut` of a grab as a finished picture, with the grab's
// resolution: converted straight from the grab's rows, without a copy of the
// part first.
QImage toPicture(const QImage& grab, const QRect& cut) {
    // A cut reaching past the grab is clipped to it, and one wholly outside gives a null picture.
    const QRect r = cut & grab.rect();
    if (r.isEmpty()) return {};
    if (r == grab.rect()) return toPicture(grab);
    // A picture that is finished already would share the rows it was read from.
    if (grab.depth() % 8 != 0 || grab.format() == QImage::Format_RGBA8888_Premultiplied)
        return toPicture(grab.copy(r));
    // This image only borrows the grab's memory, so the grab must stay alive and unchanged until
    // the conversion has made its own pixels. It starts at the cut's first pixel and keeps the
    // grab's row length as its stride: at 32 bits a pixel, a left edge of 10 starts 40 bytes into
    // the row.
    const QImage part(grab.constScanLine(r.top()) + qsizetype(r.left()) * (grab.depth() / 8), r.width(), r.height(),
                      grab.bytesPerLine(), grab.format());
    QImage out = toPicture(part);
    // The borrowed image was built from bare memory and knows nothing of these properties, so they
    // are carried over by hand.
    out.setDotsPerMeterX(grab.dotsPerMeterX());
    out.setDotsPerMeterY(grab.dotsPerMeterY());
    out.setDevicePixelRatio(grab.devicePixelRatio());
    out.setColorSpace(grab.colorSpace());
    for (const QString& key : grab.textKeys()) out.setText(key, grab.text(key));
    return out;
}

}  // namespace

Capturer::Services Capturer::defaultServices(Settings& settings) { return makeDefaultServices(settings); }

Capturer::Capturer(Settings& settings, Desktop& desktop, DisplayServer& server, Services services, QObject* parent)
    : QObject(parent), settings_(settings), desktop_(desktop), server_(server), s_(std::move(services)) {
    require(s_.ensurePermission, "Capturer", "ensurePermission");
    require(s_.captureSound, "Capturer", "captureSound");
    require(s_.recognizeText, "Capturer", "recognizeText");
    require(s_.startScrolling, "Capturer", "startScrolling");
    delivering_ = new QThreadPool(this);
    // A single thread makes the jobs run one after another, which keeps the pictures in request
    // order.
    delivering_->setMaxThreadCount(1);
    spareTimer_ = new QTimer(this);
    spareTimer_->setSingleShot(true);
    spareTimer_->setInterval(kSpareSeconds * 1000);
    // The kept overlays are deleted before the trims, so that the memory they free can be given
    // back too.
    connect(spareTimer_, &QTimer::timeout, this, [this] {
        qDeleteAll(spare_);
        spare_.clear();
        LargeImage::trim();
        Memory::trim();  // what the capture's work left free in the heaps
    });
}

// closeOverlays() must come first: it moves open overlays into spare_, so the one deletion below
// covers both lists, and it takes back the cursor override.
Capturer::~Capturer() {
    closeOverlays();
    qDeleteAll(spare_);
    delivering_->waitForDone();  // what it hands on finds the capturer gone
}

// Static, so it asks the shared display server and not the server_ a capturer was built with.
std::optional<Screen> Capturer::screenUnderMouse() {
    DisplayServer& server = DisplayServer::shared();
    return Screens::underMouse(server, Screens::list(server));
}

QList<WindowInfo> Capturer::onScreenWindows() { return Screens::onScreenWindows(DisplayServer::shared()); }

bool Capturer::ensurePermission() { return ScreenPermission::ensure(DisplayServer::shared()); }

QString Capturer::hintFor(CaptureMode mode) {
    switch (mode) {
    case CaptureMode::scrolling:
        return QStringLiteral("Click the window to scroll, or drag the area that scrolls · Esc to cancel");
    case CaptureMode::grabText:
        return QStringLiteral("Drag over the text to copy · Esc to cancel");
    default:
        return QStringLiteral("Drag for an area · Click a window · Space for full screen · Esc to cancel");
    }
}

// With a scale of 1.5, a rectangle at (10.5, 20) of 100 × 50 has edges 15.75, 30, 165.75 and 105,
// which grow to 15, 30, 166 and 105: a cut of 151 × 75 pixels at (15, 30).
QRect Capturer::pictureRect(const QRectF& local, double scale, const QSize& picture) {
    const QRectF scaled(local.x() * scale, local.y() * scale, local.width() * scale, local.height() * scale);
    // Grown outward to whole pixels; the slack keeps a product like
    // 0.1 × 3 from taking in one pixel more than it should.
    const int left = int(std::floor(scaled.left() + 1e-6)), top = int(std::floor(scaled.top() + 1e-6));
    const int right = int(std::ceil(scaled.right() - 1e-6)), bottom = int(std::ceil(scaled.bottom() - 1e-6));
    // Tested before the clip, so a rectangle without width or height gives an empty result, as
    // does one that lies off the picture.
    if (right <= left || bottom <= top) return {};
    return QRect(left, top, right - left, bottom - top) & QRect(QPoint(0, 0), picture);
}

CaptureOptions Capturer::defaultOptions() const {
    CaptureOptions o;
    o.openEditor = settings_.openEditor();
    o.copy = settings_.copyToClipboard();
    return o;
}

void Capturer::start(CaptureMode mode, int delay, std::optional<CaptureOptions> given) {
    if (busy_) return;
    if (!s_.ensurePermission()) return;
    // Settled before a countdown starts, so changing the editor or clipboard setting while it runs
    // does not alter this request.
    const CaptureOptions opts = given ? *given : defaultOptions();
    // Claimed before the countdown as well, so a second request made during the count is dropped.
    busy_ = true;
    if (delay >= 1) {
        QPointer<Capturer> self(this);
        Countdown::run(
            delay,
            [self, mode, opts] {
                if (!self) return;
                // Released so that the call below gets past the busy check. That call has no
                // delay, so it checks the permission again and goes straight on to the capture.
                self->busy_ = false;
                self->start(mode, 0, opts);
            },
            [&desktop = desktop_](const QString& text, const QString& symbol, double seconds) {
                desktop.message(text, symbol, seconds);
            },
            s_.countdownTickMs);
        return;
    }
    options_ = opts;
    // The active application is noted before any overlay appears, and after the countdown for a
    // delayed request. The screens and stills are filled in by freezeScreens().
    request_ = Request{mode, server_.activeApplication(), {}, {}};
    QMetaObject::invokeMethod(this, &Capturer::capture, Qt::QueuedConnection);
}

void Capturer::prepare() {
    if (busy_ || !server_.usable()) return;
    (void)server_.clientWindows();
    for (const Screen& screen : Screens::list(server_)) {
        if (screen.displayID == 0 || screen.nativeRect.isEmpty()) continue;
        // The display read once: what the server and this process set up for it stays.
        (void)server_.grabArea(screen.nativeRect, false);
        // The same match on frame and scale that showOverlays() uses, so a window made here is one
        // it can take, and repeated calls add no duplicates.
        const bool ready = std::any_of(spare_.begin(), spare_.end(), [&](SelectionWindow* w) {
            return w->screen().frame == screen.frame && w->screen().scale == screen.scale;
        });
        if (ready) continue;
        // An overlay drawn once off screen, on a still of the display's size,
        // and its window made but not shown: kept until the first request.
        QImage still(screen.nativeRect.size(), QImage::Format_RGBA8888_Premultiplied);
        still.fill(Qt::gray);
        // The answer callback does nothing because this view is never shown; it exists to be
        // rendered once.
        auto* view = new SelectionView(screen, still, {}, [](std::optional<Selection>) {});
        auto* window = new SelectionWindow(screen, view);
        window->setGeometry(screen.frame.toRect());
        (void)window->winId();
        // Only a 320 × 200 corner is painted, although the view has the display's full size.
        QImage probe(320, 200, QImage::Format_ARGB32_Premultiplied);
        probe.fill(Qt::transparent);
        view->resize(screen.frame.size().toSize());
        view->render(&probe, QPoint(), QRegion(0, 0, 320, 200));
        // Drops the view with its grey still and keeps the bare window, which later receives a
        // real view through setView().
        window->releaseView();
        spare_.append(window);
    }
    LargeImage::trim();
}

void Capturer::capture() {
    if (!request_) return;
    freezeScreens([this] { frozen(); });
}

void Capturer::freezeScreens(std::function<void()> then) {
    // The program's own windows never appear in a picture: they are hidden
    // and the server has carried that out before anything is read.
    auto hidden = std::make_shared<OwnWindows>();
    // With nothing hidden there is nothing to wait for, and the grab runs within this call.
    const int count = hidden->hide();
    if (count > 0) server_.sync();
    auto grab = [this, hidden, then = std::move(then)] {
        if (!request_) return;
        // Listed after the wait and kept in the request, so the later steps work with the same
        // displays that were grabbed.
        request_->screens = server_.usable() ? Screens::list(server_) : QList<Screen>{};
        const bool cursor = settings_.includeCursor();
        for (const Screen& screen : request_->screens) {
            if (screen.displayID == 0) continue;
            const QImage picture = server_.grabArea(screen.nativeRect, cursor);
            // A display that could not be read is left out, and so gets no overlay. If none could
            // be read, frozen() reports the failure.
            if (!picture.isNull()) request_->frozen.insert(screen.displayID, picture);
        }
        // Restored once the last display is read and before the next step, which may put overlays
        // on the screen.
        hidden->restore();
        then();
    };
    // The timer is bound to this object, so a capturer destroyed during the wait is not called.
    if (count > 0 && s_.settleMs > 0)
        QTimer::singleShot(s_.settleMs, this, grab);
    else
        grab();
}

void Capturer::frozen() {
    // finish() resets request_ and leaves this reference dangling, so each call to it below is
    // followed by a return or ends the method.
    Request& r = *request_;
    if (r.frozen.isEmpty()) {
        desktop_.message(QStringLiteral("Couldn't capture the screen"), QStringLiteral("exclamationmark.triangle.fill"),
                         1.4);
        finish();
        return;
    }
    if (r.mode == CaptureMode::screen) {
        const std::optional<Screen> under = Screens::underMouse(server_, r.screens);
        const QImage picture = under ? r.frozen.value(under->displayID) : QImage();
        if (!picture.isNull()) {
            sound();
            deliver(picture, picture.rect(), r.frontApp, under->localizedName, QStringLiteral("Screen"));
        }
        finish();
        return;
    }
    // A text grab gets no windows to choose from; other modes get the list filtered with this
    // process's id.
    const QList<WindowInfo> windows =
        r.mode == CaptureMode::grabText ? QList<WindowInfo>{}
                                         : Screens::capturable(server_.clientWindows(), qint32(::getpid()), r.screens);
    showOverlays(windows);
    // Without an overlay no answer can arrive, so the request has to end here or busy_ would stay
    // set.
    if (overlays_.isEmpty()) finish();
}

void Capturer::showOverlays(const QList<WindowInfo>& windows) {
    const Request& r = *request_;
    // Shared by all views, hence set before they are created.
    SelectionView::hintText = hintFor(r.mode);
    const bool magnifier = settings_.showMagnifier();
    for (const Screen& screen : r.screens) {
        const auto it = r.frozen.constFind(screen.displayID);
        if (screen.displayID == 0 || it == r.frozen.constEnd()) continue;
        auto* view = new SelectionView(screen, *it, windows,
                                       [this](std::optional<Selection> selection) { answered(std::move(selection)); });
        view->setShowMagnifier(magnifier);
        // A kept window fits only a display with the same frame and scale. It leaves spare_ as it
        // enters overlays_, so it is never in both lists, which would delete it twice.
        auto spare = std::find_if(spare_.begin(), spare_.end(), [&](SelectionWindow* w) {
            return w->screen().frame == screen.frame && w->screen().scale == screen.scale;
        });
        if (spare != spare_.end()) {
            (*spare)->setView(screen, view);
            overlays_.append(*spare);
            spare_.erase(spare);
        } else {
            overlays_.append(new SelectionWindow(screen, view));
        }
    }
    if (overlays_.isEmpty()) return;

    // The overlay under the pointer is the key one, or the first if none matches. It is presented
    // last, after the others are up.
    SelectionWindow* key = overlays_.first();
    if (const std::optional<Screen> under = Screens::underMouse(server_, r.screens))
        for (SelectionWindow* w : overlays_)
            if (w->screen().displayID == under->displayID) {
                key = w;
                break;
            }
    for (SelectionWindow* w : overlays_)
        if (w != key) w->present(false);
    key->present(true);
    QGuiApplication::setOverrideCursor(Qt::CrossCursor);
    // Remembers the pushed cursor, so that closeOverlays() restores it exactly once however often
    // it is called.
    cursorPushed_ = true;
}

void Capturer::closeOverlays() {
    if (cursorPushed_) {
        QGuiApplication::restoreOverrideCursor();
        cursorPushed_ = false;
    }
    for (SelectionWindow* w : std::as_const(overlays_)) {
        // The windows are kept and not deleted, and starting the timer again gives them a full
        // interval from now.
        w->releaseView();  // with it the frozen picture
        spare_.append(w);
    }
    overlays_.clear();
    if (!spare_.isEmpty()) spareTimer_->start();
}

void Capturer::answered(std::optional<Selection> selection) {
    if (overlays_.isEmpty()) return;  // another overlay answered first
    // Empties overlays_, which is what makes the check above ignore a later answer.
    closeOverlays();
    if (!selection) {
        finish();
        return;
    }
    // Queued with its own copy of the selection, so the overlay's callback returns before the
    // picture is worked on.
    QMetaObject::invokeMethod(this, [this, sel = *selection] { resolve(sel); }, Qt::QueuedConnection);
}

void Capturer::resolve(const Selection& selection) {
    if (!request_) return;
    const Request& r = *request_;
    if (r.mode == CaptureMode::scrolling) {
        startScrolling(selection);
        return;
    }
    // A case that finds no usable picture breaks out without sound or signal and still reaches
    // finish(). Delivery comes before finish() because it reads the request's mode.
    switch (selection.kind) {
    case Selection::Kind::region: {
        const QImage frozen = r.frozen.value(selection.display.displayID);
        if (frozen.isNull() || selection.display.frame.width() <= 0) break;
        // Pixels per screen unit, measured on the still itself: 2880 pixels over a frame 1440 wide
        // give 2, so an area at (100, 50) of 200 × 100 is cut at (200, 100) with 400 × 200 pixels.
        const double scale = frozen.width() / selection.display.frame.width();
        const QRect cut = pictureRect(selection.rect, scale, frozen.size());
        if (cut.isEmpty()) break;
        sound();
        deliver(frozen, cut, r.frontApp, QString(), QStringLiteral("Area"));
        break;
    }
    case Selection::Kind::window: {
        // The window is read afresh from the server; if that gives nothing, its area is cut from
        // the still taken earlier.
        QImage picture = captureWindow(selection.windowInfo);
        if (picture.isNull()) picture = cropWindow(selection.windowInfo);
        if (picture.isNull()) break;
        sound();
        deliver(picture, picture.rect(), selection.windowInfo.app, selection.windowInfo.title,
                QStringLiteral("Window"));
        break;
    }
    case Selection::Kind::screen: {
        const QImage frozen = r.frozen.value(selection.display.displayID);
        if (frozen.isNull()) break;
        sound();
        deliver(frozen, frozen.rect(), r.frontApp, selection.display.localizedName, QStringLiteral("Screen"));
        break;
    }
    }
    finish();
}

QImage Capturer::captureWindow(const WindowInfo& info) {
    return server_.grabWindow(info.id, settings_.includeCursor(), settings_.windowShadow());
}

QImage Capturer::cropWindow(const WindowInfo& info) const {
    const Request& r = *request_;
    // The first display the window touches and that has a still decides, so a window across two
    // displays is cut to its part on that one.
    for (const Screen& screen : r.screens) {
        const QRectF local = screen.localRect(info.frame);
        const auto it = r.frozen.constFind(screen.displayID);
        if (!local.intersects(screen.bounds()) || it == r.frozen.constEnd()) continue;
        const QRect cut = pictureRect(local, screen.scale, it->size());
        return cut.isEmpty() ? QImage() : it->copy(cut);
    }
    return {};
}

void Capturer::startScrolling(const Selection& selection) {
    // A copy, because the next line destroys the original while its screens and application are
    // still needed.
    const Request r = *request_;
    request_.reset();  // the still pictures are not needed any more

    Screen display;
    QRectF rect;
    QString app = r.frontApp, title;
    switch (selection.kind) {
    case Selection::Kind::region:
        display = selection.display;
        rect = selection.rect;
        break;
    case Selection::Kind::window: {
        const WindowInfo& info = selection.windowInfo;
        std::optional<Screen> holder;
        for (const Screen& screen : r.screens) {
            // The display holding the window's centre takes it, with the one under the pointer as
            // fallback. If neither exists, the rectangle stays empty and the size check below ends
            // the request.
            if (screen.bounds().contains(screen.localRect(info.frame).center())) {
                holder = screen;
                break;
            }
        }
        if (!holder) holder = Screens::underMouse(server_, r.screens);
        if (!holder) break;
        display = *holder;
        rect = display.localRect(info.frame).intersected(display.bounds());
        app = info.app;
        title = info.title;
        break;
    }
    case Selection::Kind::screen:
        display = selection.display;
        rect = display.bounds();
        break;
    }
    // Also catches a window that is mostly off its display: with 15 units of width left after the
    // clip, nothing is started.
    if (rect.width() < 20 || rect.height() < 20) {
        finish();
        return;
    }
    // Set before the call, so that the callback finds it even if it runs at once. busy_ stays set
    // until then.
    scrolling_ = true;
    QPointer<Capturer> self(this);
    s_.startScrolling(display, rect, [self, app, title](std::optional<QImage> picture) {
        // The flag lets the first call through and ignores a repeated one.
        if (!self || !self->scrolling_) return;
        self->scrolling_ = false;
        // Cleared before the signal, so a receiver may start the next request. request_ was
        // already reset above.
        self->busy_ = false;
        if (!picture || picture->isNull()) return;
        self->sound();
        Q_EMIT self->captured(toPicture(*picture), app, title, QStringLiteral("Scrolling"), self->options_);
    });
}

void Capturer::deliver(const QImage& grab, const QRect& cut, const QString& app, const QString& title,
                       const QString& kind) {
    // The picture is cut and converted, and a text grab read, on the
    // delivery thread; the result is handed on from the main thread, in the
    // order the requests came.
    const bool text = request_ && request_->mode == CaptureMode::grabText;
    // Mode, options and recognizer are taken now, since finish() resets the request while the job
    // may still be waiting.
    std::function<QString(const QImage&)> recognize = text ? s_.recognizeText : nullptr;
    QPointer<Capturer> self(this);
    (void)QtConcurrent::run(delivering_, [self, grab, cut, app, title, kind, options = options_, text,
                                          recognize = std::move(recognize)] {
        const QImage finished = toPicture(grab, cut);
        const QString found = text ? recognize(finished) : QString();
        // Posted to the application object, which outlives this capturer, so the check for a
        // vanished capturer and the signal both happen on the main thread.
        QMetaObject::invokeMethod(qApp, [self, finished, app, title, kind, options, text, found] {
            if (!self) return;
            if (text)
                Q_EMIT self->textGrabbed(found);
            else
                Q_EMIT self->captured(finished, app, title, kind, options);
        });
    });
}

// Frees the stills held by the request and admits the next one, even while the worker is still
// finishing this picture.
void Capturer::finish() {
    request_.reset();
    busy_ = false;
    // The grab's memory and any kept overlay go a while after the last
    // capture, whether or not an overlay was shown.
    spareTimer_->start();
}

void Capturer::sound() {
    s_.captureSound();
}

}  // namespace pictova
