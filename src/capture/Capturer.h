#pragma once
// Turns one capture request into one finished picture or one recognised
// text: checks that the screen can be read, counts down a delayed capture,
// freezes every display into a still picture, lets the user choose an area,
// a window or a display on the selection overlay (or takes the display under
// the pointer at once), and hands the result to its callbacks. It stores
// nothing. One request at a time; the others are dropped. Main thread only;
// the picture is finished (converted, or its text read) on a thread of its
// own, so its callback comes a moment after the request has ended.

#include "capture/Countdown.h"
#include "capture/Selection.h"
#include "core/CaptureMode.h"
#include "platform/Screens.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <optional>

namespace pictova {

class Desktop;
class DisplayServer;
class SelectionWindow;
class Settings;

class Capturer : public QObject {
    Q_OBJECT

public:
    // Runs a scrolling capture of a screen-local rectangle of a display and
    // calls `done` once, with the stitched picture or nothing when cancelled.
    using ScrollingStarter = std::function<void(const Screen& display, const QRectF& rect,
                                                std::function<void(std::optional<QImage>)> done)>;

    // What the capturer takes from the rest of the application besides its
    // settings, desktop and display server; every function is required.
    // defaultServices() gives the application's; tests give their own.
    struct Services {
        std::function<bool()> ensurePermission;
        std::function<void()> captureSound;  // the sound after a capture, when the settings want it
        std::function<QString(const QImage&)> recognizeText;  // accurate text recognition
        ScrollingStarter startScrolling;
        int countdownTickMs = 1000;
        // How long the windows under our hidden ones get to repaint before the grab.
        int settleMs = 120;
    };

    // The permission check, text recognition and sound (as `settings` want
    // it) of the application on the session's X server, with the scrolling
    // capture of ScrollingSession.
    static Services defaultServices(Settings& settings);

    // `settings` give a request without options of its own whether to open
    // the editor and to copy (read when the request is accepted), and every
    // capture the cursor, the window shadow and the magnifier. The countdown
    // and failures are told on `desktop`; the screens are read from `server`.
    // All three outlive the capturer.
    Capturer(Settings& settings, Desktop& desktop, DisplayServer& server, Services services,
             QObject* parent = nullptr);
    ~Capturer() override;

    // The overlay windows now open, one per frozen display.
    const QList<SelectionWindow*>& overlays() const { return overlays_; }
    bool busy() const { return busy_; }
    // The options of the request in progress (or of the last one).
    const CaptureOptions& options() const { return options_; }
    bool scrolling() const { return scrolling_; }

    // One request; returns at once. `delay` in whole seconds, below 1 for
    // none; no options means the defaults of the settings, read now.
    void start(CaptureMode mode, int delay = 0, std::optional<CaptureOptions> options = std::nullopt);

    // Does ahead of time what only the first request of a process has to do
    // (reading each display once, listing the windows), so that the first
    // request is as quick as later ones. Nothing while a request runs.
    void prepare();

    // The display that holds the pointer.
    static std::optional<Screen> screenUnderMouse();
    // The capturable windows, front-most first.
    static QList<WindowInfo> onScreenWindows();
    // True when the screen can be read; otherwise explains why not and
    // returns false.
    static bool ensurePermission();

    // The overlay's hint for a capture mode.
    static QString hintFor(CaptureMode mode);

    // A screen-local rectangle of a display, in pixels of its picture:
    // scaled, grown outward to whole pixels and cut to the picture. Empty when
    // nothing of it is on the picture.
    static QRect pictureRect(const QRectF& local, double scale, const QSize& picture);

Q_SIGNALS:
    // A finished picture (RGBA8888, premultiplied), its app, title, kind
    // ("Area", "Window", "Screen" or "Scrolling") and the request's options,
    // unchanged.
    void captured(const QImage& picture, const QString& app, const QString& title, const QString& kind,
                  const pictova::CaptureOptions& options);
    // The text of a text grab; empty when none was found.
    void textGrabbed(const QString& text);

private:
    using Frozen = QHash<quint32, QImage>;
    struct Request {
        CaptureMode mode = CaptureMode::allInOne;
        QString frontApp;
        QList<Screen> screens;
        Frozen frozen;
    };

    void capture();
    void freezeScreens(std::function<void()> then);
    void frozen();
    void showOverlays(const QList<WindowInfo>& windows);
    void closeOverlays();
    void answered(std::optional<Selection> selection);
    void resolve(const Selection& selection);
    QImage captureWindow(const WindowInfo& info);
    QImage cropWindow(const WindowInfo& info) const;
    void startScrolling(const Selection& selection);
    // Hands on the part `cut` of a grab as the finished picture.
    void deliver(const QImage& grab, const QRect& cut, const QString& app, const QString& title,
                 const QString& kind);
    void finish();
    void sound();
    // The options of a request that brings none: the editor and the
    // clipboard as the settings say.
    CaptureOptions defaultOptions() const;

    Settings& settings_;
    Desktop& desktop_;
    DisplayServer& server_;
    Services s_;
    QList<SelectionWindow*> overlays_;
    // Overlay windows kept for a while after a request, so that the next one
    // paints into memory that is already there.
    QList<SelectionWindow*> spare_;
    QTimer* spareTimer_ = nullptr;
    // One thread that finishes each picture off the main thread, in order.
    QThreadPool* delivering_ = nullptr;
    bool busy_ = false;
    CaptureOptions options_;
    bool scrolling_ = false;
    bool cursorPushed_ = false;
    std::optional<Request> request_;
};

}  // namespace pictova
