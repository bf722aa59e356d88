#pragma once
// The threads that text recognition runs on. Every engine lives on a
// recognition thread. Readings a person waits for use a pool of our own, so
// that they never wait behind other background work, as large as the machine
// has cores; readings at the background pace queue for a single thread of
// their own, so that they hold one engine however often they come. A reader
// thread idle for a minute ends, and its engines with it; the background
// thread ends after a few seconds: its passes come in bursts, after captures,
// and nobody waits for the next one to load its engine.

#include "reading/OCR.h"

#include <QThreadPool>

#include <functional>

namespace pictova::RecognitionThreads {

// The pool of the readings a person waits for.
QThreadPool& readers();
// The single thread of the readings at the background pace.
QThreadPool& backgroundReader();
// The pool of readings at that pace.
QThreadPool& threadsFor(OCR::Pace pace);

// Runs work(0) to work(count - 1) on the threads of a recognition pool, each
// index once, and waits until all have run. The calling thread only waits
// (QtConcurrent's blocking calls would run part of the work, and make
// engines, on it). While it waits it lends its place in the global thread
// pool: the recognition threads' picture work (large conversions, scaling)
// runs there, and a pool full of waiting callers would never let it run.
void onReaders(QThreadPool& pool, qsizetype count, const std::function<void(qsizetype)>& work);

}  // namespace pictova::RecognitionThreads
