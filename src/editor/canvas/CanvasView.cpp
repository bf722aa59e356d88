#include "editor/canvas/CanvasView.h"

#include "platform/PaintArea.h"

#include "core/AppMode.h"
#include "editor/canvas/CanvasGeometry.h"
#include "editor/canvas/CanvasOverlays.h"
#include "model/MarkList.h"
#include "model/MarkTraits.h"
#include "model/Renderer.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace pictova {

namespace {

namespace G = CanvasGeometry;
using DragAction = CanvasGesture::Drag::Action;

// Two squares of 16 points in white 0.92 and 0.84, repeated by the brush.
const QBrush& checkerBrush() {
    static const QBrush brush = [] {
        QImage tile(32, 32, QImage::Format_RGB32);
        tile.fill(QColor::fromRgbF(0.92f, 0.92f, 0.92f));
        QPainter p(&tile);
        const QColor dark = QColor::fromRgbF(0.84f, 0.84f, 0.84f);
        p.fillRect(0, 0, 16, 16, dark);
        p.fillRect(16, 16, 16, 16, dark);
        return QBrush(tile);
    }();
    return brush;
}

bool hasEraseMarks(const CaptureDoc& doc) {
    for (const Annotation& a : doc.annotations)
        if (a.kind == Annotation::Kind::erase) return true;
    return false;
}

}  // namespace

CanvasView::CanvasView(EditorModel& model, QWidget* parent)
    : QWidget(parent), model_(model), gesture_(model, *this) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    connect(&model_, &EditorModel::redrawNeeded, this, &CanvasView::modelChanged);
    connect(&model_, &EditorModel::toolChanged, this, &CanvasView::syncCursor);
    syncSize();
    syncCursor();
}

// Nothing the model announces reaches a canvas being taken down.
CanvasView::~CanvasView() { disconnect(&model_, nullptr, this, nullptr); }

void CanvasView::modelChanged() {
    backdropSplit_ = -1;
    syncSize();
    layoutTextField();
    update();
}

void CanvasView::syncSize() {
    const QRectF c = canvas();
    const QSize size(std::max(1, int(std::ceil(c.width() * magnification_ - 1e-6))),
                     std::max(1, int(std::ceil(c.height() * magnification_ - 1e-6))));
    if (size != this->size()) resize(size);
}

void CanvasView::syncCursor() { setCursor(model_.tool() == Tool::select ? Qt::ArrowCursor : Qt::CrossCursor); }

QSize CanvasView::sizeHint() const { return size(); }

void CanvasView::setMagnification(double m) {
    if (!std::isfinite(m) || m <= 0 || m == magnification_) return;
    magnification_ = m;
    backdropSplit_ = -1;
    syncSize();
    layoutTextField();
    update();
}

double CanvasView::zoomFactor() const { return G::zoomFactor(magnification_); }

QRectF CanvasView::canvas() const { return G::canvasRect(model_.doc()); }

QPointF CanvasView::toPicture(QPointF view) const { return view / magnification_ + canvas().topLeft(); }

QPointF CanvasView::toView(QPointF picture) const { return (picture - canvas().topLeft()) * magnification_; }

QRectF CanvasView::toView(const QRectF& picture) const {
    return QRectF(toView(picture.topLeft()), picture.size() * magnification_);
}

std::optional<Annotation> CanvasView::hit(QPointF p) const {
    const std::optional<int> i = G::hit(model_.doc(), p, zoomFactor());
    if (!i) return std::nullopt;
    return model_.doc().annotations[*i];
}

void CanvasView::forgetBackdrop() {
    backdropSplit_ = -1;
    backdrop_ = QImage();
}

int CanvasView::indexOf(const QUuid& id) const { return int(MarkList::indexOf(model_.doc().annotations, id)); }

// ---- mouse events -------------------------------------------------------------

void CanvasView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    press(event->position(), event->modifiers(), 1);
}

// The second press of a double click arrives as its own event.
void CanvasView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
    press(event->position(), event->modifiers(), 2);
}

