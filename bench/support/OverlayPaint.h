// Helpers for the benchmarks that open the selection overlay on a real X
// server: when its first paint ended, and a bare grab of the screen to set
// beside it.
#pragma once

#include "capture/SelectionView.h"
#include "platform/DisplayServer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QObject>

#include <functional>

namespace pictova::bench {

// Lets the event loop run for ms milliseconds, in slices of sliceMs at most.
inline void processEventsFor(int ms, int sliceMs) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, sliceMs);
}

// Notes when the first paint of an overlay view has ended: at the first
// event of any kind delivered after the view's paint event began, which is
// after that paint returned.
class FirstPaint : public QObject {
public:
    QElapsedTimer* clock = nullptr;
    qint64 endedAt = -1;
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (painting_ && endedAt < 0) endedAt = clock->nsecsElapsed();
        if (e->type() == QEvent::Paint && qobject_cast<SelectionView*>(watched)) painting_ = true;
        return false;
    }

private:
    bool painting_ = false;
};

// The body of a benchmark timing the overlay's opening by hand: open returns
// the nanoseconds to its first paint (-1 when it did not open) and leaves no
// overlay behind.
inline void timeOverlayOpening(benchmark::State& state, const std::function<qint64()>& open) {
    for (auto _ : state) {
        const qint64 ns = open();
        if (ns < 0) {
            state.SkipWithError("the overlay did not open");
            return;
        }
        state.SetIterationTime(double(ns) / 1e9);
    }
}

// The body of a benchmark that grabs the whole 2560 x 1440 screen.
inline void grabWholeScreen(benchmark::State& state) {
    DisplayServer& server = DisplayServer::shared();
    const QRect screen(0, 0, 2560, 1440);
    for (auto _ : state) {
        const QImage picture = server.grabArea(screen, false);
        benchmark::DoNotOptimize(picture.constBits());
        if (picture.isNull()) state.SkipWithError("the screen could not be read");
    }
}

}  // namespace pictova::bench
