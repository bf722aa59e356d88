#pragma once
// Step capture: records a task click by click. While a recording runs, every
// left click in another application becomes one step: a picture of the
// clicked window (or of an area around the click) as it looked then, where
// the click was in it, the application and window names, the clicked
// control and a one-sentence caption. A small panel at the top of the screen
// shows the progress and offers pause, undo, cancel and done; Done hands the
// steps to the guide maker. The steps stay in memory until then; a cancelled
// recording leaves nothing behind. At most one recording at a time; main
// thread only.

#include "platform/Screens.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace pictova {

class AccessibleElement;
class Desktop;

class StepRecorder : public QObject {
    Q_OBJECT

public:
    // The clicked control: its accessibility role ("AXMenuItem", ...), its
    // subrole (empty when it has none) and a short label (possibly empty).
    struct Element {
        QString role;
        QString subrole;
        QString label;
        bool operator==(const Element&) const = default;
    };

    // One recorded click.
    struct Step {
        QUuid id = QUuid::createUuid();
        QImage image;      // the cropped picture of the window or area, in pixels
        QPointF click;     // where the click was, in pixels of image, top-left origin
        QString app;       // the clicked window's application, else the front one, else ""
        QString window;    // the clicked window's title, "" when none
        QString caption;   // the rule-made sentence
        QImage thumbnail;  // small copy of image for the panel
        std::optional<Element> element;  // nothing when the control could not be read
    };

    // The control under a point in global coordinates (top-left origin);
    // nothing without the accessibility service or when nothing is found.
    static std::optional<Element> describeElement(QPointF at);
    // The climb from the element under the point to the control it belongs
    // to: at most four parents up.
    static std::optional<Element> describeElement(const AccessibleElement& hit);
    // A short label for the element, empty when it has no usable one.
    static QString label(const AccessibleElement& element);
    // The first line of a text, without surrounding spaces and tabs, cut to
    // at most 40 characters ("…" ends a cut text).
    static QString clean(const QString& text);
    // The attribute's value when it is a string.
    static std::optional<QString> string(const AccessibleElement& element,
                                         const QString& attribute);
    // The caption sentence for a click on the element in the application.
    static QString caption(const std::optional<Element>& element, const QString& app);

    // The desktop a recording watches: the displays and their pictures, the
    // pointer, the windows and the clicks, and the presses that reach our
    // own windows. systemDesktop() is the X server's; tests give their own.
    class WatchedDesktop {
    public:
        virtual ~WatchedDesktop() = default;

        // The screen can be read; asks for access when it can't yet.
        virtual bool ensurePermission() = 0;
        // Connects the control lookup early.
        virtual void askAccessibility() = 0;
        virtual QList<Screen> screens() = 0;
        virtual std::optional<QPointF> pointer() = 0;  // global points
        virtual bool pointerOnOwnWindow() = 0;
        // The display server's time of the press being handled (nothing
        // when unknown), and whether one of our own windows received that
        // press: our tray icon, or a menu of ours that has closed since.
        // The second may learn of it only a little after the click.
        virtual std::optional<qint64> pressTime() = 0;
        virtual bool ownPress(qint64 time) = 0;
        // Calls back with the time of every press that reaches one of our
        // own windows from now on, while the context lives.
        virtual void watchOwnPresses(QObject* context, std::function<void(qint64 time)> seen) = 0;
        virtual QList<WindowInfo> windows() = 0;  // others' windows, front-most first
        virtual QString frontApp() = 0;
        // The control under a global point, when it can be read.
        virtual std::optional<Element> describe(QPointF at) = 0;
        // A picture of part of a display: the display and a rectangle in
        // pixels of its whole picture; `done` gets the picture, or a null
        // one when the grab failed. It may answer at once or later.
        virtual void grab(const Screen& display, const QRect& pixels,
                          std::function<void(const QImage&)> done) = 0;
        // Starts watching left clicks anywhere and calls `clicked` on the
        // main thread for each; watching ends when the token is destroyed.
        // Null when clicks can't be watched.
        virtual std::shared_ptr<void> monitor(std::function<void()> clicked) = 0;
        virtual qint64 clock() = 0;  // milliseconds, steadily rising
    };
    // The X server's displays, windows and pictures, its clicks, and the
    // accessibility service.
    static WatchedDesktop& systemDesktop();

