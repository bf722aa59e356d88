#pragma once
// The canvas's mouse gestures: what a press starts with the current tool or
// on a mark or handle, what a drag changes, and what the release or Escape
// makes of it. A gesture that changes marks opens its undo step at the press
// through the model's named operations, changes the marks through the model
// while dragging (repainting only what the changed mark covers) and ends once
// at the release. Points and rectangles are picture pixels; the view converts
// its events before handing them on.

#include "editing/EditorModel.h"

#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QUuid>

#include <optional>

namespace pictova {

class CanvasView;

class CanvasGesture {
public:
    // The gesture in progress.
    struct Drag {
        enum class Action { create, move, handle, crop, cut, moveMany, marquee, scale, liftPixels, movePixels };
        Action action = Action::create;
        QUuid id;            // create, move, handle, scale
        QSet<QUuid> ids;     // moveMany
        QPointF start;       // crop, cut, marquee, liftPixels; scale: the anchor
        QPointF last;        // move, moveMany: the previous point; cut, movePixels: now
        QPointF from;        // movePixels
        QRectF rect;         // crop, marquee, liftPixels, movePixels
        bool isStart = false;  // handle
        bool adding = false;   // marquee
        double startDist = 1;  // scale
        double startFont = 0;  // scale
    };

    CanvasGesture(EditorModel& model, CanvasView& view);

    const std::optional<Drag>& drag() const { return drag_; }
    // The area the move-pixels tool picked and has not moved yet.
    const std::optional<QRectF>& pendingLift() const { return pendingLift_; }

    // A press of the left button (`clicks` is 2 for the second press of a
    // double click), the move with it held, and its release.
    void press(QPointF p, Qt::KeyboardModifiers mods, int clicks);
    void dragTo(QPointF p, bool shift);
    void release();
    // Ends the gesture for Escape: nothing half-made stays in the document.
    void cancel();

private:
    bool pressHandle(QPointF p);
    bool pressSelect(QPointF p, Qt::KeyboardModifiers mods, int clicks);
    void pressTool(QPointF p);
    void addMark(QPointF p);
    // Removes a mark that is too small to keep (see CanvasGesture.cpp).
    void dropTinyMark(const QUuid& id);
    // The gesture is over: the view's still picture of the marks below the
    // dragged one goes.
    void finish();
    int indexOf(const QUuid& id) const;
    // Repaints what a mark covers now and covered at the last call.
    void updateMark(const QUuid& id);
    void updateOverlay(const QRectF& before, const QRectF& after);

    EditorModel& model_;
    CanvasView& view_;
    std::optional<Drag> drag_;
    std::optional<QRectF> pendingLift_;

    // The undo step taken at the press of a create gesture and the history's
    // position after it: a tiny mark is undone only while that step is on top.
    const void* pressStep_ = nullptr;
    int pressIndex_ = -1;
    // The view area the dragged mark and its selection covered last.
    QRectF lastMarkArea_;
};

}  // namespace pictova
