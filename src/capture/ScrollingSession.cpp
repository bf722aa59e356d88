#include "capture/ScrollingSession.h"

#include "capture/BorderView.h"
#include "capture/OwnWindows.h"
#include "capture/ScrollPanelView.h"
#include "core/Settings.h"
#include "platform/DisplayServer.h"
#include "platform/widgets/GrabHiding.h"
#include "platform/x11/SyntheticInput.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace pictova {

namespace {

const QString kScrollDown = QStringLiteral("Scroll down slowly, then click Done.");
const QString kScrollRight = QStringLiteral("Scroll right slowly, then click Done.");
const QString kAutoRunning = QStringLiteral("Scrolling for you… it stops at the end.");
const QString kCapturing = QStringLiteral("Capturing… keep scrolling, or click Done.");
const QString kLostAuto = QStringLiteral("Lost track for a moment. Going back up a little…");
const QString kLostManual = QStringLiteral("Lost track. Scroll back up a little, then go slower.");
const QString kLostGiveUp =
    QStringLiteral("Lost track. Scroll back up a little, then scroll down slowly yourself.");
const QString kFull = QStringLiteral("That's as tall as a capture can be.");
const QString kNoSyntheticInput =
    QStringLiteral("To auto-scroll, Pictova needs the XTest extension of the X server.");

QString directionMessage(bool horizontal) { return horizontal ? kScrollRight : kScrollDown; }

// A display's origin is the same in root-window pixels as in points; only
// distances within it scale.
QPoint nativePoint(const Screen& display, QPointF local) {
    return display.nativeRect.topLeft() +
           QPoint(int(std::lround(local.x() * display.scale)), int(std::lround(local.y() * display.scale)));
}

QRect nativeRect(const Screen& display, const QRect& local) {
    return QRect(nativePoint(display, local.topLeft()),
                 QSize(int(local.width() * display.scale), int(local.height() * display.scale)));
}

}  // namespace

namespace {

// The X server's display, and synthetic input.
class ServerBackend final : public ScrollingSession::Backend {
public:
    bool canCapture(const Screen& display) override {
        DisplayServer& server = DisplayServer::shared();
        if (!server.usable())
            return false;
        const QList<Screen> screens = Screens::list(server);
        return std::any_of(screens.begin(), screens.end(),
                           [&](const Screen& s) { return s.nativeRect == display.nativeRect; });
    }

    std::optional<QImage> grab(const Screen& display, const QRect& area) override {
        DisplayServer& server = DisplayServer::shared();
        // Let the server carry out what we asked of our own windows first.
        server.sync();
        const QImage frame = server.grabArea(nativeRect(display, area), false);
        if (frame.isNull())
            return std::nullopt;
        return frame;
    }

    bool canScroll() override { return SyntheticInput::available(); }

    int scroll(int points, Qt::Orientation o) override { return SyntheticInput::scroll(points, o); }

    void warpPointer(const Screen& display, QPointF local) override {
        SyntheticInput::warpPointer(nativePoint(display, local));
    }

    void after(int ms, QObject* context, std::function<void()> work) override {
        QTimer::singleShot(ms, context, std::move(work));
    }
};

}  // namespace

ScrollingSession::Backend& ScrollingSession::backend() {
    static ServerBackend backend;
    return backend;
}

ScrollingSession* ScrollingSession::begin(const Screen& display, const QRectF& rect, Settings& settings, Done done) {
    auto* session =
        new ScrollingSession(display, rect, nullptr, backend(), [&settings] { return settings.hideScrollbar(); });
    session->done_ = [session, done = std::move(done)](std::optional<QImage> picture) {
        session->deleteLater();
        if (done)
            done(std::move(picture));
    };
    session->start();
    return session;
}

ScrollingSession::ScrollingSession(const Screen& display, const QRectF& rect, Done done, Backend& backend,
                                   HideScrollbar hideScrollbar)
    : display_(display),
      rect_(rect.toAlignedRect()),
      done_(std::move(done)),
      backend_(backend),
      hideScrollbar_(std::move(hideScrollbar)),
      message_(kScrollDown) {}

ScrollingSession::~ScrollingSession() {
    // The panel may be inside one of its own button handlers right now.
    if (border_)
        border_->deleteLater();
    if (panel_)
        panel_->deleteLater();
}

