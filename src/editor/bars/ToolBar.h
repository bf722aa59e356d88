#pragma once
// The top row of an editor window: the tools as icon buttons in groups, and
// at the right the commands: the assistant, Simplify, background removal,
// smart redaction, Grab Text, Copy, Share and Export.

#include "editor/bars/AIButton.h"
#include "editing/Tool.h"

#include <QList>
#include <QMap>
#include <QWidget>

namespace pictova {

class BackgroundButton;
class BarButton;
class EditorModel;
class RedactButton;
class ShareButton;
class SimplifyButton;

class ToolBar : public QWidget {
    Q_OBJECT

public:
    // The editor's five groups: select and the picture's frame, lines and
    // shapes, text and stamps, hiding and showing, pixel tools.
    static const QList<QList<Tool>>& standardGroups();

    // `openAssistant` shows the assistant's panel; without one the
    // assistant's button is there and disabled.
    ToolBar(EditorModel& model, const QList<QList<Tool>>& groups, AIButton::Opener openAssistant = {},
            QWidget* parent = nullptr);
    explicit ToolBar(EditorModel& model, AIButton::Opener openAssistant = {}, QWidget* parent = nullptr);

    BarButton* toolButton(Tool tool) const { return tools_.value(tool); }
    AIButton* aiButton() const { return ai_; }
    SimplifyButton* simplifyButton() const { return simplify_; }
    BackgroundButton* backgroundButton() const { return background_; }
    RedactButton* redactButton() const { return redact_; }
    BarButton* grabTextButton() const { return grabText_; }
    BarButton* copyButton() const { return copy_; }
    ShareButton* shareButton() const { return share_; }
    BarButton* exportButton() const { return export_; }

    // Copies the finished picture and says so; nothing when it can't be made.
    static void copyFinished(EditorModel& model);

    // Marks the current tool.
    void sync();

Q_SIGNALS:
    // Before Copy, Share or Export make the finished picture: whoever shows
    // the document finishes the text still being typed into it.
    void finishing();
    // Export was clicked: the window that shows the model asks where to write.
    void exportRequested();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    EditorModel& model_;
    QMap<Tool, BarButton*> tools_;
    AIButton* ai_;
    SimplifyButton* simplify_;
    BackgroundButton* background_;
    RedactButton* redact_;
    BarButton* grabText_;
    BarButton* copy_;
    ShareButton* share_;
    BarButton* export_;
};

}  // namespace pictova
