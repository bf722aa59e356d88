#include "editor/canvas/CanvasView.h"

#include "platform/PaintArea.h"

#include "editing/AppMode.h"
#include "editing/RedactionReview.h"
#include "editing/TextLines.h"
#include "editor/canvas/CanvasGeometry.h"
#include "model/MarkList.h"
#include "model/MarkTraits.h"
#include "model/Masker.h"
#include "model/Renderer.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace pictova {

namespace {

namespace G = CanvasGeometry;
using DragKind = CanvasGesture::Drag::Kind;

const QColor kRed(255, 59, 48);
const QColor kGrey(142, 142, 147);

QColor alpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

// A pen whose dashes are `on` and `off` screen points long (Qt counts dash
// lengths in pen widths).
QPen dashed(const QColor& color, double width, double on, double off) {
    QPen pen(color, width);
    pen.setDashPattern({on / width, off / width});
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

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
        paintOverlays(p);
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
    paintOverlays(p);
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
    switch (drag->kind) {
    case DragKind::create:
    case DragKind::move:
    case DragKind::handle:
    case DragKind::scale: break;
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

void CanvasView::paintSelection(QPainter& p, const Annotation& mark, bool withHandles) {
    const QColor accent = palette().color(QPalette::Active, QPalette::Highlight);
    const QRectF box = toView(G::bounds(mark)).adjusted(-6, -6, 6, 6);
    p.setBrush(Qt::NoBrush);
    p.setPen(dashed(accent, 1.5, 5, 4));
    p.drawRect(box);
    if (!withHandles) return;
    p.setPen(QPen(accent, 2));
    p.setBrush(Qt::white);
    for (const QPointF& h : G::handles(mark, zoomFactor())) p.drawEllipse(toView(h), 6, 6);
}

void CanvasView::paintOverlays(QPainter& p) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = palette().color(QPalette::Active, QPalette::Highlight);
    const CaptureDoc& doc = model_.doc();
    const QSet<QUuid>& selected = model_.selectedIDs();
    const std::optional<CanvasGesture::Drag>& drag = gesture_.drag();

    // The mark being typed shows as its text field, without an outline.
    if (!selected.isEmpty())
        for (const Annotation& a : doc.annotations)
            if (selected.contains(a.id) && a.id != editingId_) paintSelection(p, a, selected.size() < 2);

    if (drag && drag->kind == DragKind::marquee) {
        const QRectF r = toView(drag->rect);
        p.fillRect(r, alpha(accent, 0.12));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(accent, 1.5));
        p.drawRect(r);
    }

    if (const auto& findings = model_.review().findings()) {
        p.setBrush(Qt::NoBrush);
        for (const Redactor::Finding& f : *findings) {
            const QColor color = f.include ? kRed : kGrey;
            const QRectF r = toView(f.rect);
            p.fillRect(r, alpha(color, f.include ? 0.22 : 0.08));
            p.setPen(dashed(color, 2, 5, 3));
            p.drawRect(r);
        }
    }

    if (drag && drag->kind == DragKind::cut) {
        const QPointF a = toView(drag->start), b = toView(drag->last);
        const bool vertical = model_.cutVertical();
        const QRectF band = vertical ? QRectF(std::min(a.x(), b.x()), 0, std::abs(b.x() - a.x()), height())
                                     : QRectF(0, std::min(a.y(), b.y()), width(), std::abs(b.y() - a.y()));
        p.fillRect(band, alpha(kRed, 0.25));
        p.setPen(dashed(kRed, 2, 6, 4));
        if (vertical) {
            p.drawLine(QPointF(band.left(), 0), QPointF(band.left(), height()));
            p.drawLine(QPointF(band.right(), 0), QPointF(band.right(), height()));
        } else {
            p.drawLine(QPointF(0, band.top()), QPointF(width(), band.top()));
            p.drawLine(QPointF(0, band.bottom()), QPointF(width(), band.bottom()));
        }
    }

    std::optional<QRectF> lifted;
    QPointF offset;
    if (drag && drag->kind == DragKind::movePixels) {
        lifted = drag->rect;
        offset = drag->last - drag->from;
    } else if (drag && drag->kind == DragKind::liftPixels) {
        lifted = drag->rect;
    } else if (gesture_.pendingLift() && model_.tool() == Tool::movePixels) {
        lifted = gesture_.pendingLift();
    }
    if (lifted) {
        const QRectF v = toView(*lifted);
        if (!offset.isNull()) {
            // Only the part of the lifted rectangle that lies on the picture
            // moves; the rest has no pixels. The piece and its hole are drawn
            // as the finished move will draw them.
            const QRectF r = lifted->normalized();
            const QRect whole = QRect(QPoint(int(std::floor(r.left())), int(std::floor(r.top()))),
                                      QPoint(int(std::ceil(r.right())) - 1, int(std::ceil(r.bottom())) - 1))
                                    .intersected(model_.base().rect());
            const QImage& base = model_.base();
            if (!whole.isEmpty()) {
                const QRectF hole = toView(QRectF(whole));
                p.fillRect(hole, Masker::surroundColor(base, QRectF(whole)).toQColor());
                p.drawImage(hole.translated(offset * magnification_), base, whole);
            }
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(dashed(accent, 1.5, 6, 4));
        p.drawRect(v.translated(offset * magnification_));
    }

    if (model_.tool() == Tool::editText && model_.textLines().lines()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(alpha(accent, 0.6), 1));
        for (const TextLine& line : *model_.textLines().lines())
            p.drawRect(toView(line.rect.adjusted(-3, -3, 3, 3)));
    }

    if (drag && drag->kind == DragKind::crop) {
        const QRectF v = toView(drag->rect);
        QPainterPath shade;
        shade.setFillRule(Qt::OddEvenFill);
        shade.addRect(QRectF(rect()));
        shade.addRect(v);
        p.fillPath(shade, QColor::fromRgbF(0, 0, 0, 0.5f));
        p.setBrush(Qt::NoBrush);
        p.setPen(dashed(Qt::white, 2, 6, 4));
        p.drawRect(v);
    }
    p.restore();
}

}  // namespace pictova
