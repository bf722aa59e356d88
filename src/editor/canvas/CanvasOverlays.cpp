/*
 * Draws the canvas's temporary marks of state in view points, reading the view, its drag and the
 * model without changing them. The paint function works through its layers in a fixed order, from
 * selection outlines to the crop shade, so a later layer covers an earlier one. A drag has one
 * action at a time, so the marquee, cut band, moving pixels and crop shade never appear together.
 * Picture rectangles go through the view's conversion first, while pen widths, dashes and handle
 * sizes are given in view points and so look the same at every magnification.
 */
#include "editor/canvas/CanvasOverlays.h"

#include "editing/EditorModel.h"
#include "editing/RedactionReview.h"
#include "editing/TextLines.h"
#include "editor/canvas/CanvasGeometry.h"
#include "editor/canvas/CanvasView.h"
#include "model/Masker.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace pictova::CanvasOverlays {

namespace {

namespace G = CanvasGeometry;
using DragAction = CanvasGesture::Drag::Action;

const QColor kRed(255, 59, 48);
const QColor kGrey(142, 142, 147);

QColor alpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

// A pen whose dashes are `on` and `off` screen points long (Qt counts dash
// lengths in pen widths).
QPen dashed(const QColor& color, double width, double on, double off) {
    // A 2 point pen with 5 on and 3 off gets the pattern 2.5 and 1.5. Flat caps keep those
    // lengths; square caps would add 1 point to both ends of a dash and leave a gap of only 1.
    QPen pen(color, width);
    pen.setDashPattern({on / width, off / width});
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

void paintSelection(QPainter& p, const CanvasView& view, const Annotation& mark, bool withHandles) {
    const QColor accent = view.palette().color(QPalette::Active, QPalette::Highlight);
    // The margin is added after the conversion, so the outline stands 6 points off the mark
    // however far the picture is zoomed.
    const QRectF box = view.toView(G::bounds(mark)).adjusted(-6, -6, 6, 6);
    p.setBrush(Qt::NoBrush);
    p.setPen(dashed(accent, 1.5, 5, 4));
    p.drawRect(box);
    // The caller asks for handles only when a single mark is selected; in a larger selection each
    // mark gets just its outline.
    if (!withHandles) return;
    p.setPen(QPen(accent, 2));
    p.setBrush(Qt::white);
    for (const QPointF& h : G::handles(mark, view.zoomFactor())) p.drawEllipse(view.toView(h), 6, 6);
}

}  // namespace

void paint(QPainter& p, const CanvasView& view) {
    // Paired with the restore at the end, so pens, brushes and the antialiasing hint set here
    // don't leak into the caller's painting.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = view.palette().color(QPalette::Active, QPalette::Highlight);
    const EditorModel& model = view.model();
    const CaptureDoc& doc = model.doc();
    const std::optional<QUuid> editing = view.editingId();
    const QSet<QUuid>& selected = model.selectedIDs();
    const std::optional<CanvasGesture::Drag>& drag = view.drag();

    // The mark being typed shows as its text field, without an outline.
    if (!selected.isEmpty())
        for (const Annotation& a : doc.annotations)
            if (selected.contains(a.id) && a.id != editing) paintSelection(p, view, a, selected.size() < 2);

    if (drag && drag->action == DragAction::marquee) {
        const QRectF r = view.toView(drag->rect);
        p.fillRect(r, alpha(accent, 0.12));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(accent, 1.5));
        p.drawRect(r);
    }

    if (const auto& findings = model.review().findings()) {
        p.setBrush(Qt::NoBrush);
        for (const Redactor::Finding& f : *findings) {
            // Findings that are left out stay visible in faint grey, so they can still be told
            // apart from the included ones in red.
            const QColor color = f.include ? kRed : kGrey;
            const QRectF r = view.toView(f.rect);
            p.fillRect(r, alpha(color, f.include ? 0.22 : 0.08));
            p.setPen(dashed(color, 2, 5, 3));
            p.drawRect(r);
        }
    }

