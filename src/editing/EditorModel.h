#pragma once
// The editing state of one open capture: the document, the captured and the
// working pictures, the current tool and style, the selection, the state of the
// long-running operations, the undo history and the pending autosave.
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
// protocol, undo, autosave), EditorModelStyles.cpp (tools, styles, stamps),
// EditorModelSelection.cpp (selection and arrangement), EditorModelPixels.cpp
// (pixel edits), EditorModelTextLines.cpp (the picture's text lines),
// EditorModelEdits.cpp (the named edits of the views and the canvas's
// gestures), EditorModelAssistant.cpp (requests and descriptions), EditorModelSimplify.cpp
// (simplify and background removal), EditorModelRedaction.cpp (reviewing
// private information) and EditorModelExport.cpp (export).

#include "editing/AssistantServices.h"
#include "editing/AssistantTypes.h"
#include "editing/QuickStyle.h"
#include "editing/Tool.h"
#include "model/CaptureDoc.h"
#include "model/Redactor.h"
#include "platform/SavePanelRequest.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <functional>
#include <optional>

class QUndoStack;
class QUndoCommand;

namespace pictova {

class Library;
class Settings;

class EditorModel : public QObject {
    Q_OBJECT

public:
    // One recognised line of text of the working picture.
    struct TextLine {
        QRectF rect;  // pixels of the picture it was read from
        QString text;
        RGBA ink;
        RGBA paper;

        bool operator==(const TextLine& o) const {
            return sameRect(rect, o.rect) && text == o.text && ink == o.ink && paper == o.paper;
        }
    };

    // A model for `doc` and its captured picture as stored (`original`), saved
    // into the shared library with the shared settings.
    EditorModel(const CaptureDoc& doc, const QImage& original, QObject* parent = nullptr);
    // The same with a library and settings of the caller's (tests, runners);
    // both must outlive the model.
    EditorModel(const CaptureDoc& doc, const QImage& original, Library& library, Settings& settings,
                QObject* parent = nullptr);
    ~EditorModel() override;

    Library& library() const { return *library_; }
    Settings& settings() const { return *settings_; }

    // The assistant the requests and descriptions go to: none (the rules
    // only) until one is given; members left empty keep their defaults.
    const AssistantServices& assistant() const { return assistant_; }
    void setAssistant(AssistantServices services);

    // ---- the document and the edit protocol -------------------------------

    const CaptureDoc& doc() const { return doc_; }

    // Keeps the step that checkpoints join open while it lives, so that all
    // a dialog changes while it is up is one step (a colour panel reports
    // many colours on the way to the one the user keeps). It starts a step of
    // its own. Undo and redo meanwhile still end the step they find open.
    class StepHold {
    public:
        explicit StepHold(EditorModel& model);
        // Ends the hold; what it recorded stays one step.
        ~StepHold();
        StepHold(const StepHold&) = delete;
        StepHold& operator=(const StepHold&) = delete;
        // Takes back the step made during the hold, with its changes, and
        // leaves no trace of it in the history (no redo either), when it is
        // still the newest step; otherwise leaves the history alone.
        void discard();

    private:
        void end();
        QPointer<EditorModel> model_;
    };
    // (Re)starts the autosave timer: saveNow() 0.6 s after the last call.
    void scheduleSave();
    // Cancels a pending autosave and writes the record and thumbnail through the
    // library at once. On failure the user is told ("Couldn't save the
    // capture") and the edits stay in the model; the result says which.
    bool saveNow();
    // Whether an autosave is waiting.
    bool savePending() const { return saveWork_.isActive(); }

    // The undo history: no limit, never cleared while the model lives. The
    // editor hands it to its window's Undo and Redo commands.
    QUndoStack& undo() const { return *undo_; }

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
    // Opens the gesture's step ("Move", "Resize", "Edit Text"), at the press.
    void beginGesture(Gesture gesture);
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

    // ---- pictures ----------------------------------------------------------

