/*
 * Turns presses, drags and releases on the canvas into changes of the model. press() picks the
 * gesture and stores it in drag_, dragTo() carries it on, and release() or cancel() ends it;
 * presses that are complete at once, such as picking a colour, store nothing. Marks change live in
 * the model during a drag, while crop, cut, marquee and pixel gestures only keep an overlay in
 * drag_ until release() applies it. For drags of a single mark, lastMarkArea_ remembers what was
 * repainted last, so that the next repaint also clears the old place.
 */
#include "editor/canvas/CanvasGesture.h"

#include "editing/TextLines.h"
#include "editor/canvas/CanvasGeometry.h"
#include "editor/canvas/CanvasView.h"
#include "model/MarkList.h"
#include "model/MarkTraits.h"
#include "model/Renderer.h"
#include "model/TextBand.h"

#include <QUndoStack>

#include <algorithm>
#include <cmath>

namespace pictova {

namespace {

namespace G = CanvasGeometry;
using Action = CanvasGesture::Drag::Action;

// The tallest line of text a flat highlighter swipe reaches to cover, in
// picture pixels; a taller run of ink is a picture, not a line.
constexpr int kLongestTextLine = 160;

double distance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

// Closed rectangles: a zero-width line still meets what it touches.
bool meets(const QRectF& a, const QRectF& b) {
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() && b.top() <= a.bottom();
}

}  // namespace

CanvasGesture::CanvasGesture(EditorModel& model, CanvasView& view) : model_(model), view_(view) {}

void CanvasGesture::press(QPointF p, Qt::KeyboardModifiers mods, int clicks) {
    // A press while a gesture still runs (its release went elsewhere) ends it first.
    if (drag_) release();
    // Handles come before the tool, so the selected mark can be resized while a drawing tool is
    // active. Ctrl then borrows the select behaviour for one press.
    if (pressHandle(p)) return;
    if (model_.tool() == Tool::select || (mods & Qt::ControlModifier)) {
        pressSelect(p, mods, clicks);
        return;
    }
    pressTool(p);
}

bool CanvasGesture::pressHandle(QPointF p) {
    const std::optional<Annotation> mark = model_.selected();
    // Handles belong to a single selected mark; with several selected, the press goes on to the
    // tool.
    if (!mark || model_.selectedIDs().size() > 1) return false;
    const QList<QPointF> points = G::handles(*mark, view_.zoomFactor());
    // Nine screen points in picture pixels, so a handle is as easy to grab at any zoom: 4.5 pixels
    // at double size.
    const double reach = 9 / view_.zoomFactor();
    for (int i = 0; i < points.size(); ++i) {
        if (distance(points[i], p) > reach) continue;
        model_.beginGesture(EditorModel::Gesture::resize);
        Drag d;
        d.id = mark->id;
        if (traitsOf(mark->kind).scalesFont()) {
            d.action = Action::scale;
            d.start = mark->start;
            // At least 1, because dragTo() divides by this distance.
            d.startDist = std::max(distance(points[i], mark->start), 1.0);
            d.startFont = mark->fontSize;
        } else {
            d.action = Action::handle;
            // Relies on G::handles() listing the start before the end.
            d.isStart = i == 0;
        }
        drag_ = d;
        // Forgets the area of an earlier gesture, which would otherwise be repainted with this
        // mark.
        lastMarkArea_ = QRectF();
        updateMark(d.id);
        return true;
    }
    return false;
}

bool CanvasGesture::pressSelect(QPointF p, Qt::KeyboardModifiers mods, int clicks) {
    const bool shift = mods & Qt::ShiftModifier;
    const std::optional<Annotation> h = view_.hit(p);
    Drag d;
    if (!h) {
        // A press on empty ground clears the selection at once; with Shift the selection stays and
        // the marquee adds to it on release.
        if (!shift) model_.select(std::nullopt);
        d.action = Action::marquee;
        d.start = p;
        d.rect = QRectF(p, QSizeF(0, 0));
        d.adding = shift;
        drag_ = d;
        return true;
    }
    if (shift) {
        model_.toggleSelect(h->id);
        return true;
    }
    const QSet<QUuid>& selected = model_.selectedIDs();
    // Pressing one of several selected marks must keep them all selected so that they move
    // together. On any other mark the code below selects that mark alone.
    if (selected.contains(h->id) && selected.size() >= 2) {
        model_.beginGesture(EditorModel::Gesture::move);
        d.action = Action::moveMany;
        d.ids = selected;
        d.last = p;
        drag_ = d;
        return true;
    }
    model_.select(h->id);
    // Tested before the move begins, so a double click on text opens the editor and leaves no
    // gesture running.
    if (clicks == 2 && h->kind == Annotation::Kind::text) {
        view_.beginEditing(h->id);
        return true;
    }
    // Paired with endGesture() in release() or cancel(); each way out of the drag has to reach one
    // of them.
    model_.beginGesture(EditorModel::Gesture::move);
    d.action = Action::move;
    d.id = h->id;
    d.last = p;
    drag_ = d;
    lastMarkArea_ = QRectF();
    updateMark(d.id);
    return true;
}

void CanvasGesture::pressTool(QPointF p) {
    Drag d;
    switch (model_.tool()) {
    case Tool::text:
    case Tool::callout: {
        const std::optional<Annotation> h = view_.hit(p);
        // A press on existing text edits it, so a new text mark can't be started on top of
        // another.
        if (h && h->kind == Annotation::Kind::text) {
            model_.select(h->id);
            view_.beginEditing(h->id);
        } else {
            addMark(p);
        }
        return;
    }
    case Tool::crop:
        d.action = Action::crop;
        d.start = p;
        d.rect = QRectF(p, QSizeF(0, 0));
        drag_ = d;
        return;
    case Tool::cutout:
        model_.select(std::nullopt);
        d.action = Action::cut;
        d.start = d.last = p;
        drag_ = d;
        return;
    case Tool::eyedropper: model_.pickColor(p); return;
    case Tool::movePixels:
        model_.select(std::nullopt);
        // Moving pixels takes two drags. The first encloses an area, which release() keeps in
        // pendingLift_; a second that starts inside it carries the pixels. A press outside forgets
        // the area and begins a new one.
        if (pendingLift_ && pendingLift_->contains(p)) {
            d.action = Action::movePixels;
            d.rect = *pendingLift_;
            d.from = d.last = p;
        } else {
            pendingLift_.reset();
            d.action = Action::liftPixels;
            d.start = p;
            d.rect = QRectF(p, QSizeF(0, 0));
        }
        drag_ = d;
        view_.update();
        return;
    case Tool::editText: {
        // Without lines this press only starts the reading; the text has to be pressed again once
        // lines are there.
        if (!model_.textLines().lines()) {
            model_.textLines().scan();
            model_.tell(QStringLiteral("Reading text…"), QStringLiteral("text.viewfinder"), 1.4);
            return;
        }
        for (const TextLine& line : *model_.textLines().lines()) {
            // Four pixels of slack around a line. Where the slack of two lines overlaps, the
            // earlier in the list wins.
            if (!line.rect.adjusted(-4, -4, 4, 4).contains(p)) continue;
            view_.beginEditing(model_.textLines().replaceText(line));
            return;
        }
        model_.tell(QStringLiteral("No text there"), QStringLiteral("text.magnifyingglass"), 1.4);
        return;
    }
    default: addMark(p); return;
    }
}

// Adds a mark of the current tool and style at the press point, before any drag, so that it shows
// from the start. Start and end coincide until dragTo() moves the end. Text goes straight to the
// editor, steps and fills are complete as they are, and the other kinds continue as a create
// gesture.
void CanvasGesture::addMark(QPointF p) {
    const Tool tool = model_.tool();
    const std::optional<Annotation::Kind> kind = Tools::annotationKind(tool);
    if (!kind) return;
    const Style& style = model_.style();
    Annotation mark;
    mark.kind = *kind;
    mark.start = mark.end = p;
    mark.color = style.color;
    mark.lineWidth = style.lineWidth;
    mark.filled = style.filled;
    mark.fontSize = style.fontSize;
    mark.number = 1;
    switch (tool) {
    case Tool::pen: mark.points = {p}; break;
    case Tool::eraser:
        mark.points = {p};
        // Erasing is wider than drawing with the same style: line width 4 erases 16 wide, and
        // width 1 is raised from 4 to 8.
        mark.lineWidth = std::max(4 * style.lineWidth, 8.0);
        break;
    case Tool::callout: mark.filled = true; break;
    case Tool::step: mark.number = model_.nextStep(); break;
    case Tool::stamp:
        mark.text = model_.stamp();
        model_.rememberStamp(model_.stamp());
        break;
    case Tool::fill: mark.lineWidth = 12; break;
    default: break;
    }

    model_.addMark(mark);
    const QUndoStack& history = model_.undo();
    // Remembers the newest undo step right after the add, so that dropTinyMark() can tell whether
    // it is still on top. At index 0 there is no step to remember.
    pressIndex_ = history.index();
    pressStep_ = pressIndex_ > 0 ? history.command(pressIndex_ - 1) : nullptr;
    model_.select(mark.id);

    if (*kind == Annotation::Kind::text) {
        // Typing the new mark's text is part of adding it, and named so.
        view_.beginEditing(mark.id, QStringLiteral("Add ") + Tools::name(tool));
        return;
    }
    // No drag is stored, so the release that follows does nothing.
    if (*kind == Annotation::Kind::step || *kind == Annotation::Kind::fill) return;
    Drag d;
    d.action = Action::create;
    d.id = mark.id;
    drag_ = d;
    lastMarkArea_ = QRectF();
    updateMark(mark.id);
}

void CanvasGesture::dragTo(QPointF p, bool shift) {
    if (!drag_) return;
    Drag& d = *drag_;
    switch (d.action) {
    case Action::create: {
        const bool found = model_.dragMark(d.id, [p, shift](Annotation& a) {
            // Freehand strokes store the constrained point too, so the end and the last point
            // agree.
            const QPointF q = shift ? G::constrain(p, a.start, a.kind) : p;
            a.end = q;
            if (traitsOf(a.kind).freehand) a.points.append(q);
        });
        if (found) updateMark(d.id);
        return;
    }
    case Action::move:
        // The shift is computed in the capture from the previous position; d.last may only move on
        // afterwards.
        if (model_.dragMark(d.id, [by = p - d.last](Annotation& a) { a.offset(by); })) updateMark(d.id);
        d.last = p;
        return;
    case Action::moveMany:
        model_.liveMove(d.ids, p - d.last);
        d.last = p;
        return;
    case Action::handle:
        // The two ends may cross, since G::spanned() accepts them in either order.
        if (model_.dragMark(d.id, [p, start = d.isStart](Annotation& a) { (start ? a.start : a.end) = p; }))
            updateMark(d.id);
        return;
    case Action::scale: {
        // Always scaled from the size and distance at the press, so rounding does not add up over
        // many moves. Font size 20 grabbed 50 pixels from the start and dragged to 75 becomes 30.
        const double size = std::round(d.startFont * distance(p, d.start) / d.startDist);
        if (model_.dragMark(d.id, [size](Annotation& a) { a.fontSize = std::clamp(size, 8.0, 400.0); }))
            updateMark(d.id);
        return;
    }
    case Action::crop:
        // Clipped to the canvas; a drag wholly outside leaves an empty rectangle, which release()
        // ignores.
        d.rect = G::spanned(d.start, p).intersected(view_.canvas());
        view_.update();
        return;
    case Action::cut:
    case Action::movePixels:
        d.last = p;
        view_.update();
        return;
    case Action::marquee:
    case Action::liftPixels: {
        // The old rectangle is needed as well, or its outline would stay on screen where the
        // overlay shrinks.
        const QRectF before = d.rect;
        d.rect = G::spanned(d.start, p);
        updateOverlay(before, d.rect);
        return;
    }
    }
}

void CanvasGesture::release() {
    if (!drag_) return;
    // Copied and cleared before anything is applied, so code called from the cases below finds no
    // gesture running.
    const Drag d = *drag_;
    drag_.reset();
    finish();
    const int i = d.id.isNull() ? -1 : indexOf(d.id);
    switch (d.action) {
    case Action::create: {
        // The mark can have gone from the document during the drag; then only the gesture is
        // closed.
        if (i < 0) {
            model_.endGesture();
            break;
        }
        const Annotation a = model_.doc().annotations[i];
        const double length = distance(a.start, a.end);
        // A stamp that is clicked rather than dragged gets a standard size centred on the press.
        // Font size 20 gives 48, so a click at (100, 100) spans 76 to 124 both ways.
        if (a.kind == Annotation::Kind::stamp && length < 12) {
            const double s = 2.4 * model_.style().fontSize;
            model_.dragMark(d.id, [s, at = a.start](Annotation& stamp) {
                stamp.start = at - QPointF(s / 2, s / 2);
                stamp.end = at + QPointF(s / 2, s / 2);
            });
            model_.endGesture();
        } else if (!traitsOf(a.kind).freehand && length < 4) {
            dropTinyMark(d.id);
        } else {
            if (a.kind == Annotation::Kind::highlight && std::abs(a.end.y() - a.start.y()) < a.lineWidth) {
                // A flat swipe marks the line of text it runs through, from
                // the ink's top to its bottom with a little room; where there
                // is no such line, or the line width is taller, a band as high
                // as the line width centred on the swipe.
                const double mid = (a.start.y() + a.end.y()) / 2;
                double top = mid - a.lineWidth / 2, bottom = mid + a.lineWidth / 2;
                const auto band = TextBand::rowsAround(model_.base(), int(std::floor(std::min(a.start.x(), a.end.x()))),
                                                       int(std::ceil(std::max(a.start.x(), a.end.x()))),
                                                       int(std::floor(mid)), kLongestTextLine);
                // The band's last row is included, hence the + 1, and 2 pixels of room go on each
                // side. Rows 100 to 125 make a height of 30: with line width 20 the mark runs from
                // 98 to 128, with line width 40 the centred band stays.
                if (band && band->second + 1 - band->first + 4 > a.lineWidth) {
                    top = band->first - 2;
                    bottom = band->second + 1 + 2;
                }
                model_.dragMark(d.id, [top, bottom](Annotation& h) {
                    // Keeps the direction of the swipe: the end that was lower stays lower, and a
                    // level swipe counts as downward.
                    const bool down = h.end.y() >= h.start.y();
                    h.start.setY(down ? top : bottom);
                    h.end.setY(down ? bottom : top);
                });
            }
            model_.endGesture();
        }
        break;
    }
    case Action::move:
    case Action::moveMany:
    case Action::handle: model_.endGesture(); break;
    case Action::scale:
        model_.endGesture();
        // Selecting the mark again hands its new font size to the style,
        // without an undo step and without remembering it for the tool.
        if (model_.selection() == d.id && indexOf(d.id) >= 0) model_.select(d.id);
        break;
    case Action::crop:
        // Anything under 8 pixels either way is dropped, and the crop tool stays active for
        // another try.
        if (d.rect.width() >= 8 && d.rect.height() >= 8) {
            const QRectF r = d.rect;
            // Rounded outward to whole pixels so that no partly covered pixel is lost: 10.4 to
            // 50.2 becomes 10 to 51.
            model_.crop(QRectF(QPointF(std::floor(r.left()), std::floor(r.top())),
                               QPointF(std::ceil(r.right()), std::ceil(r.bottom()))));
            model_.select(std::nullopt);
            model_.setTool(Tool::select);
        }
        view_.update();
        break;
    case Action::cut:
        // A vertical cut uses the x positions, any other the y positions. They are passed as
        // drawn, so the second may be the smaller.
        if (model_.view().cutVertical()) model_.cutOut(d.start.x(), d.last.x());
        else model_.cutOut(d.start.y(), d.last.y());
        view_.update();
        break;
    case Action::marquee: {
        QList<QUuid> ids;
        // A marquee no wider than 2 pixels counts as a click and collects no marks.
        if (d.rect.width() > 2)
            for (const Annotation& a : model_.doc().annotations)
                if (meets(G::bounds(a), d.rect)) ids.append(a.id);
        model_.selectMany(ids, d.adding);
        view_.update();
        break;
    }
    case Action::liftPixels:
        // The area only waits here; the picture is unchanged until a second drag moves it.
        if (d.rect.width() >= 3 && d.rect.height() >= 3) pendingLift_ = d.rect;
        else pendingLift_.reset();
        view_.update();
        break;
    case Action::movePixels:
        model_.movePixels(d.rect, d.last - d.from);
        pendingLift_.reset();
        view_.update();
        break;
    }
}

// Escape during a gesture: a mark being drawn goes away (as a tiny one would),
// a move, resize or scale keeps where it got to, and the overlays of the other
// gestures vanish without changing anything.
void CanvasGesture::cancel() {
    if (!drag_) return;
    const Drag d = *drag_;
    drag_.reset();
    finish();
    switch (d.action) {
    case Action::create:
        if (indexOf(d.id) >= 0) dropTinyMark(d.id);
        break;
    case Action::move:
    case Action::moveMany:
    case Action::handle:
    case Action::scale: model_.endGesture(); break;
    // These have changed nothing in the model yet. An area waiting in pendingLift_ survives a
    // cancelled move and can be dragged again.
    default: break;
    }
    view_.update();
}

// The mark's own undo step is taken back only while it is the newest step
// (so that Redo brings the mark back); when something else was recorded
// meanwhile, for example a result of background work, the mark is removed on
// its own and the history is left alone.
void CanvasGesture::finish() { view_.forgetBackdrop(); }

// Callers take a negative result to mean that the mark is no longer in the document.
int CanvasGesture::indexOf(const QUuid& id) const { return int(MarkList::indexOf(model_.doc().annotations, id)); }

void CanvasGesture::dropTinyMark(const QUuid& id) {
    QUndoStack& history = model_.undo();
    // Both checks are needed: a step recorded since raises the index, while an undo followed by a
    // new step can bring back the same index with another command. The pointer is only compared,
    // never followed.
    const bool onTop = pressStep_ && history.index() == pressIndex_ && pressIndex_ > 0 &&
                       history.command(pressIndex_ - 1) == pressStep_;
    pressStep_ = nullptr;
    pressIndex_ = -1;
    if (onTop && history.canUndo()) {
        history.undo();
    } else {
        model_.dropMark(id);
    }
    model_.select(std::nullopt);
}

// Repaints just the part of the view that a changed mark touches: its new area joined with the one
// from the previous call. If the mark is gone, the new area is empty and only the old place is
// cleared.
void CanvasGesture::updateMark(const QUuid& id) {
    const int i = indexOf(id);
    QRectF area;
    if (i >= 0) {
        const QList<Annotation>& marks = model_.doc().annotations;
        const Annotation& a = marks[i];
        const std::optional<QRectF> reach = G::paintBounds(a);
        // Fills and lenses anywhere follow blurred areas and solid marks.
        const bool seenElsewhere =
            (a.kind == Annotation::Kind::blur || Renderer::isSolid(a)) &&
            std::any_of(marks.begin(), marks.end(),
                        [](const Annotation& m) { return traitsOf(m.kind).sees != MarkSees::nothing; });
        if (!reach || seenElsewhere) {
            view_.update();
            // The whole view was repainted, so the next partial repaint has to count all of it as
            // old area.
            lastMarkArea_ = QRectF(view_.rect());
            return;
        }
        // The mark, its dashed outline and its handles.
        area = view_.toView(*reach).united(view_.toView(G::bounds(a)).adjusted(-6, -6, 6, 6));
        for (const QPointF& h : G::handles(a, view_.zoomFactor())) {
            const QPointF v = view_.toView(h);
            // Handles have a fixed size in the view, so their room is added after the conversion
            // from picture pixels.
            area = area.united(QRectF(v.x() - 8, v.y() - 8, 16, 16));
        }
        area = area.adjusted(-4, -4, 4, 4);
    }
    const QRectF dirty = area.united(lastMarkArea_);
    // Rounded outward, so fractions of a pixel at the border are repainted too.
    if (!dirty.isEmpty()) view_.update(dirty.toAlignedRect().intersected(view_.rect()));
    lastMarkArea_ = area;
}

void CanvasGesture::updateOverlay(const QRectF& before, const QRectF& after) {
    // Joins the overlay's old and new places, with 4 view units of room for an outline drawn on
    // the edge.
    const QRectF dirty = view_.toView(before).united(view_.toView(after)).adjusted(-4, -4, 4, 4);
    view_.update(dirty.toAlignedRect().intersected(view_.rect()));
}

}  // namespace pictova