QWidget* ScrollingSession::borderWindow() const { return border_; }
QWidget* ScrollingSession::panelWindow() const { return panel_; }

double ScrollingSession::scale() const { return display_.scale > 0 ? display_.scale : 1.0; }

QRect ScrollingSession::globalArea() const {
    return rect_.translated(display_.frame.topLeft().toPoint());
}

std::unique_ptr<Stitcher> ScrollingSession::makeStitcher() const {
    auto s = std::make_unique<Stitcher>(horizontal_);
    s->scrollbarWidth = int(scale() * kScrollbarPoints);
    s->hideScrollbar = hideScrollbar_ ? hideScrollbar_() : true;
    return s;
}

Stitcher& ScrollingSession::stitcher() {
    if (!stitcher_)
        stitcher_ = makeStitcher();
    return *stitcher_;
}

void ScrollingSession::start() {
    if (started_ || finished_)
        return;
    started_ = true;
    if (display_.frame.isEmpty() || !backend_.canCapture(display_)) {
        finish(true);
        return;
    }

    auto* border = new BorderView();
    border->cover(globalArea());
    border->show();
    border_ = border;
    showPanel();

    missCount_ = 0;
    lostCount_ = 0;
    next();
}

void ScrollingSession::showPanel() {
    auto* panel = new ScrollPanelView(this);
    panel->adjustSize();
    // The part of the display that desktop panels leave free.
    const QRect frame = display_.frame.toAlignedRect();
    const QScreen* screen = QGuiApplication::screenAt(frame.center());
    const QRect visible = screen ? screen->availableGeometry() & frame : frame;
    panel->setGeometry(placePanel(globalArea(), panel->size(), visible));
    panel_ = panel;
    // Inside the area it shows once the first frame has what lies under it.
    panelWaits_ = panel->geometry().intersects(globalArea());
    // A panel above the area grows upwards, away from it.
    connect(panel, &ScrollPanelView::heightChanged, this, [this](int delta) {
        if (panel_ && panel_->geometry().bottom() - delta < globalArea().top())
            panel_->move(panel_->x(), panel_->y() - delta);
    });
    if (!panelWaits_)
        panel->show();
}

QRect ScrollingSession::placePanel(const QRect& area, const QSize& size, const QRect& visible) {
    const int w = size.width(), h = size.height();
    constexpr int gap = 14, margin = 8;
    auto clampX = [&](int x) { return std::min(std::max(x, visible.left() + margin), visible.right() + 1 - w - margin); };
    auto clampY = [&](int y) { return std::min(std::max(y, visible.top() + margin), visible.bottom() + 1 - h - margin); };
    const int centredX = clampX(area.center().x() + 1 - w / 2);

    // Below the area, else above it.
    const QRect below(centredX, area.bottom() + 1 + gap, w, h);
    if (below.bottom() <= visible.bottom())
        return below;
    const QRect above(centredX, area.top() - gap - h, w, h);
    if (above.top() >= visible.top())
        return above;
    // Beside it: on X11 nothing keeps our own windows out of a screen grab,
    // so any place outside the area is better than one inside it.
    const int centredY = clampY(area.center().y() + 1 - h / 2);
    const QRect right(area.right() + 1 + gap, centredY, w, h);
    if (right.right() <= visible.right() && right.top() >= visible.top())
        return right;
    const QRect left(area.left() - gap - w, centredY, w, h);
    if (left.left() >= visible.left() && left.top() >= visible.top())
        return left;
    // Inside the area, near its top-left corner: new content comes in at the
    // bottom (or at the right), away from it.
    const QRect inside = visible & area;
    const QRect& within = inside.isEmpty() ? area : inside;
    return QRect(within.left() + gap, within.top() + gap, w, h);
}

QList<QWidget*> ScrollingSession::keptForGrab() const {
    QList<QWidget*> keep{border_.data()};
    const bool panelOver = panel_ && panel_->isVisible() && panel_->frameGeometry().intersects(globalArea());
    // Without a frame of what lies under it (the first grab failed), the
    // panel steps aside once.
    if (!panelOver || !clean_.isNull())
        keep.append(panel_.data());
    return keep;
}

