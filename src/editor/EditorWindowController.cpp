/*
 * Builds an editor window around one model and carries out what the window and its menu ask for:
 * saving, exporting, printing, undo, zoom and closing. Commands arrive at EditorWindow, which
 * passes them to the controller, the canvas or the undo stack. The outcome of a save comes back
 * through the model's saved signal and is kept in flags that windowWillClose reads to decide
 * whether the window may go. Zoom changes end in syncZoom, which passes the scroll area's
 * magnification on to the model.
 */
#include "editor/EditorWindowController.h"

#include <utility>

#include "app/Commands.h"
#include "app/MainMenu.h"

#include "app/Printing.h"
#include "editing/EditorUndo.h"
#include "editing/ExportDialogs.h"
#include "core/Library.h"
#include "editor/canvas/CanvasGeometry.h"
#include "editor/canvas/CanvasView.h"
#include "editor/canvas/CenteringScrollArea.h"
#include "editor/EditorPanels.h"
#include "editor/EditorRoot.h"
#include "editor/bars/StyleBar.h"
#include "editor/bars/ToolBar.h"
#include "model/Renderer.h"
#include "platform/Required.h"
#include "platform/widgets/HUD.h"
#include "platform/widgets/SavePanel.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QUndoGroup>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>

namespace pictova {

// The top-level window: hands its closing and activation to the controller.
// The window takes the menu bar's document commands, and the canvas's edit
// commands while no text is being typed (a text field takes those first).
class EditorWindow : public QWidget, public CommandTarget {
public:
    explicit EditorWindow(EditorWindowController* controller) : controller_(controller) {}

    // Undo and redo depend on the stack; the other commands listed are offered even when nothing
    // is selected, and the canvas deals with that case.
    bool canPerform(Command c) const override {
        switch (c) {
        case Command::save:
        case Command::exportImage:
        case Command::print:
        case Command::copy:
        case Command::duplicate:
        case Command::remove:
        case Command::selectAll:
            return true;
        case Command::undo: return controller_->model().undo().canUndo();
        case Command::redo: return controller_->model().undo().canRedo();
        default: return false;
        }
    }
    QString commandName(Command c) const override {
        if (c == Command::undo) return controller_->model().undo().undoText();
        if (c == Command::redo) return controller_->model().undo().redoText();
        return {};
    }
    void perform(Command c) override {
        switch (c) {
        case Command::save: controller_->saveDocument(); break;
        case Command::exportImage: controller_->exportImage(); break;
        case Command::print: controller_->printDocument(); break;
        case Command::copy: controller_->canvas()->copy(); break;
        case Command::duplicate: controller_->canvas()->duplicate(); break;
        case Command::remove: controller_->canvas()->deleteSelection(); break;
        case Command::selectAll: controller_->canvas()->selectAll(); break;
        case Command::undo:
            // Text still being typed is committed before the stack moves, so the step back starts
            // from a finished edit and not from under an open text field.
            controller_->canvas()->commitText();
            controller_->model().undo().undo();
            break;
        case Command::redo:
            controller_->canvas()->commitText();
            controller_->model().undo().redo();
            break;
        default: break;
        }
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        // An ignored close event leaves the window open; this is how a failed save holds it back.
        if (controller_->windowWillClose()) event->accept();
        else event->ignore();
    }
    void changeEvent(QEvent* event) override {
        // The event arrives for losing activation too. Only gaining it matters, so this window's
        // undo stack stays active until something else replaces it.
        if (event->type() == QEvent::ActivationChange && isActiveWindow()) controller_->windowActivated();
        QWidget::changeEvent(event);
    }

private:
    EditorWindowController* controller_;
};

namespace {

// Export asks through the desktop's save panel.
class SavePanelDialogs final : public ExportDialogs {
public:
    void askExportFile(const SavePanel::Request& request, QWidget* window, SavePanel::Done done) override {
        SavePanel::run(request, window, std::move(done));
    }
};

QScreen* mainScreen() {
    if (QScreen* s = QGuiApplication::primaryScreen()) return s;
    const QList<QScreen*> all = QGuiApplication::screens();
    return all.isEmpty() ? nullptr : all.first();
}

}  // namespace

// ---- the window -----------------------------------------------------------------

EditorWindowController::EditorWindowController(std::unique_ptr<EditorModel> model, AppCommands& commands,
                                               AIButton::Opener openAssistant, QObject* parent)
    : QObject(parent), model_(std::move(model)) {
    QScreen* screen = mainScreen();
    // With no screen at all, a fixed area and a scale of 1 keep the size calculations below
    // working.
    const QRect visible = screen ? screen->availableGeometry() : QRect(0, 0, 1440, 900);
    const double scale = screen ? screen->devicePixelRatio() : 1;

    window_ = std::make_unique<EditorWindow>(this);
    window_->setWindowTitle(model_->doc().displayName());

    canvas_ = new CanvasView(*model_);
    scroll_ = new CenteringScrollArea(canvas_);
    // The zoom callbacks are plain functions that Qt does not disconnect, so they check that the
    // controller still exists.
    QPointer<EditorWindowController> self(this);
    root_ = new EditorRoot(
        *model_, scroll_,
        [self] {
            if (self) self->zoomToFit(CenteringScrollArea::kMaxMagnification);
        },
        [self] {
            if (self) self->zoomActual();
        });
    auto* tools = new ToolBar(*model_, EditorPanels::toolBar(), std::move(openAssistant));
    connect(tools, &ToolBar::finishing, canvas_, &CanvasView::commitText);
    connect(tools, &ToolBar::exportRequested, this, [this] { askExport(QApplication::activeWindow()); });
    root_->setToolBar(tools);
    auto* style = new StyleBar(*model_, EditorPanels::styleBar());
    root_->setStyleBar(style);
    auto* layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root_);

