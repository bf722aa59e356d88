#pragma once
// The assistant's requests and descriptions on an editor's document: marks
// planned for the picture's text lines, the alt text, and the texts that can be
// translated. Owned by its EditorModel, whose named operations make every
// change of the document; the assistant is the model's. Main thread only.

#include "core/AssistantServices.h"
#include "core/AssistantTypes.h"
#include "model/CaptureDoc.h"

#include <QList>
#include <QObject>
#include <QUuid>

#include <functional>

namespace pictova {

class EditorModel;
struct TextLine;

class AssistantRequests : public QObject {
    Q_OBJECT

public:
    explicit AssistantRequests(EditorModel& model);

    // The assistant the requests and descriptions go to: none (the rules
    // only) until one is given; members left empty keep their defaults.
    const AssistantServices& assistant() const { return assistant_; }
    void setAssistant(AssistantServices services);

    struct AskResult {
        int added = 0;        // planned marks placed (an arrow with its label counts once)
        bool usedAI = false;  // the model planned them
    };
    // Turns a request into marks on the picture's text lines, planned by the
    // model when it answers, else by rule; all of them form one undo step
    // "Ask: <request>". Several steps of one request count up from nextStep().
    // When the working picture is rebuilt before the plan arrives, the request
    // runs again on the new picture. `done` is dropped when the model has gone.
    void ask(const QString& request, std::function<void(AskResult)> done = {});

    struct Description {
        QString text;
        bool usedAI = false;
    };
    // Writes a short description of the picture into the document's alt text
    // (one undo step "Describe"), by the model when it answers, else by rule.
    // Like ask(), it starts again when the working picture is rebuilt meanwhile.
    void describe(std::function<void(Description)> done = {});

    struct TranslatableMark {
        QUuid id;
        QString text;  // as it stands, untrimmed
        bool operator==(const TranslatableMark&) const = default;
    };
    // Every text mark, in drawing order, with more than spaces and tabs in it.
    QList<TranslatableMark> translatableMarks() const;

    // The marks that carry out one planned mark on a line (one, or an arrow and
    // its label), made with the current style; not added to the document.
    QList<Annotation> annotations(const PlannedMark& mark, const TextLine& line) const;

private:
    EditorModel& model_;
    AssistantServices assistant_ = AssistantServices::unavailable();
};

}  // namespace pictova
