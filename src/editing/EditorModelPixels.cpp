// Edits that act on the picture's pixels rather than on one mark: the
// eyedropper, moving pixels, cutting out bands, turning and mirroring, colour
// filters, and the pixellated copy behind blur marks.

#include "editing/EditorModel.h"

#include "model/CanvasCut.h"
#include "model/Masker.h"

namespace pictova {

void EditorModel::pickColor(QPointF at) {
    const std::optional<RGBA> picked = Masker::color(picture_.base(), at);
    if (!picked) return;
    const RGBA color = *picked;
    setStyle([color](Style& s) { s.color = color; });
    tell(QString::asprintf("Picked #%02X%02X%02X", int(color.r * 255), int(color.g * 255), int(color.b * 255)),
         QStringLiteral("eyedropper"), 1.4);
}

void EditorModel::movePixels(const QRectF& from, QPointF by) {
    const std::optional<Annotation> patch = MarkList::patch(from, by);
    if (!patch) return;

    checkpoint(QStringLiteral("Move Pixels"));
    doc_.annotations.append(*patch);
    changed();
    select(patch->id);
}

void EditorModel::cutOut(double from, double to) {
    const std::optional<CanvasCut::Band> band = CanvasCut::band(doc_, view_->cutVertical(), view_->cutEdge(), from, to);
    if (!band) return;

    checkpoint(QStringLiteral("Cut Out"));
    QList<Cut> cuts = doc_.cutList();
    cuts.append(band->stored);
    doc_.cuts = cuts;

    // Marks and the crop live on the canvas: they close up across the band there.
    doc_.annotations = CanvasCut::closeUp(doc_.annotations, band->onCanvas);
    if (doc_.crop) doc_.crop = CanvasCut::closeUp(*doc_.crop, band->onCanvas);
    changed();
}

void EditorModel::orient(const Orientation& step, const QString& name) {
    const QSizeF canvas = canvasSize();
    checkpoint(name);
    doc_.orientation = doc_.orientationOrIdentity().then(step);
    for (Annotation& mark : doc_.annotations) mark = step.map(mark, canvas);
    if (doc_.crop) doc_.crop = step.map(*doc_.crop, canvas);
    changed();
}

void EditorModel::setFilter(PictureFilter filter) {
    checkpoint(QStringLiteral("Filter"));
    if (filter == PictureFilter::none)
        doc_.filter.reset();
    else
        doc_.filter = pictureFilterName(filter);
    changed();
}

}  // namespace pictova