    // The captured picture as stored in the library; never changed.
    const QImage& original() const { return original_; }
    // The working picture: `original` with mask, cuts, orientation and filter.
    const QImage& base() const { return base_; }
    // The pipeline key `base` was made from.
    const QString& appliedKey() const { return appliedKey_; }
    // The pixellated copy of `base` behind blur marks, made on first use and
    // kept until `base` is rebuilt; nothing when it can't be made.
    std::optional<QImage> pixelated();
    // The canvas size: the cut size, turned with an odd number of quarter turns.
    QSizeF canvasSize() const;

    // Default line width and font size of marks, from the captured picture's size.
    double baseLineWidth() const { return baseLineWidth_; }
    double baseFontSize() const { return baseFontSize_; }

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
    Style rememberedStyle(Tool tool) const;
    // Changes the current style, remembers it for the style tool and restyles
    // every selected mark as one undo step "Style".
    void setStyle(const std::function<void(Style&)>& change);
    void applyQuickStyle(const QuickStyle& quick);
    // Saves the current style for the style tool unless an equal one is saved.
    void saveQuickStyle();
    void deleteQuickStyle(const QuickStyle& quick);
    // The quick styles of the style tool, in stored order.
    QList<QuickStyle> quickStyles() const;
    // Makes `ref` the current stamp and restamps a selected stamp mark.
    void chooseStamp(const QString& ref);
    // Moves `ref` to the front of the recent stamps (at most 12).
    void rememberStamp(const QString& ref);
    // 1 + the largest number of the step marks; 1 when there is none.
    int nextStep() const;

    // ---- selection and arrangement ------------------------------------------

    std::optional<QUuid> selection() const { return selection_; }
    const QSet<QUuid>& selectedIDs() const { return selectedIDs_; }
    // The primary selected mark, when it exists.
    std::optional<Annotation> selected() const;
    void select(const std::optional<QUuid>& id);
    void toggleSelect(const QUuid& id);
    void selectMany(const QList<QUuid>& ids, bool adding);
    void selectAll();
    // Moves marks during a drag: no undo step, no save (the canvas
    // checkpoints when the drag starts and calls changed() when it ends).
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
    // cutVertical, else rows), in canvas pixels, in either order.
    void cutOut(double from, double to);
    // Turns and mirrors the picture by one further step.
    void orient(const Orientation& step, const QString& name);
    PictureFilter filter() const { return doc_.pictureFilter(); }
    void setFilter(PictureFilter filter);

    bool cutVertical() const { return cutVertical_; }
    void setCutVertical(bool on);
    Cut::Edge cutEdge() const { return cutEdge_; }
    void setCutEdge(Cut::Edge edge);

    // ---- export -------------------------------------------------------------

    // What export asks the user about: the finished picture, flattened now
    // (edits made while the panel is up don't reach the file), and the save
    // panel's request offering PNG, JPEG or PDF at 100, 75, 50 or 25 %.
    // Nothing when the picture can't be flattened.
    struct ExportJob {
        QImage picture;
        SavePanel::Request request;
    };
    std::optional<ExportJob> exportJob();
    // A message for the user, as tell() takes it.
    struct Message {
        QString text;
        QString symbol;
    };
    // Writes the job's picture where the user answered, at the size chosen
    // (full size when the choice is out of range), in the format the file
    // name's extension names; says whether it was saved.
    static Message writeExport(const QImage& picture, const SavePanel::Answer& answer);
    // A one-page PDF whose page is the picture's size, one pixel per point.
    static std::optional<QByteArray> pdf(const QImage& picture);
    // "100%  (1201 × 801)" and the like, one per export scale.
    static QStringList sizeTitles(QSize picture);
    static const QList<double>& exportScales();
    // The file's bytes: `picture` scaled by `scale` (below 1 only), encoded by
    // the path's extension in any case: JPEG for jpg and jpeg, PDF for pdf,
    // PNG for anything else. Nothing when it can't be encoded.
    static std::optional<QByteArray> exportData(const QImage& picture, double scale, const QString& path);

    // ---- text lines -----------------------------------------------------------

