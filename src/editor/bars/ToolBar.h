#pragma once
// The top row of an editor window: the tools as icon buttons in groups, and
// at the right the commands: the assistant, Simplify, background removal,
// smart redaction, Grab Text, Copy, Share and Export.

#include "editor/bars/AIButton.h"
#include "core/Tool.h"

#include <QList>
#include <QMap>
#include <QWidget>

#include <functional>

namespace pictova {

class BarButton;
class EditorModel;
class PopoverButton;
class ShareButton;

class ToolBar : public QWidget {
    Q_OBJECT

public:
    // The editor's five groups: select and the picture's frame, lines and
    // shapes, text and stamps, hiding and showing, pixel tools.
    static const QList<QList<Tool>>& standardGroups();

    // The buttons that open the Simplify, background removal and smart
    // redaction panels: each is made, as the bar is built, for the bar.
    // The editor's come from EditorPanels::toolBar().
    using PanelButton = std::function<PopoverButton*(EditorModel& model, QWidget* bar)>;
    struct Panels {
        PanelButton simplify;
        PanelButton background;
        PanelButton redact;
    };

    // `openAssistant` shows the assistant's panel; without one the
    // assistant's button is there and disabled.
    ToolBar(EditorModel& model, const Panels& panels, const QList<QList<Tool>>& groups,
            AIButton::Opener openAssistant = {}, QWidget* parent = nullptr);
    ToolBar(EditorModel& model, const Panels& panels, AIButton::Opener openAssistant = {},
            QWidget* parent = nullptr);

    BarButton* toolButton(Tool tool) const { return tools_.value(tool); }
    AIButton* aiButton() const { return ai_; }
    PopoverButton* simplifyButton() const { return simplify_; }
    PopoverButton* backgroundButton() const { return background_; }
    PopoverButton* redactButton() const { return redact_; }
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
    PopoverButton* simplify_;
    PopoverButton* background_;
    PopoverButton* redact_;
    BarButton* grabText_;
    BarButton* copy_;
    ShareButton* share_;
    BarButton* export_;
};

}  // namespace pictova
