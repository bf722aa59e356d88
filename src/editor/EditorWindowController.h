#pragma once
// One editor window per open capture document. The controller builds the
// window (the canvas in its centring scroll area, laid out by EditorRoot,
// with the application's commands in its menu bar), zooms it, answers its
// document commands (save, export, print) and runs its close sequence, after
// which it is deleted. It shows the model's messages in the HUD and asks
// where to export with the desktop's save panel, unless it was given other
// dialogs. EditorWindows keeps the open ones.

#include "editing/EditorModel.h"
#include "editor/bars/AIButton.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class QCloseEvent;
class QWidget;

namespace pictova {

class AppCommands;
class CanvasView;
class CenteringScrollArea;
class EditorRoot;
class ExportDialogs;

class EditorWindowController : public QObject {
    Q_OBJECT

public:
    // A window, not yet shown, for the model; `openAssistant` shows the
    // assistant's panel from the tool bar (the button is disabled without it).
    EditorWindowController(std::unique_ptr<EditorModel> model, AppCommands& commands,
                           AIButton::Opener openAssistant = {}, QObject* parent = nullptr);
    ~EditorWindowController() override;

    EditorModel& model() const { return *model_; }
    QWidget* window() const;
    CanvasView* canvas() const { return canvas_; }
    CenteringScrollArea* scroll() const { return scroll_; }
    EditorRoot* root() const { return root_; }

    // Fits the whole picture in the scroll area with 40 points to spare,
    // never above `maxMag`.
    void zoomToFit(double maxMag);
    // One picture pixel per device pixel.
    void zoomActual();
    // Copies the magnification (times the screen's pixel ratio) into the model's zoom.
    void syncZoom();

    void saveDocument();
    // Commits typed text, then asks where to write the finished picture (as a
    // sheet on the window) and writes it there.
    void exportImage();
    void printDocument();

    // The dialogs export asks through: the desktop's save panel unless others
    // are given; they must outlive the controller.
    void setExportDialogs(ExportDialogs* dialogs);
    ExportDialogs* exportDialogs() const { return dialogs_; }

    // Brings the window to the front and makes it active.
    void raiseWindow();

    // The content size of a window for a picture of that many pixels on a
    // screen with that visible frame and pixel ratio. `chrome` is the room the
    // window's bars take around the scroll area's viewport; the window leaves
    // at least 40 more each way, so that a picture that fits at one picture
    // pixel per device pixel opens at exactly that.
    static QSize contentSize(QSizeF picturePixels, const QRect& visibleFrame, double scale, QSize chrome = QSize());
    // The least size of a window on a screen with that visible frame: 1040 x
    // 520, or wider when the tool bar needs it, but never beyond the visible
    // frame. The style bar fits any width (what doesn't fit waits in its More
    // panel).
    static QSize minimumSize(const QRect& visibleFrame, int toolBarWidth);
    // The size a window opens at: its content size, grown to its least size.
    // The style bar never widens it (on a narrow window its groups wait in
    // More).
    static QSize openingSize(QSizeF picturePixels, const QRect& visibleFrame, double scale, QSize chrome,
                             int toolBarWidth);
    // What the window holds around the viewport: the menu bar, the tool bar,
    // the style bar, the status bar, the dividers and the scroll area's frame.
    QSize chromeSize() const;
    // The magnification that fits a picture into a viewport, capped at
    // `maxMag` and at least 0.05; nothing for an empty picture.
    static std::optional<double> fitMagnification(QSizeF viewport, QSizeF picturePixels, double maxMag);

Q_SIGNALS:
    // The close sequence ended and the window closed; the controller is
    // deleted in a later turn of the event loop.
    void closed();

private:
    friend class EditorWindow;
    friend class EditorWindows;
    // The window is closing: commit typed text, save, unregister. False keeps
    // the window open (the first close after a failed save).
    bool windowWillClose();
    void windowActivated();
    void installCommands(AppCommands& commands);
    // Asks through the dialogs (modal to `window` when there is one) and
    // writes the file; the message goes to the model while it lives.
    void askExport(QWidget* window);
    double pixelRatio() const;

    std::unique_ptr<EditorModel> model_;
    CanvasView* canvas_ = nullptr;
    CenteringScrollArea* scroll_ = nullptr;
    EditorRoot* root_ = nullptr;
    std::unique_ptr<QWidget> window_;
    ExportDialogs* dialogs_ = nullptr;
    bool keptOpenOnce_ = false;
    bool lastSaveFailed_ = false;  // the newest save written so far failed
    bool announceSave_ = false;    // Save was chosen: say so once it is written
    bool closed_ = false;
};

}  // namespace pictova
