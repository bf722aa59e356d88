#pragma once
// The dashed amber outline around the area of a running scrolling capture.
// It is its own small window around the area, shaped to the dashes only, so
// that it is never part of the captured pixels, ignores the mouse and never
// takes the focus.

#include <QPainterPath>
#include <QRegion>
#include <QWidget>

namespace pictova {

class BorderView : public QWidget {
    Q_OBJECT

public:
    // How far the window reaches beyond the area on every side (points).
    static constexpr int kOutset = 4;

    BorderView();

    // Places the window around `area` (global points) and shapes it.
    void cover(const QRect& area);

    // The pixels of a window of `size` that the dashes cover, never any
    // inside the area (the window less kOutset on every side).
    static QRegion dashRegion(const QSize& size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static void draw(QPainter& painter, const QSize& size);
};

}  // namespace pictova
