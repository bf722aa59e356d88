#pragma once
// The scenes of the interface pictures and the sample state they stage.

#include "automation/UIShots.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace pictova {

class EditorModel;
class PopoverButton;

namespace UIScenes {

// The source application of every sample capture.
const QString& sampleApp();
const QString& askRequest();
const QString& describeText();

// One editor scene: the page, the document title, how the model is prepared
// (calling `next` when it is ready) and the popover hanging below the button
// of the window that opens it (`anchor`): either a panel in a plain outline
// (`popover`), or, when the button is a PopoverButton and no panel is given,
// the button's own popover, pictured with its own shape and content.
struct EditorScene {
    QString route;
    std::optional<UIShots::PageCrop> crop;
    QString title;
    std::function<void(EditorModel&, UIShots::Stage&, std::function<void()> next)> prepare;
    std::function<QWidget*(EditorModel&)> popover;
    std::function<QWidget*(QWidget* window)> anchor = {};
};
void editorScene(UIShots::Stage& stage, EditorScene scene);

// Where a popover of `button` hangs from, as it opens on screen: the middle
// of the button's lower edge, in points of `window`.
QPointF popoverAnchor(const QWidget* button, const QWidget* window);

// The staged changes of the editor scenes, through the model as a user's edits.
void stageEditor(EditorModel& model);
void stageDescribe(EditorModel& model);
void stageTranslate(EditorModel& model);
void stageRedact(EditorModel& model);
void stageStamps(EditorModel& model);

// The sample captures of the library picture.
struct LibraryRow {
    QString route;
    QString title;
    QStringList tags;
    bool favorite = false;
};
const QList<LibraryRow>& libraryRows();
// Empties the documentation library and adds one capture per page, in order.
void fillLibrary(const QList<QImage>& pages);

QList<UIShots::Scene> editorScenes();
QList<UIShots::Scene> captureScenes();
QList<UIShots::Scene> settingsScenes();

}  // namespace UIScenes
}  // namespace pictova
