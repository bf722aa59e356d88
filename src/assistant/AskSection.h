#pragma once
// The Ask tab of the assistant panel: a request in plain words ("blur the
// emails and point to Export") that the editing model turns into marks,
// example chips that fill the request in, and a line saying how many marks
// were added.
//
// The work goes on when the section is gone (another tab, the panel closed):
// the marks still land in the document as one undo step; only the message
// and the busy indicator go with the section.

#include "editing/AssistantRequests.h"
#include "editing/EditorModel.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace pictova {

class RequestField;

namespace PanelLook {
class BusyIndicator;
}

class AskSection : public QWidget {
    Q_OBJECT

public:
    AskSection(EditorModel& model, const QString& request, QWidget* parent = nullptr);

    // The example chips, in order.
    static const QStringList& examples();
    // The request after pressing the chip of `example`.
    static QString withExample(const QString& request, const QString& example);
    // The message about a finished request.
    static QString resultText(const AssistantRequests::AskResult& result);
    // The request as it is run: spaces and tabs trimmed from both ends (line
    // breaks stay).
    static QString trimmedRequest(const QString& request);

    QString request() const;
    void setRequest(const QString& request);
    bool working() const { return working_; }
    const std::optional<QString>& result() const { return result_; }

    // Carries out the request unless it is blank or one is under way.
    void run();
    // Presses the chip of `example`.
    void addExample(const QString& example);

    RequestField* requestField() const { return field_; }
    QList<QPushButton*> chips() const { return chips_; }
    QPushButton* markItButton() const { return markIt_; }
    QLabel* resultLabel() const { return resultLabel_; }
    PanelLook::BusyIndicator* busyIndicator() const { return busy_; }

private:
    void sync();

    QPointer<EditorModel> model_;
    bool working_ = false;
    std::optional<QString> result_;

    RequestField* field_ = nullptr;
    QList<QPushButton*> chips_;
    QLabel* resultLabel_ = nullptr;
    PanelLook::BusyIndicator* busy_ = nullptr;
    QPushButton* markIt_ = nullptr;
};

}  // namespace pictova
