#pragma once
// The assistant as the editing model and the capture tools see it: the model
// jobs and the rule-based fallbacks. The shell fills them in from the
// assistant library and hands them to the parts that use them. For every
// member left empty (see completed()), and in unavailable(), the model
// reports itself unavailable, the rule-based planner finds nothing and the
// rule-based description is the bare "Screenshot.".
//
// Model jobs are asynchronous: each calls its completion exactly once, later,
// on the main thread, with nothing whenever the model cannot or must not be
// used. When the context object given to a job is destroyed before the
// answer arrives, the completion is dropped; a null context never drops it.

#include "core/AssistantTypes.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace pictova {

// A completion that may be called from any thread and runs on the main
// thread, unless its context object has gone by then. Make it on the main
// thread (where the context lives); copies share nothing mutable.
template <class T>
class AssistantReply {
public:
    using Done = std::function<void(std::optional<T>)>;

    AssistantReply(QObject* context, Done done)
        : guard_(context), guarded_(context != nullptr), done_(std::move(done)) {}

    void operator()(std::optional<T> value) const {
        auto call = [guard = guard_, guarded = guarded_, done = done_, value = std::move(value)] {
            if ((guarded && !guard) || !done) return;
            done(value);
        };
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
        else
            call();
    }

private:
    QPointer<QObject> guard_;
    bool guarded_;
    Done done_;
};

struct AssistantServices {
    template <class T>
    using Done = std::function<void(std::optional<T>)>;

    // Marks for a request over the numbered line texts; a list it gives is never empty.
    std::function<void(const QString& request, const QStringList& lines, QObject* context,
                       Done<QList<PlannedMark>> done)>
        planMarks;
    // A short description of the picture (may be empty).
    std::function<void(const PictureFacts& facts, QObject* context, Done<QString> done)> describe;
    // The title and exactly one caption per step.
    std::function<void(const QList<StepFacts>& steps, QObject* context, Done<GuideText> done)>
        writeGuide;
    // Whether the jobs above can reach a model at all (false in documentation
    // mode and when none is available), so callers can skip slow preparation.
    std::function<bool()> modelReady;

    // Rule-based planner: marks whose lines are valid indices, possibly none.
    std::function<QList<PlannedMark>(const QString& request, const QStringList& lines)> plan;
    // Rule-based description: never empty.
    std::function<QString(const PictureFacts& facts)> describeByRule;

    // The services with every member left empty taken from unavailable(),
    // so that every member is callable.
    static AssistantServices completed(AssistantServices services);
    // The services of a system without an assistant.
    static AssistantServices unavailable();
};

}  // namespace pictova
