/*
 * Fills the table of callables through which other layers reach the assistant. The model jobs and
 * the readiness query forward to the engine; the two rule-based entries point straight at plain
 * functions. Each lambda holds its own copy of the engine, so the table may outlive the reference
 * passed in.
 */
#include "assistant/Assistant.h"

#include "assistant/AskParser.h"
#include "assistant/Describer.h"

namespace pictova::Assistant {

AssistantServices services(const AIEngine& engine) {
    AssistantServices s;
    s.planMarks = [engine](const QString& request, const QStringList& lines, QObject* context,
                           AssistantServices::Done<QList<PlannedMark>> done) {
        engine.planMarks(request, lines, context, std::move(done));
    };
    s.describe = [engine](const PictureFacts& facts, QObject* context,
                          AssistantServices::Done<QString> done) {
        engine.describe(facts, context, std::move(done));
    };
    s.writeGuide = [engine](const QList<StepFacts>& steps, QObject* context,
                            AssistantServices::Done<GuideText> done) {
        engine.writeGuide(steps, context, std::move(done));
    };
    s.modelReady = [engine] { return engine.modelReady(); };
    s.plan = &AskParser::plan;
    s.describeByRule = &Describer::fallback;
    return s;
}


}  // namespace pictova::Assistant
