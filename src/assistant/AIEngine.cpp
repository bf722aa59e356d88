/*
 * Turns the assistant's three jobs into model requests and turns the answers back into typed
 * results. Each job wraps its completion in an AssistantReply, gives up early if the model can't
 * be used, builds a request and passes the answer to the matching read function. Those functions
 * treat the answer as unchecked input: a schema asks for a shape, but every field is tested again
 * before use. The engine keeps only its back-end and the documentation flag, both set on
 * construction, so jobs share no other state.
 */
#include "assistant/AIEngine.h"

#include "core/AppMode.h"

#include <QJsonArray>

#include <cmath>

namespace pictova {

namespace {

// Stands in where there is no model. The jobs check modelReady() first, so they don't reach
// respond() here, but it still calls done once to keep the Backend contract.
class NoModel final : public AIEngine::Backend {
public:
    AIEngine::Availability availability() const override {
        return AIEngine::Availability::unavailable;
    }
    void respond(const AIEngine::Request&,
                 std::function<void(std::optional<QJsonValue>)> done) override {
        done(std::nullopt);
    }
};

QJsonObject stringProperty(const QString& description) {
    return {{"type", "string"}, {"description", description}};
}

// --- Step guide ------------------------------------------------------------

QString quoted(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

// Puts one recorded click on a single line of the prompt. Names and labels are quoted so that the
// model can tell them from the sentence around them.
QString stepLine(int number, const StepFacts& step) {
    QStringList near;
    // At most six nearby texts go in, which bounds this part of the prompt.
    for (const QString& text : step.nearbyText.mid(0, 6)) near << quoted(text);
    QString role = step.role;
    // "AXButton" is written as "Button".
    role.remove(QStringLiteral("AX"));
    // All values are passed to one arg() call, which replaces the markers in a single pass.
    // Chained calls would also replace a "%1" that happens to stand in a window title or label.
    return QStringLiteral("Step %1: app %2, window %3, clicked a %4 labeled %5. "
                          "Text near the click: %6. Draft: %7")
        .arg(QString::number(number), quoted(step.app), quoted(step.window), role,
             quoted(step.label), near.join(QStringLiteral(", ")), step.ruleCaption);
}

// Asks for a title and one caption per step. Steps are numbered from 1 in the prompt, and the
// captions are matched to them by position only.
AIEngine::Request guideRequest(const QList<StepFacts>& steps) {
    QStringList lines;
    for (qsizetype i = 0; i < steps.size(); ++i) lines << stepLine(int(i) + 1, steps[i]);
    QJsonObject captions{
        {"type", "array"},
        {"items", QJsonObject{{"type", "string"}}},
        {"description", "One instruction per step, in order, each under 90 characters"}};
    QJsonObject schema{
        {"title", "Guide"},
        {"type", "object"},
        {"properties",
         QJsonObject{
             {"title", stringProperty("A short how-to title starting with 'How to', under 60 characters")},
             {"captions", captions}}},
        {"required", QJsonArray{"title", "captions"}}};
    // The step count is filled in before the step lines are appended, so percent signs in those
    // lines are left alone.
    return {AIEngine::guideInstructions(),
            QStringLiteral("Write the guide for these %1 steps:\n").arg(steps.size()) +
                lines.join(QLatin1Char('\n')),
            schema};
}

// Accepts a guide whole or not at all: one caption that isn't a string rejects the answer, since
// dropping it would shift the later captions onto the wrong steps.
std::optional<GuideText> readGuide(const std::optional<QJsonValue>& answer, qsizetype steps) {
    if (!answer || !answer->isObject()) return std::nullopt;
    const QJsonObject o = answer->toObject();
    const QJsonValue title = o.value(QLatin1String("title"));
    const QJsonValue captions = o.value(QLatin1String("captions"));
    if (!title.isString() || !captions.isArray()) return std::nullopt;
    GuideText guide{title.toString(), {}};
    for (const QJsonValue& c : captions.toArray()) {
        if (!c.isString()) return std::nullopt;
        guide.captions << c.toString();
    }
    // For 4 steps, 3 or 5 captions give nothing, because there is no telling which step lacks one
    // or has one too many.
    if (guide.captions.size() != steps) return std::nullopt;
    return guide;
}

// --- Description -----------------------------------------------------------

AIEngine::Request describeRequest(const PictureFacts& facts) {
    const QString unknown = QStringLiteral("unknown");
    const QString sep = QStringLiteral(" | ");
    // Empty app and window names become "unknown" and missing labels "none", so the sentence never
    // has a gap. Only the first 30 text lines are sent, while the author's labels all go in.
    QString prompt = QStringLiteral("App: ") + (facts.app.isEmpty() ? unknown : facts.app) +
                     QStringLiteral(". Window: ") + (facts.window.isEmpty() ? unknown : facts.window) +
                     QStringLiteral(".\nText in the screenshot (top to bottom): ") +
                     facts.lines.mid(0, 30).join(sep) +
                     QStringLiteral(".\nLabels the author added: ") +
                     (facts.labels.isEmpty() ? QStringLiteral("none") : facts.labels.join(sep)) +
                     QLatin1Char('.');
    // The empty schema asks for plain text, which is why readDescription() expects a string and
    // not an object.
    return {AIEngine::describeInstructions(), prompt, {}};
}

std::optional<QString> readDescription(const std::optional<QJsonValue>& answer) {
    if (!answer || !answer->isString()) return std::nullopt;
    return answer->toString().trimmed();
}

// --- Planned marks ---------------------------------------------------------

AIEngine::Request planRequest(const QString& request, const QStringList& lines) {
    QStringList numbered;
    // Numbering starts at 0, unlike the guide's steps, because lineIndex() takes the answer as a
    // direct index into `lines`.
    for (qsizetype i = 0; i < lines.size(); ++i)
        numbered << QString::number(i) + QStringLiteral(": ") + lines[i];
    QJsonArray actions;
    // The allowed names come from actionName(), and readPlan() reads them back with
    // actionFromName(), so the schema follows the list of actions without a second list here.
    for (PlannedMark::Action a : PlannedMark::allActions()) actions << PlannedMark::actionName(a);
    QJsonObject action{{"type", "string"}, {"enum", actions}, {"description", "What to draw"}};
    QJsonObject line{{"type", "integer"},
                     {"description", "Index of the text line the mark is about"}};
    QJsonObject mark{
        {"title", "Mark"},
        {"type", "object"},
        {"properties",
         QJsonObject{{"action", action},
                     {"line", line},
                     {"note", stringProperty("Short label to show with an arrow or callout, or empty")}}},
        {"required", QJsonArray{"action", "line", "note"}}};
    // The mark's schema sits under "$defs" and the array's items refer to it by that path; the key
    // "Mark" and the reference must stay the same.
    QJsonObject schema{{"type", "array"},
                       {"items", QJsonObject{{"$ref", "#/$defs/Mark"}}},
                       {"$defs", QJsonObject{{"Mark", mark}}}};
    return {AIEngine::planInstructions(),
            QStringLiteral("Lines:\n") + numbered.join(QLatin1Char('\n')) +
                QStringLiteral("\n\nRequest: ") + request,
            schema};
}

// A JSON number that is a whole number from 0 to count - 1.
std::optional<int> lineIndex(const QJsonValue& v, qsizetype count) {
    // JSON numbers arrive as doubles, so 2 and 2.0 are the same here. With a count of 3, 2 passes
    // while 3, -1 and 1.5 are refused; with a count of 0 nothing passes.
    if (!v.isDouble()) return std::nullopt;
    const double d = v.toDouble();
    // The range is tested before the cast because converting a double that doesn't fit in an int
    // is undefined.
    if (!std::isfinite(d) || d != std::floor(d) || d < 0 || d > double(count - 1))
        return std::nullopt;
    return int(d);
}

// Unlike readGuide(), this drops bad marks one by one and keeps the rest, since each mark stands
// on its own. If none is left the result is nothing, not an empty list.
std::optional<QList<PlannedMark>> readPlan(const std::optional<QJsonValue>& answer,
                                           qsizetype lineCount) {
    if (!answer || !answer->isArray()) return std::nullopt;
    QList<PlannedMark> marks;
    for (const QJsonValue& v : answer->toArray()) {
        // A value that isn't an object becomes an empty object here, so it has no action and is
        // skipped below.
        const QJsonObject o = v.toObject();
        const QJsonValue actionValue = o.value(QLatin1String("action"));
        if (!actionValue.isString()) continue;
        const auto action = PlannedMark::actionFromName(actionValue.toString());
        if (!action) continue;
        const auto line = lineIndex(o.value(QLatin1String("line")), lineCount);
        if (!line) continue;
        const QJsonValue note = o.value(QLatin1String("note"));
        // The note is optional in practice: a missing or non-string one becomes empty text and the
        // mark is kept.
        marks << PlannedMark{*action, *line, note.isString() ? note.toString() : QString()};
    }
    if (marks.isEmpty()) return std::nullopt;
    return marks;
}

}  // namespace

std::shared_ptr<AIEngine::Backend> AIEngine::unavailableBackend() {
    return std::make_shared<NoModel>();
}

// A null back-end is replaced by the unavailable one, so the other methods use backend_ without a
// check.
AIEngine::AIEngine(std::shared_ptr<Backend> backend, bool documentationMode)
    : backend_(backend ? std::move(backend) : unavailableBackend()), docs_(documentationMode) {}

// The engine is built on the first call, which is when the documentation mode is read; later calls
// return the same object.
const AIEngine& AIEngine::shared() {
    static const AIEngine engine(unavailableBackend(), AppMode::docs());
    return engine;
}

// Documentation mode is tested first, so the back-end's state never shows through in it.
QString AIEngine::status() const {
    if (docs_) return QStringLiteral("The on-device model is on");
    switch (backend_->availability()) {
    case Availability::available: return QStringLiteral("The on-device model is on");
    case Availability::deviceNotEligible:
        return QStringLiteral("This computer doesn't support the on-device model");
    case Availability::notEnabled:
        return QStringLiteral("Turn on the on-device model in system settings to use it here");
    case Availability::notReady: return QStringLiteral("The on-device model is still getting ready");
    case Availability::unavailable: break;
    }
    return QStringLiteral("The on-device model isn't available");
}

bool AIEngine::isOn() const { return docs_ || backend_->availability() == Availability::available; }

// Differs from isOn() in documentation mode, where the assistant looks on but no request may be
// sent. Jobs must test this one.
bool AIEngine::modelReady() const {
    return !docs_ && backend_->availability() == Availability::available;
}

void AIEngine::planMarks(const QString& request, const QStringList& lines, QObject* context,
                         std::function<void(std::optional<QList<PlannedMark>>)> done) const {
    // The reply is made before any check, so that an early exit and a model's answer reach the
    // caller by the same route.
    AssistantReply<QList<PlannedMark>> reply(context, std::move(done));
    if (!modelReady() || lines.isEmpty()) return reply(std::nullopt);
    const qsizetype count = lines.size();
    // The callback may run after this call has returned and on another thread. It therefore copies
    // the reply and the line count, and uses neither `this` nor the `lines` reference.
    backend_->respond(planRequest(request, lines), [reply, count](std::optional<QJsonValue> answer) {
        reply(readPlan(answer, count));
    });
}

void AIEngine::describe(const PictureFacts& facts, QObject* context,
                        std::function<void(std::optional<QString>)> done) const {
    AssistantReply<QString> reply(context, std::move(done));
    if (!modelReady()) return reply(std::nullopt);
    backend_->respond(describeRequest(facts), [reply](std::optional<QJsonValue> answer) {
        reply(readDescription(answer));
    });
}

void AIEngine::writeGuide(const QList<StepFacts>& steps, QObject* context,
                          std::function<void(std::optional<Guide>)> done) const {
    AssistantReply<Guide> reply(context, std::move(done));
    if (!modelReady() || steps.isEmpty()) return reply(std::nullopt);
    // The number of steps is kept for readGuide(), as the list itself may be gone when the answer
    // comes.
    const qsizetype count = steps.size();
    backend_->respond(guideRequest(steps), [reply, count](std::optional<QJsonValue> answer) {
        reply(readGuide(answer, count));
    });
}

// Each of the three instruction texts is built once and returned by reference to a static, so the
// reference stays valid between calls.
const QString& AIEngine::planInstructions() {
    static const QString text = QStringLiteral(
        "You turn a request about a screenshot into marks. Each mark targets one numbered line of "
        "the screenshot's text. Use only line numbers from the list. Use \"blur\" to hide private "
        "things.");
    return text;
}

const QString& AIEngine::describeInstructions() {
    static const QString text = QStringLiteral(
        "You write alt text for screenshots: one or two sentences, under 250 characters, saying "
        "what the screenshot shows and what the author points out. Don't start with \"Image of\". "
        "Don't guess beyond the facts. Never repeat email addresses, phone numbers, keys or "
        "passwords.");
    return text;
}

const QString& AIEngine::guideInstructions() {
    static const QString text = QStringLiteral(
        "You write clear step-by-step instructions for software guides. Use plain, friendly, "
        "imperative sentences (\"Click \u2026\", \"Choose \u2026\", \"Type \u2026\"). Put names of "
        "buttons, menus and fields in curly quotes. Never invent controls that aren't in the "
        "facts. Keep each step to one sentence.");
    return text;
}

}  // namespace pictova
