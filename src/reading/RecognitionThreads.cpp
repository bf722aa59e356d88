/*
 * Hands the indexes of a recognition job to one of two long-lived thread pools, chosen by pace,
 * and blocks the caller until all have run.
 */
#include "reading/RecognitionThreads.h"

#include <QSemaphore>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>

namespace pictova::RecognitionThreads {

QThreadPool& readers() {
    // Made on first use and never deleted: a QThreadPool's destructor would wait at process exit
    // for tasks still running.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
        p->setExpiryTimeout(60000);
        return p;
    }();
    return *pool;
}

QThreadPool& backgroundReader() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(10000);
        return p;
    }();
    return *pool;
}

QThreadPool& threadsFor(OCR::Pace pace) { return pace == OCR::Pace::background ? backgroundReader() : readers(); }

void onReaders(QThreadPool& pool, qsizetype count, const std::function<void(qsizetype)>& work) {
    if (count <= 0) return;
    // Shared with the workers: the last of them may still be inside
    // release() when the waiting caller has already returned.
    struct Shared {
        std::atomic<qsizetype> next{0};
        QSemaphore finished;
        std::function<void(qsizetype)> work;
    };
    auto shared = std::make_shared<Shared>();
    shared->work = work;
    const int workers = int(std::min<qsizetype>(count, pool.maxThreadCount()));
    for (int w = 0; w < workers; ++w) {
        pool.start([shared, count] {
            // Each task takes the next free index, so a slow one holds up a single thread; with
            // count 5 and 2 tasks, next ends at 7.
            for (qsizetype i = shared->next++; i < count; i = shared->next++) shared->work(i);
            shared->finished.release();
        });
    }
    QThreadPool::globalInstance()->releaseThread();
    // Each task gives one permit, not each index, so this must ask for exactly as many as were
    // started.
    shared->finished.acquire(workers);
    QThreadPool::globalInstance()->reserveThread();
}

}  // namespace pictova::RecognitionThreads
