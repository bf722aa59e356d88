#pragma once
// The editor's drawing surface: the working picture with every mark, the
// selection and the overlays of the gesture in progress, and the receiver of
// the editor's mouse and keyboard input. It keeps no document state: it reads
// the model on every paint and repaints on the model's redrawNeeded signal.
//
// The canvas scales itself: its size is the canvas rectangle times the
// magnification, and it paints through that scale. A view point divided by
// the magnification plus the canvas origin is a picture point (toPicture).
//
// The work is spread over CanvasView.cpp (geometry, painting, the mouse
// events, which CanvasGesture handles), CanvasKeys.cpp (keys and edit
// commands) and CanvasText.cpp (typing text in place); what is drawn over the
// marks is CanvasOverlays' part.

#include "editing/EditorModel.h"
#include "editor/canvas/CanvasGesture.h"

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

    const std::optional<CanvasGesture::Drag>& drag() const { return gesture_.drag(); }
    const std::optional<QRectF>& pendingLift() const { return gesture_.pendingLift(); }
    // The topmost mark under a picture point.
    std::optional<Annotation> hit(QPointF p) const;

    // Drops the still picture of the marks below a dragged one (when its gesture ends).
    void forgetBackdrop();

    // Typing text in place.
    // `stepName` names the edit's undo step when it is not "Edit Text" (the
    // typing of a mark just added is part of adding it).
    void beginEditing(const QUuid& id, const QString& stepName = {});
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

    // A press of the left button, handed to the gesture once typing ends.
    void press(QPointF viewPoint, Qt::KeyboardModifiers mods, int clicks);
    // The index of the mark with `id`, or -1.
    int indexOf(const QUuid& id) const;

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
    const QImage& scaledPicture();
    // Pixels per point of what the current paint lands in (a picture of the
    // window may have more than the screen).
    qreal paintRatio_ = 1;
    bool pictureOpaque();

    EditorModel& model_;
    double magnification_ = 1;
    CanvasGesture gesture_;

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
