#pragma once
// A scrolling capture: captures one area of the screen over and over while
// its content scrolls, feeds every frame to a Stitcher and hands the joined
// picture to whoever started it. The user scrolls by hand, or lets the
// capture scroll for itself with synthetic wheel clicks (auto-scroll).
//
// While it runs, a dashed border marks the area and a small floating panel
// shows the picture's size, a Down/Right switch, a status line and the
// Auto-scroll, Cancel and Done buttons. Neither window ever shows in the
// picture: the border lies outside the area, and the panel is placed outside
// it where the screen has room. Where it has none (a window that fills the
// screen) the panel sits inside the area near its top-left corner, where no
// new content comes in, and stays on the screen for every click: the frames
// get the content under it from the frames before, as the content moved.
//
// Everything runs on the main thread.

#include "capture/Stitcher.h"
#include "platform/Screens.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace pictova {

class Settings;

class ScrollingSession : public QObject {
    Q_OBJECT

public:
    // Receives the stitched picture, or nothing when the capture was
    // cancelled or could not start. Called once. The session must not be
    // deleted from inside it (use deleteLater()).
    using Done = std::function<void(std::optional<QImage>)>;

    // What the session needs of the display server: the display's pictures,
    // the scrolling, the pointer and the waits between frames. backend() is
    // the real one; the tests give their own.
    class Backend {
    public:
        virtual ~Backend() = default;

        // The display can be captured (the X server answers and still shows
        // it); asked once, at the start.
        virtual bool canCapture(const Screen& display) = 0;
        // A picture of `area` (points, in the display's own coordinates) at
        // the display's pixel scale; nothing when the grab fails.
        virtual std::optional<QImage> grab(const Screen& display, const QRect& area) = 0;
        // Synthetic scrolling is possible.
        virtual bool canScroll() = 0;
        // Sends a scroll of `points` (positive: on, negative: back) to what
        // lies under the pointer; gives the signed distance actually sent.
        virtual int scroll(int points, Qt::Orientation orientation) = 0;
        // Moves the pointer to a point in the display's own coordinates.
        virtual void warpPointer(const Screen& display, QPointF local) = 0;
        // Runs `work` on the main thread after `ms` milliseconds, unless
        // `context` has gone by then.
        virtual void after(int ms, QObject* context, std::function<void()> work) = 0;
    };
    static Backend& backend();
    // Whether the finished picture hides the scrollbar strip; read when a
    // stitcher is made. Empty: it does.
    using HideScrollbar = std::function<bool()>;

    // The pause before each frame by hand, and between frames of an
    // auto-scroll cycle (milliseconds); polls per cycle.
    static constexpr int kManualPause = 180;
    static constexpr int kAutoPause = 110;
    static constexpr int kAutoPolls = 14;
    // How long a panel that has to be hidden for a grab stays hidden before
    // the grab, so that what lies under it can redraw.
    static constexpr int kHideSettle = 60;
    // Width of the scrollbar strip in points.
    static constexpr int kScrollbarPoints = 18;

    // `rect`: the area in the display's own coordinates (points, origin at
    // its top left), enlarged outward to whole points. Nothing is shown yet.
    ScrollingSession(const Screen& display, const QRectF& rect, Done done, Backend& backend,
                     HideScrollbar hideScrollbar = {});
    ~ScrollingSession() override;

    // Starts a scrolling capture on the real desktop that deletes itself
    // once it has called `done`; it hides the scrollbar strip as `settings`
    // say.
    static ScrollingSession* begin(const Screen& display, const QRectF& rect, Settings& settings, Done done);

    // Shows the border and the panel and starts capturing. Call once.
    void start();
    // Turns auto-scroll on or off.
    void toggleAuto();
    // Ends the capture: with `cancelled` false `done` receives the stitched
    // picture, with true nothing. Only the first call has an effect.
    void finish(bool cancelled);

    // Observable state; changed() follows every change.
    int width() const { return width_; }    // of the picture so far, pixels
    int height() const { return height_; }
    QString message() const { return message_; }
    bool warning() const { return warning_; }
    bool autoScroll() const { return auto_; }
    bool horizontal() const { return horizontal_; }
    // Stages the panel's state without capturing (for pictures of the panel).
    void setProgress(int width, int height, const QString& message);
    // Switching the direction starts the picture afresh.
    void setHorizontal(bool horizontal);

    const Screen& display() const { return display_; }
    QRect rect() const { return rect_; }
    // The area in global coordinates (points).
    QRect globalArea() const;
    bool finished() const { return finished_; }
    double stepScale() const { return stepScale_; }
    bool scrollIsExact() const { return scrollIsExact_; }
    QWidget* borderWindow() const;
    QWidget* panelWindow() const;

    // Where the panel of `size` goes for an area, both in global points,
    // within the visible part `visible` of the screen: below the area, else
    // above it, else beside it; when none fits, inside the area near its
    // top-left corner (content comes in at the bottom or at the right).
    static QRect placePanel(const QRect& area, const QSize& size, const QRect& visible);

Q_SIGNALS:
    void changed();

private:
    Stitcher& stitcher();
    std::unique_ptr<Stitcher> makeStitcher() const;
    double scale() const;

    void next();
    void beginCycle();
    void nextPoll();
    void poll(QImage frame);
    void endCycle();
    // Waits, then grabs one frame and hands it on (nothing when it failed).
    void grabAfter(int ms, std::function<void(std::optional<QImage>)> then);
    // Our windows that stay on the screen while a frame is grabbed: the
    // border, and the panel once the frames have a picture of what lies
    // under it.
    QList<QWidget*> keptForGrab() const;
    // Where the panel covers a frame of this size (pixels), grown by a
    // little; empty when the panel lies outside the area.
    QRect panelCover(QSize frame) const;
    // Adds a frame to the stitcher with what the panel covers taken from the
    // frames before, and remembers the frame as it looks without the panel.
    Stitcher::Step addFrame(const QImage& frame, std::optional<int> expected);
    bool handle(Stitcher::Step step);  // false when the session has finished
    int scrollOnce(bool back);
    void showPanel();

    Screen display_;
    QRect rect_;
    Done done_;
    Backend& backend_;
    HideScrollbar hideScrollbar_;
    std::unique_ptr<Stitcher> stitcher_;
    QPointer<QWidget> border_;
    QPointer<QWidget> panel_;
    // The panel waits for the first frame before it shows inside the area.
    bool panelWaits_ = false;
    // The newest frame as it would look without the panel.
    QImage clean_;
    bool started_ = false;
    bool finished_ = false;

    int width_ = 0;
    int height_ = 0;
    QString message_;
    bool warning_ = false;
    bool auto_ = false;
    bool horizontal_ = false;

    double stepScale_ = 1;
    bool scrollIsExact_ = false;
    int exactSteps_ = 0;

    // The capture loop's counters.
    int missCount_ = 0;
    int lostCount_ = 0;
    // The auto-scroll cycle in progress.
    int remaining_ = 0;
    int sameCount_ = 0;
    int polls_ = 0;
    bool progressed_ = false;
    std::optional<Stitcher::Step> lastResult_;
};

}  // namespace pictova
