#pragma once
// The editing state of one open capture: the document, the current tool and
// style. The rest lives in objects of its own: the
// captured and working pictures (WorkingPicture), the selection
// (MarkSelection), the undo history (EditHistory), the pending autosave
// (AutoSave), the styles remembered in the settings (StyleMemory), the zoom
// and the cut-out tool's settings (EditorViewState), and the
// panels' state and background work (RedactionReview, BackgroundRemoval,
// SimplifyRun, TextLines, AssistantRequests). None of them writes the
// document: they change it only through the model's named operations.
//
// The model is the only writer of the document: every change is one of its
// named operations, and each follows one protocol inside the model:
//     checkpoint(QStringLiteral("Name"));   // undo step with a copy of doc
//     doc_...                               // change the document
//     changed();                            // rebuild, prune, redraw, autosave
// Changes that leave the document alone (tool, style, selection, review
// state) skip the checkpoint and the save and only redraw.
//
// Main thread only. The model never includes a widget header: it runs
// headless for the self-test and documentation mode as well as in the editor.
//
// The operations are spread over several files: EditorModel.cpp (state,
// protocol), EditorModelStyles.cpp (tools, styles, stamps),
// EditorModelSelection.cpp (selection and arrangement), EditorModelPixels.cpp
// (pixel edits) and EditorModelEdits.cpp (the named edits of the views, the
// panels and the canvas's gestures).

#include "core/AssistantTypes.h"
#include "editing/AutoSave.h"
#include "editing/EditHistory.h"
#include "editing/EditorViewState.h"
#include "core/QuickStyle.h"
#include "editing/MarkSelection.h"
#include "editing/StyleMemory.h"
#include "core/Tool.h"
#include "editing/WorkingPicture.h"
#include "model/Canvas.h"
#include "model/CaptureDoc.h"
#include "model/MarkList.h"
#include "editing/ExportJob.h"

#include <QHash>
#include <QImage>
#include <QObject>

#include <functional>
#include <optional>

namespace pictova {

class AssistantRequests;
class BackgroundRemoval;
class Library;
class RedactionReview;
class Settings;
class SimplifyRun;
class TextLines;

class EditorModel : public QObject {
    Q_OBJECT

public:
    // A model for `doc` and its captured picture as stored (`original`),
    // saved into `library` with `settings`; both must outlive the model.
    EditorModel(const CaptureDoc& doc, const QImage& original, Library& library, Settings& settings,
                QObject* parent = nullptr);
    ~EditorModel() override;

    Library& library() const { return *library_; }
    Settings& settings() const { return *settings_; }

    // ---- the document and the edit protocol -------------------------------

    const CaptureDoc& doc() const { return doc_; }

    // (Re)starts the autosave timer: saveNow() 0.6 s after the last call.
    void scheduleSave() { autosave_.schedule(); }
    // Cancels a pending autosave and writes the record and thumbnail through the
    // library at once. On failure the user is told ("Couldn't save the
    // capture") and the edits stay in the model; the result says which.
    bool saveNow() { return autosave_.saveNow(); }
    // Whether an autosave is waiting.
    bool savePending() const { return autosave_.pending(); }

    // The undo history: no limit, never cleared while the model lives. The
    // editor hands it to its window's Undo and Redo commands; a dialog holds
    // one step open while it is up (EditHistory::Hold).
    QUndoStack& undo() const { return history_->stack(); }
    EditHistory& history() const { return *history_; }

    // Asks the views to redraw (redrawNeeded).
    void notify();

    // ---- named edits --------------------------------------------------------
    // Every change of the document goes through an operation of the model,
    // one undo step with the operation's name (edits made while one event is
    // handled join one step).

    // Adds a mark drawn with the current tool ("Add <tool>").
    void addMark(const Annotation& mark);
    // Adds marks made elsewhere (scenes, recipes, plans) as one step "Add Marks".
    void addMarks(const QList<Annotation>& marks);
    // Shows only `rect` of the canvas ("Crop"), or the whole canvas again ("Reset Crop").
    void crop(const QRectF& rect);
    void resetCrop();
    // Changes the frame effects ("Effects").
    void editEffects(const std::function<void(Effects&)>& change);
    // Takes the library's background mask `maskId` away from the picture
    // ("Remove Background"), or puts the whole picture back ("Restore Background").
    void useMask(const QUuid& maskId);
    void restoreBackground();
    // Makes `text` the alt text ("Describe").
    void setAltText(const QString& text);
    // Gives the marks named in `texts` their new texts ("Translate"). Returns
    // how many of them are still there; none makes no step.
    int applyTranslations(const QHash<QUuid, QString>& texts);

