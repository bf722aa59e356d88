#pragma once
// Long-running picture work off the main thread: the work runs in the global
// thread pool on copies it owns, and its result is handed to a completion on
// the main thread, unless the context object has been destroyed by then.

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <type_traits>
#include <utility>

namespace pictova::Background {

// Runs `work()` in the thread pool and then `done(result)` on the main thread
// while `context` still exists. Call it on the main thread. `work` must only
// touch what it captured by value.
template <class Work, class Done>
void run(QObject* context, Work work, Done done) {
    using Result = std::invoke_result_t<Work&>;
    QPointer<QObject> guard(context);
    QThreadPool::globalInstance()->start(
        [guard, work = std::move(work), done = std::move(done)]() mutable {
            Result result = work();
            // The application object outlives every context; the guard is only
            // looked at on the main thread, where the context is destroyed.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [guard, done = std::move(done), result = std::move(result)]() mutable {
                    if (guard) done(std::move(result));
                },
                Qt::QueuedConnection);
        });
}

}  // namespace pictova::Background
