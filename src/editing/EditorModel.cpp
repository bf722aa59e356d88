/*
 * Builds the model and carries out the part its edits share. The history and the autosave get the
 * document through callbacks, so they read it as it is when they ask. After a change, changed()
 * brings the picture, the selection, the views and the pending save up to date, in that order.
 * Undo and redo come in through restore() and take the same path.
 */
#include "editing/EditorModel.h"

#include "editing/AssistantRequests.h"
#include "editing/BackgroundRemoval.h"
#include "core/Library.h"
#include "editing/RedactionReview.h"
#include "core/Settings.h"
#include "editing/SimplifyRun.h"
#include "editing/TextLines.h"

namespace pictova {

// Members are built in declaration order: the panels' objects get *this before doc_ exists, so
// their constructors may keep the reference but must not read the document. picture_ comes before
// styles_, which needs its base sizes.
EditorModel::EditorModel(const CaptureDoc& doc, const QImage& original, Library& library, Settings& settings,
                         QObject* parent)
    : QObject(parent),
      library_(&library),
      settings_(&settings),
      review_(new RedactionReview(*this)),
      backgroundRemoval_(new BackgroundRemoval(*this)),
      simplifyRun_(new SimplifyRun(*this)),
      textLines_(new TextLines(*this)),
      requests_(new AssistantRequests(*this)),
      view_(new EditorViewState(this)),
      doc_(doc),
      picture_(original, doc, library),
      styles_(settings, picture_.baseLineWidth(), picture_.baseFontSize()),
      history_(new EditHistory(
          *this, [this]() -> const CaptureDoc& { return doc_; }, [this](const CaptureDoc& d) { restore(d); })),
      autosave_(library, [this]() -> const CaptureDoc& { return doc_; }, [this]() -> const QImage& { return base(); }) {
    stamp_ = styles_.lastStamp();
    style_ = rememberedStyle(tool_);

    connect(&autosave_, &AutoSave::saved, this, [this](bool ok) {
        Q_EMIT saved(ok);
        if (!ok) tell(QStringLiteral("Couldn't save the capture"), QStringLiteral("exclamationmark.triangle.fill"), 1.4);
    });
}

EditorModel::~EditorModel() {
    // A pending autosave of a model that has gone does nothing.
    autosave_.cancel();
}

// ---- the edit protocol ------------------------------------------------------

void EditorModel::restore(const CaptureDoc& doc) {
    doc_ = doc;
    changed();
}

void EditorModel::changed() {
    if (picture_.update(doc_)) {
        textLines_->setLines(std::nullopt);
        review_->pictureRebuilt();
    }

    // Pruned before any signal goes out, so that listeners of docChanged() find no selected id
    // whose mark is gone.
    const bool selectionMoved = selection_.prune(doc_.annotations);
    Q_EMIT docChanged();
    if (selectionMoved) Q_EMIT selectionChanged();

    notify();
    scheduleSave();
}

void EditorModel::notify() { Q_EMIT redrawNeeded(); }

void EditorModel::tell(const QString& text, const QString& symbol, double seconds) {
    Q_EMIT messageShown(text, symbol, seconds);
}

}  // namespace pictova