    // The lines of text of a picture with their ink and paper colours, in
    // reading order. Blocks; run it off the main thread.
    static QList<TextLine> findLines(const QImage& picture);
    // Starts reading the working picture's lines in the background unless they
    // are known or being read. Lines of a picture rebuilt meanwhile are dropped.
    void scanTextLines();
    // Hands the working picture's lines to `done`: at once when they are known,
    // else once they have been read in the background (and stored). When the
    // picture is rebuilt during the reading, the new picture is read. `done` is
    // not called when the model has gone by then.
    void ensureTextLines(std::function<void(const QList<TextLine>&)> done);
    // Retypes a line of the picture: a cover in its paper colour and an
    // editable text mark with its words in its ink colour (one undo step "Edit
    // Text"). The line leaves textLines; the label is selected and returned.
    QUuid replaceText(const TextLine& line);
    // Copies the text of the finished picture (marks included) to the
    // clipboard and says so, or says that there is none.
    void grabText();
    const std::optional<QList<TextLine>>& textLines() const { return textLines_; }
    void setTextLines(const std::optional<QList<TextLine>>& lines);
    bool scanningLines() const { return scanningLines_; }
    void setScanningLines(bool on) { scanningLines_ = on; }

    // ---- requests and descriptions ----------------------------------------------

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

    // The crop when there is one, else the whole canvas.
    QRectF canvasRect() const;

    // ---- simplify and background removal ------------------------------------------

    // Redraws the working picture as flat blocks and word bars (marks tagged
    // "simplify", replacing those of an earlier run) in the background.
    void simplify();
    bool hasSimplifyMarks() const;
    // Removes every mark tagged "simplify" (one undo step, even when none).
    void removeSimplify();
    // Fills bgColor from the captured picture's border unless it holds a colour
    // or a detection runs. The result is taken only while no colour has been
    // chosen meanwhile; bgDetecting ends either way, also when none is found.
    void detectBackgroundColor();
    // Makes a background mask of the captured picture in the background with
    // the current settings, stores it in the library and points the document at it.
    void removeBackground();

    // ---- reviewing private information ---------------------------------------------

    // Searches the working picture in the background and opens the review with
    // what is neither covered nor outside the crop. A review whose picture is
    // rebuilt is scanned again, so its findings always lie on the current picture.
    void scanForRedaction();
    void toggleFinding(const QUuid& id);
    void setFindings(Redactor::Category category, bool include);
    // Hides every included finding (one undo step "Smart Redact") and ends the review.
    void applyRedaction();
    // Ends the review without hiding anything: the findings go, a running scan
    // stops counting (its result is dropped when it arrives), and the next
    // scanForRedaction() starts afresh. Redraws.
    void endRedactionReview();
    // The rectangles that hide what lies under them: blur marks and filled boxes.
    static QList<QRectF> coverRects(const CaptureDoc& doc);
    // The findings, in order, that meet `canvas` and that no cover holds once
    // shrunk by 2 pixels on every side.
    static QList<Redactor::Finding> reviewable(const QList<Redactor::Finding>& found, const QRectF& canvas,
                                               const QList<QRectF>& covers);

    // ---- view state and the long-running operations' state -------------------

    double zoom() const { return zoom_; }
    void setZoom(double zoom);

    const std::optional<QList<Redactor::Finding>>& redactFindings() const { return redactFindings_; }
    // Also redraws.
    void setRedactFindings(const std::optional<QList<Redactor::Finding>>& findings);
    bool redactScanning() const { return redactScanning_; }
    void setRedactScanning(bool on);
    bool redactSolid() const { return redactSolid_; }
    void setRedactSolid(bool on);

    bool simplifyBusy() const { return simplifyBusy_; }
    void setSimplifyBusy(bool on);
    bool simplifyWhole() const { return simplifyWhole_; }
    void setSimplifyWhole(bool on);
    bool simplifyMatchText() const { return simplifyMatchText_; }
    void setSimplifyMatchText(bool on);