    // The canvas's gestures on marks: one step from the press to the release.
    enum class Gesture { move, resize, editText };
    // Opens the gesture's step ("Move", "Resize", "Edit Text"), at the press;
    // under `name` instead when one is given.
    void beginGesture(Gesture gesture, const QString& name = {});
    // Changes the mark `id` while a gesture runs: no step of its own, no save
    // and no redraw (the canvas repaints what the mark covers). False when
    // there is no such mark.
    bool dragMark(const QUuid& id, const std::function<void(Annotation&)>& change);
    // Ends a gesture: rebuilds, redraws and saves as after every change.
    void endGesture();
    // Takes away a mark drawn in the gesture that ends, without a step of its
    // own (the step that added it stays as it is), and ends the gesture.
    void dropMark(const QUuid& id);
    // Ends the Edit Text gesture on the text mark `id`: it keeps `text`, or
    // goes when `text` is empty (and then nothing stays selected).
    void commitText(const QUuid& id, const QString& text);

    // The results of the panels' work.
    // Adds the marks that hide the findings of a review ("Smart Redact"); then
    // nothing stays selected.
    void hideFindings(const QList<Annotation>& covers);
    // Puts the marks of a simplify run in place of those of an earlier run
    // ("Simplify"); then nothing stays selected.
    void placeSimplified(const QList<Annotation>& marks);
    // Removes every mark tagged "simplify" (one undo step "Remove Simplify", even when none).
    void removeSimplify();
    // Covers a line of the picture and puts its retyped label on top ("Edit Text").
    void retypeLine(const Annotation& cover, const Annotation& label);
    // Adds the marks planned for a request ("Ask: <request>"); then nothing stays selected.
    void placePlan(const QString& request, const QList<Annotation>& marks);

    // ---- pictures ----------------------------------------------------------

    // The captured picture, the working picture made of it, the pipeline key
    // that was made from, the pixellated copy behind blur marks and the base
    // sizes of marks (rebuilt at every change of the document).
    const WorkingPicture& picture() const { return picture_; }
    const QImage& base() const { return picture_.base(); }
    std::optional<QImage> pixelated() { return picture_.pixelated(); }
    // The canvas size: the cut size, turned with an odd number of quarter turns.
    QSizeF canvasSize() const { return Canvas::size(doc_); }

    // ---- tools, styles and stamps -------------------------------------------

    Tool tool() const { return tool_; }
    // Switches the tool: with nothing selected a different tool brings its
    // remembered style; Edit Text starts reading the text lines; redraws.
    void setTool(Tool tool);
    const Style& style() const { return style_; }
    // The stamp reference the stamp tool places.
    const QString& stamp() const { return stamp_; }

    // The style remembered for a tool in the settings, else its default style
    // at this picture's base sizes.
    Style rememberedStyle(Tool tool) const { return styles_.remembered(tool); }
    // Changes the current style, remembers it for the style tool and restyles
    // every selected mark as one undo step "Style".
    void setStyle(const std::function<void(Style&)>& change);
    void applyQuickStyle(const QuickStyle& quick);
    // Saves the current style for the style tool unless an equal one is saved.
    void saveQuickStyle();
    void deleteQuickStyle(const QuickStyle& quick);
    // The quick styles of the style tool, in stored order.
    QList<QuickStyle> quickStyles() const { return styles_.quickStyles(styleTool()); }
    // Makes `ref` the current stamp and restamps a selected stamp mark.
    void chooseStamp(const QString& ref);
    // Moves `ref` to the front of the recent stamps (at most 12).
    void rememberStamp(const QString& ref) { styles_.rememberStamp(ref); }
    // 1 + the largest number of the step marks; 1 when there is none.
    int nextStep() const { return MarkList::nextStep(doc_.annotations); }

    // ---- selection and arrangement ------------------------------------------