void CanvasView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    gesture_.dragTo(toPicture(event->position()), event->modifiers() & Qt::ShiftModifier);
}

void CanvasView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    gesture_.release();
}

void CanvasView::press(QPointF viewPoint, Qt::KeyboardModifiers mods, int clicks) {
    setFocus(Qt::MouseFocusReason);
    commitText();
    gesture_.press(toPicture(viewPoint), mods, clicks);
}

// ---- painting -----------------------------------------------------------------

// Only the exposed area is painted. The picture comes from a copy scaled once
// per magnification when it is shown smaller than its pixels, and from the
// visible part of the picture otherwise; marks that can't reach the area are
// skipped.
void CanvasView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect area = event->rect().intersected(rect());
    if (area.isEmpty()) return;
    paintRatio_ = PaintArea::ratio(p);
    p.setClipRegion(event->region());

    const bool erasing = hasEraseMarks(model_.doc());
    const int split = erasing ? -1 : backdropSplit();
    if (split >= 0 && ensureBackdrop(split, area)) {
        const qreal ratio = paintRatio_;
        const QRect source = area.translated(-backdropRect_.topLeft());
        p.drawImage(QRectF(area), backdrop_,
                    QRectF(source.x() * ratio, source.y() * ratio, source.width() * ratio, source.height() * ratio));
        paintMarks(p, area, split);
        CanvasOverlays::paint(p, *this);
        return;
    }
    backdropSplit_ = -1;

    paintBackdrop(p, area);
    if (erasing) {
        // Eraser marks clear what lies under them, so the picture and its
        // marks are made in a layer of their own and then laid on the backdrop.
        const qreal ratio = paintRatio_;
        QImage layer(area.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(ratio);
        layer.fill(Qt::transparent);
        QPainter lp(&layer);
        lp.translate(-area.topLeft());
        paintPicture(lp, area);
        paintMarks(lp, area);
        lp.end();
        p.drawImage(area.topLeft(), layer);
    } else {
        paintPicture(p, area);
        paintMarks(p, area);
    }
    CanvasOverlays::paint(p, *this);
}

// What lies behind the picture: nothing in documentation mode, else the
// checkerboard wherever the picture can be seen through.
void CanvasView::paintBackdrop(QPainter& p, const QRect& area) {
    if (AppMode::docs()) p.fillRect(area, palette().color(QPalette::Window));
    else if (hasEraseMarks(model_.doc()) || !pictureOpaque()) p.fillRect(area, checkerBrush());
}

int CanvasView::backdropSplit() const {
    const std::optional<CanvasGesture::Drag>& drag = gesture_.drag();
    if (!drag) return -1;
    switch (drag->action) {
    case DragAction::create:
    case DragAction::move:
    case DragAction::handle:
    case DragAction::scale: break;
    default: return -1;
    }
    const int i = indexOf(drag->id);
    // Lenses and fills show blurred areas as they look, and lenses solid marks
    // too: a dragged blur, or a solid mark with a lens below it, changes marks
    // that the backdrop would keep.
    if (i < 0) return -1;
    const QList<Annotation>& marks = model_.doc().annotations;
    if (marks[i].kind == Annotation::Kind::blur) return -1;
    if (Renderer::isSolid(marks[i]))
        for (int j = 0; j < i; ++j)
            if (traitsOf(marks[j].kind).sees == MarkSees::all) return -1;
    return i;
}