    bool bgBusy() const { return bgBusy_; }
    void setBgBusy(bool on);
    bool bgSubject() const { return bgSubject_; }
    void setBgSubject(bool on);
    double bgTolerance() const { return bgTolerance_; }
    void setBgTolerance(double tolerance);
    bool bgConnected() const { return bgConnected_; }
    void setBgConnected(bool on);
    const std::optional<RGBA>& bgColor() const { return bgColor_; }
    void setBgColor(const std::optional<RGBA>& color);
    // A background colour detection runs.
    bool bgDetecting() const { return bgDetecting_; }

    // A transient message for the user: announced (messageShown) for the
    // window that shows the model to put on screen.
    void tell(const QString& text, const QString& symbol, double seconds);

protected:
    // The edit protocol of the operations (open to tests of the protocol itself).
    // The document for changing in place, between checkpoint() and changed().
    CaptureDoc& editDoc() { return doc_; }
    // Registers an undo step named `name` holding a copy of the whole document.
    // Every checkpoint made while one event is handled joins one step, which
    // restores the oldest copy and carries the newest name. Call it before the
    // change it records.
    void checkpoint(const QString& name);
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
    void zoomChanged();
    void cutVerticalChanged();
    void cutEdgeChanged();
    void textLinesChanged();
    void redactFindingsChanged();
    void redactScanningChanged();
    void redactSolidChanged();
    void simplifyBusyChanged();
    void simplifyWholeChanged();
    void simplifyMatchTextChanged();
    void bgBusyChanged();
    void bgSubjectChanged();
    void bgToleranceChanged();
    void bgConnectedChanged();
    void bgColorChanged();
    void bgDetectingChanged();
    // Every message the model has for the user, with how long it stays.
    void messageShown(const QString& text, const QString& symbol, double seconds);
    // After each save through the library, with its result.
    void saved(bool ok);

private:
    class Step;
    friend class Step;

    // The background passes of the long-running operations; each starts again
    // on the new picture when the working picture is rebuilt before it ends.
    void runSimplify(bool whole, bool matchText);
    void runRedactionScan();
    // After the working picture has been rebuilt: an open review is scanned again.
    void reviewAfterRebuild();

    // Undo support: puts a stored document back without registering anything.
    void restore(const CaptureDoc& doc);
    void closeUndoGroup();
    void setStyleValue(const Style& style);
    // The tool whose remembered style the current style belongs to.
    Tool styleTool() const;

    Library* library_;
    Settings* settings_;
    AssistantServices assistant_ = AssistantServices::unavailable();

    CaptureDoc doc_;
    Tool tool_ = Tool::arrow;
    QString stamp_;
    double baseLineWidth_ = 3;
    double baseFontSize_ = 18;
    Style style_;
    std::optional<QUuid> selection_;
    QSet<QUuid> selectedIDs_;
    double zoom_ = 1;
    std::optional<QList<Redactor::Finding>> redactFindings_;
    bool redactScanning_ = false;
    bool redactSolid_ = false;
    // Counts reviews; a scan hands back its findings only to the review it was
    // started for.
    quint64 redactReview_ = 0;
    QImage original_;
    QImage base_;
    QString appliedKey_;
    std::optional<QImage> pixelCache_;
    bool cutVertical_ = false;
    Cut::Edge cutEdge_ = Cut::Edge::zigzag;
    QUndoStack* undo_;
    QTimer saveWork_;
    bool simplifyBusy_ = false;
    bool simplifyWhole_ = true;
    bool simplifyMatchText_ = true;
    bool bgBusy_ = false;
    bool bgSubject_ = false;
    double bgTolerance_ = 0.08;
    bool bgConnected_ = true;
    std::optional<RGBA> bgColor_;
    bool bgDetecting_ = false;
    std::optional<QList<TextLine>> textLines_;
    bool scanningLines_ = false;

    // The undo step the checkpoints of the current event join, if still open.
    const QUndoCommand* openStep_ = nullptr;
    bool pushing_ = false;
    bool closePending_ = false;
    // Live StepHolds: while any does, the open step stays open past the event.
    int holds_ = 0;
    bool restoring_ = false;
};

}  // namespace pictova
