#pragma once
// The editor's drawing surface: the working picture with every mark, the
// selection and the overlays of the gesture in progress, and the receiver of
// the editor's mouse and keyboard input. It keeps no document state: it reads
// the model on every paint and the model redraws it through its change hook.
//
// The canvas scales itself: its size is the canvas rectangle times the
// magnification, and it paints through that scale. A view point divided by
// the magnification plus the canvas origin is a picture point (toPicture).
//
// The work is spread over CanvasView.cpp (geometry, painting), CanvasMouse.cpp
// (gestures), CanvasKeys.cpp (keys and edit commands) and CanvasText.cpp
// (typing text in place).

#include "editing/EditorModel.h"

#include <QImage>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>

#include <optional>

#include <QLineEdit>

namespace pictova {

class CanvasView : public QWidget {
    Q_OBJECT

public:
    // The gesture in progress; points and rectangles are picture pixels.
    struct Drag {
        enum class Kind { create, move, handle, crop, cut, moveMany, marquee, scale, liftPixels, movePixels };
        Kind kind = Kind::create;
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

    explicit CanvasView(EditorModel& model, QWidget* parent = nullptr);
    ~CanvasView() override;

    EditorModel& model() const { return model_; }

    // Screen points per picture pixel (0.05 to 8 in the editor). Resizes the
    // canvas and the text field being edited.
    double magnification() const { return magnification_; }
    void setMagnification(double m);
    // The magnification the on-screen sizes use (at least 0.05).
    double zoomFactor() const;

    // The canvas rectangle in picture pixels.
    QRectF canvas() const;
    QPointF toPicture(QPointF view) const;
    QPointF toView(QPointF picture) const;
    QRectF toView(const QRectF& picture) const;

    const std::optional<Drag>& drag() const { return drag_; }
    const std::optional<QRectF>& pendingLift() const { return pendingLift_; }
    // The topmost mark under a picture point.
    std::optional<Annotation> hit(QPointF p) const;

    // Typing text in place.
    void beginEditing(const QUuid& id);
    void commitText();
    std::optional<QUuid> editingId() const;
    QLineEdit* textField() const { return field_; }

    // The edit commands of the window.
    void copy();
    void deleteSelection();
    void duplicate();
    void selectAll();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // After every model change: follows the canvas size and repaints.
    void modelChanged();
    void syncSize();
    void syncCursor();

    // Mouse gestures (CanvasMouse.cpp).
    void press(QPointF viewPoint, Qt::KeyboardModifiers mods, int clicks);
    bool pressHandle(QPointF p);
    bool pressSelect(QPointF p, Qt::KeyboardModifiers mods, int clicks);
    void pressTool(QPointF p);
    void addMark(QPointF p);
    void dragTo(QPointF p, bool shift);
    void release();
    // Ends the gesture for Escape: nothing half-made stays in the document.
    void cancelDrag();
    // Removes a mark that is too small to keep (see CanvasMouse.cpp).
    void dropTinyMark(const QUuid& id);
    // The index of the mark with `id`, or -1.
    int indexOf(const QUuid& id) const;
    // Repaints what a mark covers now and covered at the last call.
    void updateMark(const QUuid& id);
    void updateOverlay(const QRectF& before, const QRectF& after);

    // Text editing (CanvasText.cpp).
    void layoutTextField();
    void widenTextField();

    // Painting (CanvasView.cpp).
    void paintPicture(QPainter& p, const QRect& area);
    void paintMarks(QPainter& p, const QRect& area, int from = 0, int to = -1);
    void paintBackdrop(QPainter& p, const QRect& area);
    // The index of the mark a drag moves or draws when the marks below it can
    // be kept as a still backdrop during the drag, else -1.
    int backdropSplit() const;
    bool ensureBackdrop(int split, const QRect& area);
    void paintOverlays(QPainter& p);
    void paintSelection(QPainter& p, const Annotation& mark, bool withHandles);
    const QImage& scaledPicture();
    // Pixels per point of what the current paint lands in (a picture of the
    // window may have more than the screen).
    qreal paintRatio_ = 1;
    bool pictureOpaque();

    EditorModel& model_;
    double magnification_ = 1;
    std::optional<Drag> drag_;
    std::optional<QRectF> pendingLift_;

    // The undo step taken at the press of a create gesture and the history's
    // position after it: a tiny mark is undone only while that step is on top.
    const void* pressStep_ = nullptr;
    int pressIndex_ = -1;
    // The view area the dragged mark and its selection covered last.
    QRectF lastMarkArea_;

    std::optional<QUuid> editingId_;
    QPointer<QLineEdit> field_;
    double fieldWidth_ = 0;  // picture pixels; grows while typing

    QImage scaled_;
    qint64 scaledKey_ = 0;
    double scaledMag_ = 0;
    qreal scaledRatio_ = 0;
    qint64 opaqueKey_ = 0;
    bool opaque_ = false;

    // While one mark is dragged: the visible picture with every mark below
    // it, so that a frame draws only the dragged mark and those above it.
    QImage backdrop_;
    QRect backdropRect_;
    int backdropSplit_ = -1;
};

}  // namespace pictova
