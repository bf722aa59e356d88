#pragma once
// The editor's scroll area: it keeps a canvas smaller than the visible area
// centred, and zooms the canvas with Ctrl and the wheel or a pinch, keeping
// the picture point under the pointer in place.

#include <QScrollArea>

#include <optional>

namespace pictova {

class CanvasView;

class CenteringScrollArea : public QScrollArea {
    Q_OBJECT

public:
    static constexpr double kMinMagnification = 0.05;
    static constexpr double kMaxMagnification = 8;

    explicit CenteringScrollArea(CanvasView* canvas, QWidget* parent = nullptr);

    CanvasView* canvas() const { return canvas_; }
    double magnification() const;
    // Sets the canvas's magnification, limited to 0.05 to 8, keeping the
    // picture point under `anchor` (viewport coordinates; its centre when not
    // given) where it is.
    void setMagnification(double m, std::optional<QPointF> anchor = std::nullopt);

Q_SIGNALS:
    // After a zoom by the wheel, and at the end of a pinch.
    void zoomed();

protected:
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool zoomEvent(QEvent* event, QWidget* from);

    CanvasView* canvas_;
};

}  // namespace pictova
