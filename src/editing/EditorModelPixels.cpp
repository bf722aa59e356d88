// Edits that act on the picture's pixels rather than on one mark: the
// eyedropper, moving pixels, cutting out bands, turning and mirroring, colour
// filters, and the pixellated copy behind blur marks.

#include "editing/EditorModel.h"
#include "model/Marks.h"

#include "model/Masker.h"
#include "model/Renderer.h"

#include <cmath>

namespace pictova {

namespace {

// A canvas point carried back into the picture before orientation (after the
// earlier cuts): the mirror undone first, then the quarter turns.
QPointF unorient(QPointF p, const Orientation& o, QSizeF canvas) {
    const double cw = canvas.width(), ch = canvas.height();
    double x = o.flipped ? cw - p.x() : p.x();
    const double y = p.y();
    switch (o.quarterTurns()) {
    case 1: return QPointF(y, cw - x);
    case 2: return QPointF(cw - x, ch - y);
    case 3: return QPointF(ch - y, x);
    default: return QPointF(x, y);
    }
}

// Whether every tested coordinate of the mark lies strictly inside (a, b)
// along the cut axis: a mark wholly inside a removed band goes with it.
bool insideBand(const Annotation& mark, bool vertical, double a, double b) {
    auto inside = [&](QPointF p) {
        const double v = vertical ? p.x() : p.y();
        return v > a && v < b;
    };
    switch (mark.kind) {
    case Annotation::Kind::text:
    case Annotation::Kind::step: return inside(mark.start);
    case Annotation::Kind::pen:
        if (mark.points.isEmpty()) return false;
        for (QPointF p : mark.points)
            if (!inside(p)) return false;
        return true;
    default: return inside(mark.start) && inside(mark.end);
    }
}

}  // namespace

void EditorModel::pickColor(QPointF at) {
    const std::optional<RGBA> picked = Masker::color(base_, at);
    if (!picked) return;
    const RGBA color = *picked;
    setStyle([color](Style& s) { s.color = color; });
    tell(QString::asprintf("Picked #%02X%02X%02X", int(color.r * 255), int(color.g * 255), int(color.b * 255)),
         QStringLiteral("eyedropper"), 1.4);
}

void EditorModel::movePixels(const QRectF& from, QPointF by) {
    const QRectF box = from.normalized();
    // A rectangle that is not made of plain numbers lifts nothing.
    if (!std::isfinite(box.x()) || !std::isfinite(box.y()) || !std::isfinite(box.width()) ||
        !std::isfinite(box.height()) || !std::isfinite(by.x()) || !std::isfinite(by.y()))
        return;
    if (!(box.width() >= 3 && box.height() >= 3)) return;
    if (!(std::abs(by.x()) + std::abs(by.y()) >= 2)) return;

    checkpoint(QStringLiteral("Move Pixels"));
    Annotation patch = Marks::stroke(Annotation::Kind::patch, box.topLeft(), box.bottomRight(), RGBA(1, 1, 1, 1));
    patch.points = {by};
    doc_.annotations.append(patch);
    changed();
    select(patch.id);
}

void EditorModel::cutOut(double from, double to) {
    const QSizeF canvas = canvasSize();
    const double extent = cutVertical_ ? canvas.width() : canvas.height();
    const double a = std::round(std::max(0.0, std::min(from, to)));
    const double b = std::round(std::min(std::max(from, to), extent));
    const double w = b - a;
    // At least 2 pixels go, and more than 4 stay.
    if (!(w >= 2 && w < extent - 4)) return;

    // The band as stored: in the picture before orientation, after the earlier cuts.
    const QRectF band = cutVertical_ ? QRectF(a, 0, w, canvas.height()) : QRectF(0, a, canvas.width(), w);
    const Orientation o = doc_.orientationOrIdentity();
    const QRectF mapped =
        QRectF(unorient(band.topLeft(), o, canvas), unorient(band.bottomRight(), o, canvas)).normalized();
    Cut cut;
    cut.edge = cutEdge_;
    if (std::abs(mapped.height() - doc_.cutSize().height()) < 1) {
        cut.vertical = true;
        cut.start = mapped.left();
        cut.end = mapped.right();
    } else {
        cut.vertical = false;
        cut.start = mapped.top();
        cut.end = mapped.bottom();
    }

    checkpoint(QStringLiteral("Cut Out"));
    QList<Cut> cuts = doc_.cutList();
    cuts.append(cut);
    doc_.cuts = cuts;

    // Marks and the crop live on the canvas: they close up across the band there.
    Cut onCanvas;
    onCanvas.vertical = cutVertical_;
    onCanvas.start = a;
    onCanvas.end = b;
    onCanvas.edge = cutEdge_;
    QList<Annotation> kept;
    for (const Annotation& mark : doc_.annotations)
        if (!insideBand(mark, cutVertical_, a, b)) kept.append(onCanvas.map(mark));
    doc_.annotations = kept;
    if (doc_.crop) {
        const QRectF crop = onCanvas.map(*doc_.crop);
        if (crop.width() < 2 || crop.height() < 2)
            doc_.crop.reset();
        else
            doc_.crop = crop;
    }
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

std::optional<QImage> EditorModel::pixelated() {
    if (pixelCache_) return pixelCache_;
    // When it can't be made the cache stays empty and the next use tries again.
    std::optional<QImage> made = Renderer::pixelated(base_);
    if (made) pixelCache_ = made;
    return made;
}

}  // namespace pictova