// Keeps a backdrop of the visible canvas for the dragged mark; false when
// the area to paint lies outside it.
bool CanvasView::ensureBackdrop(int split, const QRect& area) {
    const qreal ratio = paintRatio_;
    if (split != backdropSplit_ || !backdropRect_.contains(area) || backdrop_.devicePixelRatio() != ratio) {
        // The part of the canvas its parent (the scroll area's viewport) shows.
        const QWidget* host = parentWidget();
        const QRect shown = host ? QRect(mapFromParent(QPoint(0, 0)), host->size()) : rect();
        const QRect visible = shown.united(area).intersected(rect());
        if (visible.isEmpty()) return false;
        backdrop_ = QImage(visible.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        backdrop_.setDevicePixelRatio(ratio);
        QPainter p(&backdrop_);
        p.translate(-visible.topLeft());
        paintBackdrop(p, visible);
        paintPicture(p, visible);
        paintMarks(p, visible, 0, split);
        p.end();
        backdropRect_ = visible;
        backdropSplit_ = split;
    }
    return true;
}

bool CanvasView::pictureOpaque() {
    const QImage& base = model_.base();
    if (base.cacheKey() == opaqueKey_) return opaque_;
    opaqueKey_ = base.cacheKey();
    opaque_ = !base.isNull();
    for (int y = 0; opaque_ && y < base.height(); ++y) {
        const uchar* line = base.constScanLine(y);
        for (int x = 0; x < base.width(); ++x)
            if (line[4 * x + 3] != 255) {
                opaque_ = false;
                break;
            }
    }
    return opaque_;
}

const QImage& CanvasView::scaledPicture() {
    const QImage& base = model_.base();
    const qreal ratio = paintRatio_;
    if (base.cacheKey() != scaledKey_ || magnification_ != scaledMag_ || ratio != scaledRatio_) {
        scaledKey_ = base.cacheKey();
        scaledMag_ = magnification_;
        scaledRatio_ = ratio;
        const QSize size(std::max(1, int(std::lround(base.width() * magnification_ * ratio))),
                         std::max(1, int(std::lround(base.height() * magnification_ * ratio))));
        scaled_ = base.isNull() ? QImage() : base.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        scaled_.setDevicePixelRatio(ratio);
    }
    return scaled_;
}

void CanvasView::paintPicture(QPainter& p, const QRect& area) {
    const QImage& base = model_.base();
    if (base.isNull()) return;
    const QPointF origin = canvas().topLeft();
    if (magnification_ * paintRatio_ < 0.999) {
        const QImage& small = scaledPicture();
        p.drawImage(QRectF(-origin * magnification_, QSizeF(base.size()) * magnification_), small);
        return;
    }
    // The picture pixels under the area, whole pixels, inside the picture.
    const QRectF wanted(QPointF(area.topLeft()) / magnification_ + origin, QSizeF(area.size()) / magnification_);
    const QRect source = QRect(QPoint(int(std::floor(wanted.left())), int(std::floor(wanted.top()))),
                               QPoint(int(std::ceil(wanted.right())), int(std::ceil(wanted.bottom()))) - QPoint(1, 1))
                             .intersected(base.rect());
    if (source.isEmpty()) return;
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, magnification_ < 2);
    p.drawImage(toView(QRectF(source)), base, source);
    p.restore();
}

void CanvasView::paintMarks(QPainter& p, const QRect& area, int from, int to) {
    const CaptureDoc& doc = model_.doc();
    if (to < 0 || to > doc.annotations.size()) to = int(doc.annotations.size());
    if (from >= to) return;
    const QPointF origin = canvas().topLeft();
    const QRectF pictureArea(QPointF(area.topLeft()) / magnification_ + origin,
                             QSizeF(area.size()) / magnification_);

    QList<QRectF> blurs;
    for (const Annotation& a : doc.annotations)
        if (a.kind == Annotation::Kind::blur) blurs.append(G::spanned(a.start, a.end));
    // The pixellated copy is made once per working picture, and only when a mark shows it.
    const std::optional<QImage> pixelated = blurs.isEmpty() ? std::nullopt : model_.pixelated();

    p.save();
    p.scale(magnification_, magnification_);
    p.translate(-origin);
    for (int i = from; i < to; ++i) {
        const Annotation& a = doc.annotations[i];
        if (editingId_ && a.id == *editingId_) continue;
        const std::optional<QRectF> reach = G::paintBounds(a);
        if (reach && !reach->intersects(pictureArea)) continue;
        Renderer::draw(a, model_.base(), pixelated, blurs, p, Renderer::solidsSeenBy(doc.annotations, i));
    }
    p.restore();
}

}  // namespace pictova
