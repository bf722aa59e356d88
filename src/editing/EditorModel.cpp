#include "editing/EditorModel.h"

#include "editing/AssistantRequests.h"
#include "editing/BackgroundRemoval.h"
#include "editing/Library.h"
#include "model/Renderer.h"
#include "editing/RedactionReview.h"
#include "editing/Settings.h"
#include "editing/SimplifyRun.h"
#include "editing/TextLines.h"

#include <algorithm>

namespace pictova {

namespace {
constexpr int kSaveDelayMs = 600;
const QString kDefaultStamp = QStringLiteral("sf:checkmark.circle.fill");
}  // namespace

EditorModel::EditorModel(const CaptureDoc& doc, const QImage& original, QObject* parent)
    : EditorModel(doc, original, Library::shared(), Settings::shared(), parent) {}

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
      doc_(doc),
      original_(original),
      history_(new EditHistory(
          *this, [this]() -> const CaptureDoc& { return doc_; }, [this](const CaptureDoc& d) { restore(d); })) {
    if (!original_.isNull() && original_.format() != QImage::Format_RGBA8888_Premultiplied)
        original_ = original_.convertToFormat(QImage::Format_RGBA8888_Premultiplied);

    stamp_ = settings_->recentStamps().isEmpty() ? kDefaultStamp : settings_->recentStamps().first();

    appliedKey_ = doc_.pipelineKey();
    base_ = library_->working(doc_, original_);

    const double maxSide = std::max(original_.width(), original_.height());
    baseLineWidth_ = std::max(3.0, std::min(12.0, maxSide / 260));
    baseFontSize_ = std::max(18.0, std::min(64.0, maxSide / 40));

    style_ = rememberedStyle(tool_);

    saveWork_.setSingleShot(true);
    saveWork_.setInterval(kSaveDelayMs);
    connect(&saveWork_, &QTimer::timeout, this, [this] { saveNow(); });
}

EditorModel::~EditorModel() {
    // A pending autosave of a model that has gone does nothing.
    saveWork_.stop();
}

// ---- the edit protocol ------------------------------------------------------

void EditorModel::restore(const CaptureDoc& doc) {
    doc_ = doc;
    changed();
}

void EditorModel::changed() {
    const QString key = doc_.pipelineKey();
    if (key != appliedKey_) {
        appliedKey_ = key;
        base_ = library_->working(doc_, original_);
        pixelCache_.reset();
        textLines_->setLines(std::nullopt);
        review_->pictureRebuilt();
    }

    QSet<QUuid> existing;
    for (const Annotation& a : doc_.annotations) existing.insert(a.id);
    bool selectionMoved = false;
    if (selection_ && !existing.contains(*selection_)) {
        selection_.reset();
        selectionMoved = true;
    }
    if (!existing.contains(selectedIDs_)) {
        selectedIDs_.intersect(existing);
        selectionMoved = true;
    }
    Q_EMIT docChanged();
    if (selectionMoved) Q_EMIT selectionChanged();

    notify();
    scheduleSave();
}

void EditorModel::notify() { Q_EMIT redrawNeeded(); }

void EditorModel::scheduleSave() { saveWork_.start(); }

bool EditorModel::saveNow() {
    saveWork_.stop();
    const bool ok = library_->save(doc_, base_, true, true);
    Q_EMIT saved(ok);
    if (!ok) tell(QStringLiteral("Couldn't save the capture"), QStringLiteral("exclamationmark.triangle.fill"), 1.4);
    return ok;
}

void EditorModel::tell(const QString& text, const QString& symbol, double seconds) {
    Q_EMIT messageShown(text, symbol, seconds);
}

QRectF EditorModel::canvasRect() const {
    if (doc_.crop) return *doc_.crop;
    return QRectF(QPointF(0, 0), canvasSize());
}

void EditorModel::setAssistant(AssistantServices services) {
    assistant_ = AssistantServices::completed(std::move(services));
}

std::optional<ExportJob> EditorModel::exportJob() {
    const std::optional<QImage> flat = Renderer::flatten(base_, doc_, pixelated(), true);
    if (!flat) return std::nullopt;
    return ExportJob::of(*flat, doc_);
}

QSizeF EditorModel::canvasSize() const {
    const QSizeF cut = doc_.cutSize();
    return doc_.orientationOrIdentity().quarterTurns() % 2 ? cut.transposed() : cut;
}

// ---- view state ---------------------------------------------------------------

namespace {
// Assigns and announces when the value really changes.
template <class T, class Signal>
void assign(EditorModel* model, T& field, const T& value, Signal signal) {
    if (field == value) return;
    field = value;
    Q_EMIT(model->*signal)();
}
}  // namespace

void EditorModel::setZoom(double zoom) { assign(this, zoom_, zoom, &EditorModel::zoomChanged); }
void EditorModel::setCutVertical(bool on) { assign(this, cutVertical_, on, &EditorModel::cutVerticalChanged); }
void EditorModel::setCutEdge(Cut::Edge edge) { assign(this, cutEdge_, edge, &EditorModel::cutEdgeChanged); }

}  // namespace pictova