    if (drag && drag->action == DragAction::cut) {
        const QPointF a = view.toView(drag->start), b = view.toView(drag->last);
        const bool vertical = model.view().cutVertical();
        // The drag may run either way, so the band takes the smaller coordinate and the absolute
        // distance: a press at x 120 dragged to 80 gives a band from 80, 40 wide. Across the other
        // axis it fills the whole view.
        const QRectF band = vertical ? QRectF(std::min(a.x(), b.x()), 0, std::abs(b.x() - a.x()), view.height())
                                     : QRectF(0, std::min(a.y(), b.y()), view.width(), std::abs(b.y() - a.y()));
        p.fillRect(band, alpha(kRed, 0.25));
        p.setPen(dashed(kRed, 2, 6, 4));
        if (vertical) {
            p.drawLine(QPointF(band.left(), 0), QPointF(band.left(), view.height()));
            p.drawLine(QPointF(band.right(), 0), QPointF(band.right(), view.height()));
        } else {
            p.drawLine(QPointF(0, band.top()), QPointF(view.width(), band.top()));
            p.drawLine(QPointF(0, band.bottom()), QPointF(view.width(), band.bottom()));
        }
    }

    // The rectangle comes from the move under way, from the area being drawn, or from the area
    // already picked. Only a move sets an offset, so the other two cases show just the outline.
    std::optional<QRectF> lifted;
    QPointF offset;
    if (drag && drag->action == DragAction::movePixels) {
        lifted = drag->rect;
        offset = drag->last - drag->from;
    } else if (drag && drag->action == DragAction::liftPixels) {
        lifted = drag->rect;
    } else if (view.pendingLift() && model.tool() == Tool::movePixels) {
        lifted = view.pendingLift();
    }
    if (lifted) {
        const QRectF v = view.toView(*lifted);
        if (!offset.isNull()) {
            // Only the part of the lifted rectangle that lies on the picture
            // moves; the rest has no pixels. The piece and its hole are drawn
            // as the finished move will draw them.
            const QRectF r = lifted->normalized();
            // Rounds outwards to whole pixels. QRect's second corner is inclusive, hence the minus
            // 1: left 10.2 and right 19.5 become columns 10 to 19.
            const QRect whole = QRect(QPoint(int(std::floor(r.left())), int(std::floor(r.top()))),
                                      QPoint(int(std::ceil(r.right())) - 1, int(std::ceil(r.bottom())) - 1))
                                    .intersected(model.base().rect());
            const QImage& base = model.base();
            if (!whole.isEmpty()) {
                const QRectF hole = view.toView(QRectF(whole));
                // The hole is filled before the piece is drawn, because after a short move the two
                // overlap and the fill would cover part of the piece.
                p.fillRect(hole, Masker::surroundColor(base, QRectF(whole)).toQColor());
                p.drawImage(hole.translated(offset * view.magnification()), base, whole);
            }
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(dashed(accent, 1.5, 6, 4));
        // The offset is a distance in picture pixels, so it is only multiplied by the
        // magnification; converting it as a point would also subtract the canvas origin. The
        // outline keeps the full rectangle, even where it reaches past the picture.
        p.drawRect(v.translated(offset * view.magnification()));
    }

    if (model.tool() == Tool::editText && model.textLines().lines()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(alpha(accent, 0.6), 1));
        for (const TextLine& line : *model.textLines().lines())
            p.drawRect(view.toView(line.rect.adjusted(-3, -3, 3, 3)));
    }

    if (drag && drag->action == DragAction::crop) {
        const QRectF v = view.toView(drag->rect);
        QPainterPath shade;
        // With the odd-even rule a point inside both rectangles counts twice and stays clear, so
        // only the area around the crop is darkened.
        shade.setFillRule(Qt::OddEvenFill);
        shade.addRect(QRectF(view.rect()));
        shade.addRect(v);
        p.fillPath(shade, QColor::fromRgbF(0, 0, 0, 0.5f));
        p.setBrush(Qt::NoBrush);
        p.setPen(dashed(Qt::white, 2, 6, 4));
        p.drawRect(v);
    }
    p.restore();
}

}  // namespace pictova::CanvasOverlays