QRect ScrollingSession::panelCover(QSize frame) const {
    if (!panel_ || !panel_->isVisible())
        return {};
    const QRect area = globalArea();
    const QRect over = panel_->frameGeometry() & area;
    if (over.isEmpty())
        return {};
    const double s = scale();
    const QRectF local(QPointF(over.topLeft() - area.topLeft()) * s, QSizeF(over.size()) * s);
    // Grown a little for the edge of its rounded outline.
    return local.toAlignedRect().adjusted(-2, -2, 2, 2) & QRect(QPoint(0, 0), frame);
}

Stitcher::Step ScrollingSession::addFrame(const QImage& grabbed, std::optional<int> expected) {
    const QRect cover = panelCover(grabbed.size());
    QImage frame = grabbed;
    const bool patch = !cover.isEmpty() && clean_.size() == grabbed.size();
    if (patch) {
        // What the frames before showed there, for the picture.
        frame = grabbed.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        QPainter p(&frame);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(cover.topLeft(), clean_, cover);
    }
    // Left out of matching: what lies there is known only from the frames
    // before.
    stitcher().covered = patch ? cover : QRect();
    const Stitcher::Step step = stitcher().add(frame, expected, scrollIsExact_);
    if (patch && step.kind == Stitcher::Step::Kind::added) {
        // What lies under the panel moved with the content: it is what the
        // frame before showed that far further on.
        const int t = stitcher().lastShift();
        const QPoint by = horizontal_ ? QPoint(t, 0) : QPoint(0, t);
        const QRect from = cover.translated(by) & QRect(QPoint(0, 0), clean_.size());
        if (!from.isEmpty()) {
            QPainter p(&frame);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(from.topLeft() - by, clean_, from);
        }
    }
    clean_ = frame;
    return step;
}

void ScrollingSession::grabAfter(int ms, std::function<void(std::optional<QImage>)> then) {
    // Grabs, brings back what was taken off the screen for it, and goes on.
    auto grab = [this, then](std::shared_ptr<OwnWindows> hidden) {
        if (finished_)
            return;
        std::optional<QImage> frame = backend_.grab(display_, rect_);
        if (hidden)
            hidden->restore();
        if (panelWaits_ && panel_) {
            // The first frame has what lies under the panel.
            panelWaits_ = false;
            panel_->show();
        }
        then(std::move(frame));
    };
    if (!OwnWindows::anyToHide(QRectF(globalArea()), keptForGrab())) {
        backend_.after(ms, this, [grab] { grab(nullptr); });
        return;
    }
    // Our other windows over the area (a preview, an editor, a message) go
    // away just for the grab, long enough for what lies under them to
    // redraw; the border lies outside the area and the panel stays.
    const int settle = std::min(ms, kHideSettle);
    backend_.after(ms - settle, this, [this, settle, grab] {
        if (finished_)
            return;
        auto hidden = std::make_shared<OwnWindows>();
        hidden->hide(QRectF(globalArea()), keptForGrab());
        backend_.after(settle, this, [grab, hidden] { grab(hidden); });
    });
}

// One turn of the capture loop: a frame by hand, or one auto-scroll cycle.
void ScrollingSession::next() {
    if (finished_)
        return;
    if (auto_)
        beginCycle();
    else
        grabAfter(kManualPause, [this](std::optional<QImage> frame) {
            if (frame && !handle(addFrame(*frame, std::nullopt)))
                return;
            next();
        });
}

void ScrollingSession::beginCycle() {
    remaining_ = int(scrollOnce(false) * scale());
    sameCount_ = 0;
    progressed_ = false;
    lastResult_.reset();
    polls_ = 0;
    nextPoll();
}

void ScrollingSession::nextPoll() {
    while (polls_ < kAutoPolls) {
        ++polls_;
        // Skipped at once once cancelled, switched off, or when two frames in
        // a row showed no movement.
        if (finished_ || !auto_ || sameCount_ >= 2)
            continue;
        grabAfter(kAutoPause, [this](std::optional<QImage> frame) {
            if (frame)
                poll(std::move(*frame));
            else
                nextPoll();
        });
        return;
    }
    endCycle();
}