    // What a recording hands over when it ends and plays as it goes.
    struct Services {
        // Required: makes the guide of the finished recording's steps.
        std::function<void(const QList<Step>& steps)> makeGuide;
        std::function<void()> stepSound;  // when the settings want sounds; none when empty
    };

    // Where a step's picture is cut from its display's picture, and where the
    // click lies in it.
    struct Crop {
        QRect pixels;   // in pixels of the display's whole picture
        QPointF click;  // in pixels of the cut picture
    };
    // For a click at a global point on a display with this frame (global
    // points) and scale: the clicked window's frame (global points) or else
    // 1200 x 760 points around the click, cut to the display; nothing when
    // 20 points or less remain in either direction.
    static std::optional<Crop> crop(QPointF click, const QRectF& displayFrame, double scale,
                                    const std::optional<QRectF>& window);

    // The last accepted click: where (global points) and when (milliseconds).
    struct Click {
        QPointF at;
        qint64 ms = 0;
    };
    // A click that follows the last accepted one within 0.4 s and 6 points
    // repeats it (a double click) and gives no step.
    static bool repeats(const std::optional<Click>& last, QPointF at, qint64 ms);

    // The recording in progress, or null.
    static StepRecorder* current();
    // Begins a recording on the watched desktop unless one runs or the
    // screen can't be read; its messages go to `desktop`. The guide maker is
    // required.
    static void start(WatchedDesktop& watched, Desktop& desktop, Services services);

    // A recorder that only shows the given steps (for pictures of its
    // panel): it never records, ends or makes a guide.
    explicit StepRecorder(QList<Step> steps, QObject* parent = nullptr);
    ~StepRecorder() override;

    const QList<Step>& steps() const { return steps_; }
    bool paused() const { return paused_; }
    // A click's capture is running.
    bool busy() const { return busy_; }
    // Clicks are being watched.
    bool monitoring() const { return bool(monitor_); }
    // The floating panel while the recording shows it.
    QWidget* panel() const;

    void setPaused(bool paused);
    // Removes the most recent step, if any.
    void undoLast();
    // Ends the recording and hands the steps to the guide maker, or says
    // that there are none.
    void finish();
    // Ends the recording without a guide; the steps are dropped.
    void cancel();

    // Shows the panel, starts watching clicks and says so. Runs once, right
    // after start(); nothing once the recording has ended.
    void begin();
    // One left click somewhere on the desktop.
    void clicked();

Q_SIGNALS:
    void stepsChanged();
    void pausedChanged();

private:
    StepRecorder(WatchedDesktop& watched, Desktop& desktop, Services services);

    void stop();
    void showPanel();
    void captured(const QImage& picture, const Crop& crop, const std::optional<WindowInfo>& window,
                  const QString& app, const QString& caption, const std::optional<Element>& element,
                  std::optional<qint64> press);
    // Whether the press at that time turned out to be a click on our own
    // windows.
    bool ownPress(std::optional<qint64> press) const;
    // Drops a step whose click turned out to be a press on our own window.
    void dropOwnPress(qint64 time);
    void releaseWhenIdle();

    // Both are null for a recorder that only shows steps.
    WatchedDesktop* watched_ = nullptr;
    Desktop* desktop_ = nullptr;
    Services s_;
    QList<Step> steps_;
    bool paused_ = false;
    bool busy_ = false;
    bool begun_ = false;
    bool ended_ = false;
    bool selfOwned_ = false;  // made by start(): deletes itself once ended and idle
    int pending_ = 0;
    std::shared_ptr<void> monitor_;
    QPointer<QWidget> panel_;
    QList<Screen> screens_;
    std::optional<Click> lastClick_;
    QHash<QUuid, qint64> pressOf_;  // the press time of each step, where known
};

}  // namespace pictova
