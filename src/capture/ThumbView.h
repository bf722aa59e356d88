#pragma once
// The content of the floating preview shown after a capture: the picture
// with rounded corners, a white outline and a soft shadow, the Close, Copy
// and Edit buttons while the mouse is over it, and the "Copied" badge once
// the picture was copied. A click opens the capture; a drag carries the
// exported file into another application.

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace pictova {

// The state the preview shares with its content.
class ThumbState : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    // True once the picture reached the clipboard from the preview.
    bool copied() const { return copied_; }
    void setCopied(bool copied);

Q_SIGNALS:
    void copiedChanged(bool copied);

private:
    bool copied_ = false;
};

class ThumbView : public QWidget {
    Q_OBJECT

public:
    enum class Button { close, copy, edit };
    static constexpr double kMargin = 10;

    // `image` at its pixel size, shown fitted into `size` (points); `state`
    // must outlive the view.
    ThumbView(const QImage& image, QSizeF size, ThumbState* state, QWidget* parent = nullptr);

    std::function<void()> open;   // click on the picture, or Edit
    std::function<void()> copy;   // Copy
    std::function<void()> close;  // Close
    // The file a drag carries; nothing gives an empty item.
    std::function<std::optional<QString>()> dragURL;
    // Told when the mouse enters (true) or leaves (false) the preview.
    std::function<void(bool)> hover;

    // The mouse is over the preview.
    bool inside() const { return inside_; }
    // Draws the shadow around the picture (only where the window can be
    // see-through); off, the window is cut to the picture's rounded shape.
    void setShadowed(bool shadowed);
    // Where the picture is shown, in the view's coordinates.
    QRectF pictureRect() const;
    // Where a button sits while the buttons show.
    QRectF buttonRect(Button b) const;
    static QString tooltip(Button b);

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    bool event(QEvent*) override;

private:
    std::optional<Button> buttonAt(QPointF at) const;
    bool buttonsShown() const;
    void setInside(bool inside);
    void startDrag();
    void paintButton(QPainter& p, Button b) const;
    void paintCopied(QPainter& p) const;

    QImage image_;   // scaled to the display size at the screen's pixel ratio
    QSizeF size_;
    ThumbState* state_;
    bool inside_ = false;
    bool shadowed_ = false;
    std::optional<QPoint> pressAt_;
    std::optional<Button> pressedButton_;
};

}  // namespace pictova
