#pragma once
// The Describe tab of the assistant panel: the picture's description (its
// alt text), written or rewritten by the editing model and copied to the
// clipboard.
//
// The description lives in the document; the section only shows it. A
// description still being written when the section goes lands in the
// document all the same.

#include "assistant/AIEngine.h"
#include "editing/EditorModel.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

class QPushButton;

namespace pictova {

namespace PanelLook {
class BusyIndicator;
}

class DescribeSection : public QWidget {
    Q_OBJECT

public:
    DescribeSection(EditorModel& model, const AIEngine& engine, QWidget* parent = nullptr);

    static QString introText();
    static QString noteText();

    bool working() const { return working_; }
    // The last description written from this section came from the model.
    bool usedAI() const { return usedAI_; }

    // Writes (or rewrites) the description unless one is being written.
    void describe();
    // Puts the description on the clipboard as plain text and says so.
    void copy();

    QLabel* descriptionLabel() const { return description_; }
    QPushButton* copyButton() const { return copy_; }
    QPushButton* describeButton() const { return describe_; }
    QLabel* noteLabel() const { return note_; }
    PanelLook::BusyIndicator* busyIndicator() const { return busy_; }

    void sync();

private:
    QPointer<EditorModel> model_;
    AIEngine engine_;
    bool working_ = false;
    bool usedAI_ = false;

    QLabel* description_ = nullptr;
    QPushButton* copy_ = nullptr;
    PanelLook::BusyIndicator* busy_ = nullptr;
    QPushButton* describe_ = nullptr;
    QLabel* note_ = nullptr;
};

}  // namespace pictova
