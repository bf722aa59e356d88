#pragma once
// Takes the pictures of recorded steps from the X server, one at a time, in
// the order they were asked for. The program's own windows that cover the
// area (the recorder's panel among them) are hidden for the moment of the
// grab, so that the picture shows what lies behind them. Main thread only.

#include "capture/OwnWindows.h"
#include "capture/StepRecorder.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace pictova {

class DisplayServer;

class StepGrabber : public QObject {
    Q_OBJECT

public:
    // `settleMs`: how long the windows behind hidden ones get to repaint.
    explicit StepGrabber(DisplayServer& server, int settleMs = 120, QObject* parent = nullptr);

    // A part of a display's picture, in its pixels; `done` gets the picture
    // (RGBA, premultiplied) or a null one when the grab failed.
    void grab(const Screen& display, const QRect& pixels, std::function<void(const QImage&)> done);

private:
    struct Job {
        Screen display;
        QRect pixels;
        std::function<void(const QImage&)> done;
    };
    void next();
    void take();

    DisplayServer& server_;
    int settleMs_;
    QList<Job> queue_;
    bool running_ = false;
    OwnWindows hidden_;
};

}  // namespace pictova
