#pragma once
// Watches the left mouse button of the whole desktop: every press of it, in
// any application, is reported while the monitor lives. It reads XInput2 raw
// button events of the master pointers on the root window, over a
// connection of its own to the X server, so no grab is taken and the other
// applications get their clicks as usual. The press is reported, not where
// it happened: ask for the pointer when handling it. Main thread only.

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace pictova {

class ClickMonitor : public QObject {
    Q_OBJECT

public:
    explicit ClickMonitor(QObject* parent = nullptr);
    ~ClickMonitor() override;

    // False when the X server could not be reached or lacks XInput 2.2;
    // such a monitor never reports anything.
    bool active() const;

    // Whether the top-level window under the pointer is one of this
    // process's own windows (its own clicks are not the user's steps).
    static bool pointerOnOwnWindow();

    // The X server time of the press being reported by leftPressed(), and of
    // the last one reported afterwards; nothing before the first.
    static std::optional<quint32> lastPressTime();
    // Whether one of this process's own windows received a press at that
    // server time: our tray icon (inside the tray's window), a menu that
    // has closed since, any window of ours. Known once the press has reached
    // the window, which may be a little after leftPressed().
    static bool ownPress(quint32 time);
    // Calls `seen` with the server time of every press that reaches one of
    // our own windows from now on, while `context` lives.
    static void watchOwnPresses(QObject* context, std::function<void(quint32 time)> seen);

Q_SIGNALS:
    // The left button (after the user's button mapping) went down.
    void leftPressed();

private:
    void read();

    struct Connection;
    std::unique_ptr<Connection> x_;
};

}  // namespace pictova