    std::optional<QUuid> selection() const { return selection_.primary(); }
    const QSet<QUuid>& selectedIDs() const { return selection_.ids(); }
    // The primary selected mark, when it exists.
    std::optional<Annotation> selected() const { return selection_.primaryIn(doc_.annotations); }
    void select(const std::optional<QUuid>& id);
    void toggleSelect(const QUuid& id);
    void selectMany(const QList<QUuid>& ids, bool adding);
    void selectAll();
    // Moves marks during a drag: no undo step, no save (the drag is a move
    // gesture: beginGesture() when it starts, endGesture() when it ends).
    void liveMove(const QSet<QUuid>& ids, QPointF by);
    void nudge(QPointF by);
    void deleteSelection();
    void duplicateSelection();
    void bringToFront();
    void sendToBack();

    // ---- pixel edits ----------------------------------------------------------

    // The eyedropper: the colour of the working picture under a canvas point
    // becomes the style colour.
    void pickColor(QPointF at);
    // Lifts a rectangle of pixels and shows it displaced (a patch mark).
    void movePixels(const QRectF& from, QPointF by);
    // Removes the band between two positions along the cut axis (columns with
    // the view state's cutVertical, else rows), in canvas pixels, in either
    // order, with the view state's cut edge.
    void cutOut(double from, double to);
    // Turns and mirrors the picture by one further step.
    void orient(const Orientation& step, const QString& name);
    PictureFilter filter() const { return doc_.pictureFilter(); }
    void setFilter(PictureFilter filter);

    // ---- export -------------------------------------------------------------

    // What export asks the user about (see ExportJob), flattened now; nothing
    // when the picture can't be flattened.
    std::optional<ExportJob> exportJob() { return ExportJob::flatten(base(), doc_, pixelated()); }

    // The crop when there is one, else the whole canvas.
    QRectF canvasRect() const { return Canvas::rect(doc_); }

    // ---- view state and the panels' objects ----------------------------------

    // The zoom and the cut-out tool's direction and edge.
    EditorViewState& view() const { return *view_; }

    // The state, signals and background work of the panels, each owned by the
    // model and changing the document only through its named operations.
    RedactionReview& review() const { return *review_; }
    BackgroundRemoval& backgroundRemoval() const { return *backgroundRemoval_; }
    SimplifyRun& simplifyRun() const { return *simplifyRun_; }
    TextLines& textLines() const { return *textLines_; }
    // The assistant's requests and descriptions on the document, and the
    // assistant they go to.
    AssistantRequests& requests() const { return *requests_; }

    // A transient message for the user: announced (messageShown) for the
    // window that shows the model to put on screen.
    void tell(const QString& text, const QString& symbol, double seconds);

protected:
    // The edit protocol of the operations (open to tests of the protocol itself).
    // The document for changing in place, between checkpoint() and changed().
    CaptureDoc& editDoc() { return doc_; }
    // Registers an undo step named `name` holding a copy of the whole document
    // (see EditHistory::checkpoint: the checkpoints of one event join one step).
    // Call it before the change it records.
    void checkpoint(const QString& name) { history_->checkpoint(name); }
    // After every change of the document: rebuilds the working picture when its
    // pipeline key changed (and then forgets the pixellated copy and the text
    // lines), drops vanished ids from the selection, redraws, and schedules the
    // autosave.
    void changed();

Q_SIGNALS:
    // The views are to redraw: after every change of the document, and after
    // changes of what the canvas shows besides it.
    void redrawNeeded();
    void docChanged();
    void toolChanged();
    void styleChanged();
    void stampChanged();
    void selectionChanged();
    void quickStylesChanged();
    // Every message the model has for the user, with how long it stays.
    void messageShown(const QString& text, const QString& symbol, double seconds);
    // After each save through the library, with its result.
    void saved(bool ok);

private:
    // Undo support: puts a stored document back (the history registers nothing meanwhile).
    void restore(const CaptureDoc& doc);
    void setStyleValue(const Style& style);
    // The tool whose remembered style the current style belongs to.
    Tool styleTool() const;

    Library* library_;
    Settings* settings_;
    RedactionReview* review_;
    BackgroundRemoval* backgroundRemoval_;
    SimplifyRun* simplifyRun_;
    TextLines* textLines_;
    AssistantRequests* requests_;
    EditorViewState* view_;

    CaptureDoc doc_;
    WorkingPicture picture_;
    StyleMemory styles_;
    Tool tool_ = Tool::arrow;
    QString stamp_;
    Style style_;
    MarkSelection selection_;
    EditHistory* history_;
    AutoSave autosave_;
};

}  // namespace pictova