    connect(scroll_, &CenteringScrollArea::zoomed, this, &EditorWindowController::syncZoom);
    connect(model_.get(), &EditorModel::messageShown, this, &HUD::show);
    // One stateless instance serves all windows and outlives each controller that points to it.
    static SavePanelDialogs savePanel;
    dialogs_ = &savePanel;
    // A success also clears keptOpenOnce_, so a later failure warns again before the window
    // closes. Only saveDocument sets announceSave_, which keeps other saves silent, and the
    // exchange makes one request give one message.
    connect(model_.get(), &EditorModel::saved, this, [this](bool ok) {
        lastSaveFailed_ = !ok;
        if (ok) keptOpenOnce_ = false;
        if (ok && std::exchange(announceSave_, false))
            model_->tell(QStringLiteral("Saved to library"), QStringLiteral("checkmark.circle.fill"), 1.4);
        if (!ok) announceSave_ = false;
    });
    EditorUndo::group().addStack(&model_->undo());
    // The menu has to be in place before the sizes are worked out, because chromeSize counts the
    // menu bar's height. It also reads the window's layout, which therefore exists by now.
    installCommands(commands);

    // Sizes are measured in the fonts and style the window will show.
    window_->ensurePolished();
    // The window is never so narrow that the tool bar's controls are squeezed
    // or cut, nor larger than the screen.
    window_->setMinimumSize(minimumSize(visible, tools->sizeHint().width()));
    window_->resize(openingSize(CanvasGeometry::canvasRect(model_->doc()).size(), visible, scale, chromeSize(),
                                tools->sizeHint().width()));
    QRect frame(QPoint(0, 0), window_->size());
    frame.moveCenter(visible.center());
    window_->move(frame.topLeft());
}

EditorWindowController::~EditorWindowController() {
    // The window and the canvas go before the model they show.
    window_.reset();
}

QWidget* EditorWindowController::window() const { return window_.get(); }

// Device pixels per point of the window, or 1 when there is no window.
double EditorWindowController::pixelRatio() const { return window_ ? window_->devicePixelRatioF() : 1; }

// The window's commands come from its menu bar; Ctrl+Y redoes as well.
void EditorWindowController::installCommands(AppCommands& commands) {
    MainMenu::install(window_.get(), commands);
    auto* redo = new QAction(window_.get());
    redo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    redo->setShortcutContext(Qt::WindowShortcut);
    connect(redo, &QAction::triggered, this, [this] {
        canvas_->commitText();
        model_->undo().redo();
    });
    window_->addAction(redo);
}

