// Helpers for the benchmarks that drive other programs from an event loop:
// waiting for a state while events are handled, and stopping the programs
// started for a run.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <functional>
#include <initializer_list>

namespace pictova::bench {

// Handles events, in slices of sliceMs at most, until done() holds or ms
// milliseconds have passed; answers done().
inline bool waitFor(const std::function<bool()>& done, int ms, int sliceMs) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, sliceMs);
    return done();
}

// Asks each program to end, and ends those that don't within a few seconds.
inline void stopAll(std::initializer_list<QProcess*> programs) {
    for (QProcess* p : programs) {
        p->terminate();
        if (!p->waitForFinished(5000)) {
            p->kill();
            p->waitForFinished(2000);
        }
    }
}

}  // namespace pictova::bench
