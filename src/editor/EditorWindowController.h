#pragma once
// One editor window per open capture document. The controller builds the
// window (the canvas in its centring scroll area, laid out by EditorRoot),
// zooms it, answers its document commands (save, export, print) and runs its
// close sequence. It shows the model's messages in the HUD and lets export
// ask with the desktop's save panel, unless the model came with other dialogs. The static registry `open` is the only owner of the
// controllers: removing an entry ends the controller, its window, its canvas
// and its model.

#include "editing/EditorModel.h"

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

class CanvasView;
class CenteringScrollArea;
class EditorRoot;

class EditorWindowController : public QObject {
    Q_OBJECT

public:
    // Prints finished pictures, with the window as the dialog's parent.
    using PrintService = std::function<void(const QList<QImage>& pictures, QWidget* window)>;

    // Opens the library document with that id in an editor window, or brings
    // its open window to the front. Nothing when the library lacks the record
    // or its picture.
    static void show(const QUuid& id);
    // Opens a window for a model made by the caller (or raises the window of
    // the same document, dropping the model), registers and returns it.
    static EditorWindowController* present(std::unique_ptr<EditorModel> model);
    // The open editors by document id.
    static const QHash<QUuid, EditorWindowController*>& open();
    // Runs the close sequence of every open editor (for Quit); true when none
    // stays open.
    static bool closeAll();
    // The application's printing, installed at start-up. Until then Print does nothing.
    static void setPrintService(PrintService service);

    explicit EditorWindowController(std::unique_ptr<EditorModel> model, QObject* parent = nullptr);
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
    void exportImage();
    void printDocument();

    // The content size of a window for a picture of that many pixels on a
    // screen with that visible frame and pixel ratio.
    static QSize contentSize(QSizeF picturePixels, const QRect& visibleFrame, double scale);
    // The magnification that fits a picture into a viewport, capped at
    // `maxMag` and at least 0.05; nothing for an empty picture.
    static std::optional<double> fitMagnification(QSizeF viewport, QSizeF picturePixels, double maxMag);

private:
    friend class EditorWindow;
    // The window is closing: commit typed text, save, unregister. False keeps
    // the window open (the first close after a failed save).
    bool windowWillClose();
    void windowActivated();
    void installCommands();
    double pixelRatio() const;

    std::unique_ptr<EditorModel> model_;
    CanvasView* canvas_ = nullptr;
    CenteringScrollArea* scroll_ = nullptr;
    EditorRoot* root_ = nullptr;
    std::unique_ptr<QWidget> window_;
    bool keptOpenOnce_ = false;
    bool closed_ = false;
};

}  // namespace pictova