void EditorWindowController::raiseWindow() {
    window_->show();
    window_->raise();
    window_->activateWindow();
}

// Points the shared undo group at this window's history.
void EditorWindowController::windowActivated() { EditorUndo::group().setActiveStack(&model_->undo()); }

// Returns whether the window may close. The first close after a failed save returns false and
// warns; the next one goes through even if saving fails again, unless a successful save in between
// has reset the flag.
bool EditorWindowController::windowWillClose() {
    // A repeated close must not emit closed or schedule the deletion a second time.
    if (closed_) return true;
    canvas_->commitText();
    // The last save is handed to the library, which writes it in the
    // background: closing waits for no disk.
    if ((!model_->saveNow() || lastSaveFailed_) && !keptOpenOnce_) {
        // The edits are not on disk: the window stays this once, so that
        // nothing is dropped without the user knowing.
        keptOpenOnce_ = true;
        model_->tell(QStringLiteral("Couldn't save the capture. Close the window again to discard the changes."),
                     QStringLiteral("exclamationmark.triangle.fill"), 3);
        return false;
    }
    closed_ = true;
    // Another window's stack may be active by now, and that one is left alone.
    if (EditorUndo::group().activeStack() == &model_->undo()) EditorUndo::group().setActiveStack(nullptr);
    // This runs inside the window's own close event, and deleting the controller deletes the
    // window, so it has to wait for the event loop. Receivers of closed can still use the
    // controller.
    deleteLater();
    Q_EMIT closed();
    return true;
}

// ---- zoom -------------------------------------------------------------------------

QSize EditorWindowController::contentSize(QSizeF picturePixels, const QRect& visibleFrame, double scale, QSize chrome) {
    // Written as a negation so that NaN is caught along with zero and negative scales.
    if (!(scale > 0)) scale = 1;
    // Turns picture pixels into points and adds room around them. A picture of 2000 by 1200 at
    // scale 2 is 1000 by 600 points. With a chrome of 2 by 150 the room is 80 and 190, so the
    // window wants 1100 by 790, and a screen of 1440 by 900 allows up to 1368 by 810.
    const double w = picturePixels.width() / scale, h = picturePixels.height() / scale;
    const double aroundX = std::max(80, chrome.width() + 40), aroundY = std::max(170, chrome.height() + 40);
    // The share of the screen is applied last and wins over the 1100 minimum: a screen 1000 wide
    // gives 950.
    const double width = std::min(0.95 * visibleFrame.width(), std::max(1100.0, std::ceil(w) + aroundX));
    const double height = std::min(0.9 * visibleFrame.height(), std::max(560.0, std::ceil(h) + aroundY));
    return QSize(int(width), int(height));
}

// A tool bar 1200 wide raises the minimum to 1200 by 520, but a screen of 1024 by 768 cuts that
// back to 1024 by 520. An empty screen rectangle sets no limit.
QSize EditorWindowController::minimumSize(const QRect& visibleFrame, int toolBarWidth) {
    QSize least(std::max(1040, toolBarWidth), 520);
    if (visibleFrame.isValid()) least = least.boundedTo(visibleFrame.size());
    return least;
}

QSize EditorWindowController::openingSize(QSizeF picturePixels, const QRect& visibleFrame, double scale, QSize chrome,
                                         int toolBarWidth) {
    // The minimum can exceed the screen share. On a screen 1100 wide with a tool bar of 1080,
    // contentSize gives 1045 and the window opens at 1080.
    return contentSize(picturePixels, visibleFrame, scale, chrome).expandedTo(minimumSize(visibleFrame, toolBarWidth));
}

