#pragma once
// The content of one overlay window: the display's frozen picture, dimmed,
// on which the user drags an area, clicks a window or takes the whole
// display. Answers once through its handler, then ignores everything.
// Coordinates are the display's screen-local points.

#include "capture/Selection.h"
#include "platform/Screens.h"

#include <QImage>
#include <QList>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <optional>

namespace pictova {

class SelectionView : public QWidget {
    Q_OBJECT

public:
    struct Entry {
        WindowInfo info;
        QRectF local;  // the window's frame in this display's local space
    };
    using Done = std::function<void(std::optional<Selection>)>;

    // The hint shown at the bottom of every overlay; set for each request.
    static inline QString hintText;

    // `windows` front-most first (may be empty); those that do not meet the
    // display are dropped.
    SelectionView(const Screen& screen, const QImage& image, const QList<WindowInfo>& windows, Done done,
                  QWidget* parent = nullptr);

    const Screen& shot() const { return shot_; }
    const QImage& image() const { return image_; }
    const QList<Entry>& windows() const { return windows_; }
    std::optional<QPointF> mouse() const { return mouse_; }
    std::optional<QPointF> dragStart() const { return dragStart_; }
    std::optional<QRectF> dragRect() const { return dragRect_; }
    bool finished() const { return finished_; }

    // The window under the pointer while hovering; none while dragging.
    std::optional<Entry> hoveredWindow() const;

    // Whether the magnifier loupe follows the pointer.
    void setShowMagnifier(bool on);
    // Stages a drag in progress (for pictures of the overlay): the dragged
    // area and where the pointer is, in the display's local points.
    void setDragRect(const std::optional<QRectF>& rect);
    void setMouse(const std::optional<QPointF>& pos);

    // The area dragged from `start` to `pos`: a square growing from `start`
    // towards `pos` when `square` is set; clipped to `bounds`.
    static QRectF dragRectangle(const QPointF& start, const QPointF& pos, bool square, const QRectF& bounds);

    // Where things are drawn, for the present state.
    QRectF labelBox(const QString& text, const QPointF& near) const;
    QRectF loupeRect(const QPointF& pointer) const;
    QRectF hintPill() const;
    // The label under the focus: the dragged size in pixels, or the hovered
    // window's application and title; "" when there is none.
    QString focusLabel() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void answer(std::optional<Selection> selection);
    std::optional<Entry> windowAt(const QPointF& pos) const;
    std::optional<QRectF> focusRect() const;
    QPointF focusLabelAnchor() const;
    // Everything drawn over the plain dimmed picture in the present state.
    QRegion decorations() const;
    void repaintAfter(const QRegion& before);

    void drawLabel(QPainter& p, const QString& text, const QPointF& near) const;
    void drawLoupe(QPainter& p, const QPointF& at) const;
    void drawHint(QPainter& p) const;

    Screen shot_;
    QImage image_;
    QList<Entry> windows_;
    Done done_;
    std::optional<QPointF> mouse_;
    std::optional<QPointF> dragStart_;
    std::optional<QRectF> dragRect_;
    bool finished_ = false;
    bool showMagnifier_ = true;
};

}  // namespace pictova
