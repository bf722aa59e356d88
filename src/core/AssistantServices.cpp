#include "core/AssistantServices.h"

namespace pictova {

AssistantServices AssistantServices::unavailable() {
    AssistantServices s;
    s.planMarks = [](const QString&, const QStringList&, QObject* context,
                     Done<QList<PlannedMark>> done) {
        // Going through AssistantReply instead of calling done directly queues the answer while an
        // application exists, so callers see it after this call has returned, and not at all once
        // their context is gone.
        AssistantReply<QList<PlannedMark>>(context, std::move(done))(std::nullopt);
    };
    s.describe = [](const PictureFacts&, QObject* context, Done<QString> done) {
        AssistantReply<QString>(context, std::move(done))(std::nullopt);
    };
    s.writeGuide = [](const QList<StepFacts>&, QObject* context, Done<GuideText> done) {
        AssistantReply<GuideText>(context, std::move(done))(std::nullopt);
    };
    s.modelReady = [] { return false; };
    s.plan = [](const QString&, const QStringList&) { return QList<PlannedMark>{}; };
    s.describeByRule = [](const PictureFacts&) { return QStringLiteral("Screenshot."); };
    return s;
}

// Each member is filled separately: a set with only describe given keeps it but gets a modelReady
// that returns false, so whoever supplies a model job should supply modelReady too.
AssistantServices AssistantServices::completed(AssistantServices services) {
    const AssistantServices fallback = unavailable();
    if (!services.planMarks) services.planMarks = fallback.planMarks;
    if (!services.describe) services.describe = fallback.describe;
    if (!services.writeGuide) services.writeGuide = fallback.writeGuide;
    if (!services.modelReady) services.modelReady = fallback.modelReady;
    if (!services.plan) services.plan = fallback.plan;
    if (!services.describeByRule) services.describeByRule = fallback.describeByRule;
    return services;
}

}  // namespace pictova