QSize EditorWindowController::chromeSize() const {
    // The rows above and below the scroll area keep their natural heights;
    // the scroll area takes the rest.
    int rows = 0;
    QLayout* column = root_->layout();
    for (int i = 0; i < column->count(); ++i) {
        QLayoutItem* item = column->itemAt(i);
        // Bar places without a bar and hidden dividers are empty items and take no room, so the
        // bars have to be set before this is measured.
        if (item->widget() == scroll_ || item->isEmpty()) continue;
        rows += item->sizeHint().height();
    }
    int menu = 0;
    // A native menu bar lies outside the window and adds no height to it.
    if (auto* bar = qobject_cast<QMenuBar*>(window_->layout()->menuBar()); bar && !bar->isNativeMenuBar())
        menu = bar->sizeHint().height();
    const int frame = 2 * scroll_->frameWidth();
    return QSize(frame, menu + rows + frame);
}

std::optional<double> EditorWindowController::fitMagnification(QSizeF viewport, QSizeF picture, double maxMag) {
    // An empty picture has no fitting zoom, and dividing by its size would be meaningless.
    if (!(picture.width() > 0) || !(picture.height() > 0)) return std::nullopt;
    // Leaves 20 points free on each side and takes the tighter direction. A viewport of 1000 by
    // 600 and a picture of 1920 by 1080 give 0.5 and about 0.52, so the result is 0.5 unless
    // maxMag is lower.
    const double m = std::min({(viewport.width() - 40) / picture.width(), (viewport.height() - 40) / picture.height(),
                               maxMag});
    // The lower limit comes last, so it also covers a viewport smaller than the margins, where the
    // quotient turns negative.
    return std::max(m, CenteringScrollArea::kMinMagnification);
}

void EditorWindowController::zoomToFit(double maxMag) {
    // The maximum viewport size is the one without scroll bars, so bars showing at the old zoom do
    // not make the fit too small.
    const std::optional<double> m = fitMagnification(QSizeF(scroll_->maximumViewportSize()),
                                                     CanvasGeometry::canvasRect(model_->doc()).size(), maxMag);
    if (!m) return;
    scroll_->setMagnification(*m);
    syncZoom();
}

void EditorWindowController::zoomActual() {
    // Maps one picture pixel to one device pixel: at a ratio of 2 the magnification is 0.5, and
    // syncZoom reports it to the model as 1.
    scroll_->setMagnification(1 / pixelRatio());
    syncZoom();
}

void EditorWindowController::syncZoom() {
    model_->view().setZoom(scroll_->magnification() * pixelRatio());
    canvas_->update();
}

// ---- document commands --------------------------------------------------------------

void EditorWindowController::saveDocument() {
    canvas_->commitText();
    // The message waits for the saved signal. When saveNow returns false the request is dropped,
    // so a later save does not announce itself for this one.
    announceSave_ = model_->saveNow();
}

void EditorWindowController::exportImage() {
    canvas_->commitText();
    askExport(window_.get());
}

void EditorWindowController::setExportDialogs(ExportDialogs* dialogs) {
    require(dialogs, "EditorWindowController", "dialogs");
    // The pointer is kept without taking ownership, so the dialogs must live as long as this
    // controller can ask for an export.
    dialogs_ = dialogs;
}

void EditorWindowController::askExport(QWidget* window) {
    // The job is made before the user is asked and its picture moves into the callback, so writing
    // the file needs nothing more from the model.
    std::optional<ExportJob> job = model_->exportJob();
    if (!job) return;
    // The file is written even when the model is gone by the time the user
    // answers; the message then has no one left to announce it.
    QPointer<EditorModel> model(model_.get());
    dialogs_->askExportFile(job->request, window,
                            [model, picture = std::move(job->picture)](std::optional<SavePanel::Answer> answer) {
                                // No answer or an empty path ends the export without a file or a
                                // message.
                                if (!answer || answer->path.isEmpty()) return;
                                const ExportJob::Message said = ExportJob::writeExport(picture, *answer);
                                if (model) model->tell(said.text, said.symbol, 1.4);
                            });
}

void EditorWindowController::printDocument() {
    const std::optional<QImage> picture = Renderer::flatten(model_->base(), model_->doc(), model_->pixelated(), true);
    // Without a flattened picture there is nothing to print, and no print call is made.
    if (!picture) return;
    Printing::print({*picture}, window_.get());
}

}  // namespace pictova