void ScrollingSession::poll(QImage frame) {
    const Stitcher::Step step = addFrame(frame, std::max(0, remaining_));
    if (step.kind == Stitcher::Step::Kind::added) {
        const Stitcher& s = stitcher();
        if (remaining_ >= 1 && !s.lastShiftTrusted()) {
            exactSteps_ = std::abs(s.lastShift() - remaining_) <= 1 ? exactSteps_ + 1 : 0;
            scrollIsExact_ = exactSteps_ >= 3;
        }
        remaining_ -= s.lastShift();
        progressed_ = true;
        sameCount_ = 0;
    } else {
        sameCount_ = step.kind == Stitcher::Step::Kind::same ? sameCount_ + 1 : 0;
    }
    lastResult_ = step;
    if (!handle(step))
        return;
    nextPoll();
}

void ScrollingSession::endCycle() {
    if (finished_)
        return;
    if (auto_) {
        if (lastResult_ && lastResult_->kind == Stitcher::Step::Kind::lost) {
            if (++lostCount_ > 3) {
                // Hand scrolling back to the user.
                auto_ = false;
                message_ = kLostGiveUp;
                Q_EMIT changed();
            } else {
                scrollOnce(true);
                stepScale_ = std::max(0.25, stepScale_ * 0.5);
                missCount_ = 0;
            }
        } else {
            lostCount_ = 0;
            if (progressed_) {
                missCount_ = 0;
            } else if (++missCount_ >= 2) {
                // Nothing moved for two cycles: the end of the page.
                finish(false);
                return;
            }
        }
    }
    next();
}

int ScrollingSession::scrollOnce(bool back) {
    const double side = horizontal_ ? rect_.width() : rect_.height();
    int length = int(std::max(40.0, side * 0.45 * stepScale_));
    if (back)
        length = -length;
    const int sent = backend_.scroll(length, horizontal_ ? Qt::Horizontal : Qt::Vertical);
    return std::abs(sent);
}

bool ScrollingSession::handle(Stitcher::Step step) {
    const Stitcher& s = stitcher();
    width_ = horizontal_ ? s.height() : s.width();
    height_ = horizontal_ ? s.width() : s.height();
    switch (step.kind) {
    case Stitcher::Step::Kind::first:
        message_ = directionMessage(horizontal_);
        break;
    case Stitcher::Step::Kind::same:
        break;
    case Stitcher::Step::Kind::lost:
        warning_ = true;
        message_ = auto_ ? kLostAuto : kLostManual;
        break;
    case Stitcher::Step::Kind::full: {
        message_ = kFull;
        Q_EMIT changed();
        finish(false);
        return false;
    }
    case Stitcher::Step::Kind::added:
        warning_ = false;
        message_ = auto_ ? kAutoRunning : kCapturing;
        break;
    }
    Q_EMIT changed();
    return !finished_;
}

void ScrollingSession::toggleAuto() {
    if (finished_)
        return;
    if (auto_) {
        auto_ = false;
        Q_EMIT changed();
        return;
    }
    if (!backend_.canScroll()) {
        message_ = kNoSyntheticInput;
        warning_ = true;
        Q_EMIT changed();
        return;
    }
    auto_ = true;
    stepScale_ = 1;
    exactSteps_ = 0;
    scrollIsExact_ = false;
    message_ = kAutoRunning;
    // Synthetic wheel clicks go to what lies under the pointer.
    backend_.warpPointer(display_, QRectF(rect_).center());
    Q_EMIT changed();
}

void ScrollingSession::setHorizontal(bool horizontal) {
    if (horizontal == horizontal_)
        return;
    horizontal_ = horizontal;
    stitcher_ = makeStitcher();
    width_ = 0;
    height_ = 0;
    message_ = directionMessage(horizontal_);
    Q_EMIT changed();
}

void ScrollingSession::finish(bool cancelled) {
    if (finished_)
        return;
    finished_ = true;
    Done done = std::move(done_);
    done_ = nullptr;
    auto_ = false;
    // Hidden for good, also when a grab has them off the screen right now.
    for (QWidget* w : {border_.data(), panel_.data()}) {
        if (!w)
            continue;
        GrabHiding::dismiss(w);
        w->hide();
    }
    std::optional<QImage> picture;
    if (!cancelled && stitcher_)
        picture = stitcher_->image();
    Q_EMIT changed();
    if (done)
        done(std::move(picture));
}

void ScrollingSession::setProgress(int width, int height, const QString& message) {
    width_ = width;
    height_ = height;
    message_ = message;
    warning_ = false;
    Q_EMIT changed();
}

}  // namespace pictova
