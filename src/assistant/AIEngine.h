#pragma once
// The assistant's contact with an on-device language model: one availability
// line for the interface and three jobs, each a single model request made in
// a fresh session. The engine builds the instructions, prompts and answer
// schemas and checks the answers; the model itself sits behind a Backend.
// Linux ships no system model, so the shipped back-end reports itself
// unavailable and every job gives nothing, which lets the callers' rule-based
// fallbacks run.
//
// Jobs are called on the main thread and complete asynchronously: the
// completion runs exactly once, later, on the main thread (see
// AssistantReply), with nothing whenever the model cannot or must not be
// used, refuses, fails or gives an answer that does not fit.

#include "core/AssistantServices.h"
#include "core/AssistantTypes.h"

#include <QJsonObject>
#include <QJsonValue>

#include <functional>
#include <memory>
#include <optional>

namespace pictova {

class AIEngine {
public:
    using PlannedMark = pictova::PlannedMark;
    using PictureFacts = pictova::PictureFacts;
    using StepFacts = pictova::StepFacts;
    using Guide = GuideText;

    enum class Availability { available, deviceNotEligible, notEnabled, notReady, unavailable };

    // One model request.
    struct Request {
        QString instructions;  // the session's instructions
        QString prompt;
        // JSON Schema of a structured answer ("required" lists the properties
        // in the order the model should produce them), shown to the model with
        // the prompt; empty for a plain-text answer.
        QJsonObject schema;
    };

    class Backend {
    public:
        virtual ~Backend() = default;
        virtual Availability availability() const = 0;
        // Answers one request in a new session that remembers nothing, with
        // default generation options. Calls done exactly once, from any
        // thread: a string for a plain-text request, the structured content
        // for a request with a schema, or nothing on an error or refusal.
        virtual void respond(const Request& request,
                             std::function<void(std::optional<QJsonValue>)> done) = 0;
    };

    // The back-end that ships: there is no on-device model on this system.
    static std::shared_ptr<Backend> unavailableBackend();

    AIEngine(std::shared_ptr<Backend> backend, bool documentationMode);
    // The application's engine: the shipped back-end, documentation mode as
    // the process was started.
    static const AIEngine& shared();

    // The availability line of the assistant panel and the settings.
    QString status() const;
    // The assistant counts as on in documentation mode or with a model available.
    bool isOn() const;
    // Whether a job can reach the model: not in documentation mode, and available.
    bool modelReady() const;

    void planMarks(const QString& request, const QStringList& lines, QObject* context,
                   std::function<void(std::optional<QList<PlannedMark>>)> done) const;
    void describe(const PictureFacts& facts, QObject* context,
                  std::function<void(std::optional<QString>)> done) const;
    void writeGuide(const QList<StepFacts>& steps, QObject* context,
                    std::function<void(std::optional<Guide>)> done) const;

    // The session instructions of the three jobs.
    static const QString& planInstructions();
    static const QString& describeInstructions();
    static const QString& guideInstructions();

private:
    std::shared_ptr<Backend> backend_;
    bool docs_;
};

}  // namespace pictova
