#pragma once
// The floating control panel of a running scrolling capture: the picture's
// size, the Down/Right switch, the status line and the Auto-scroll, Cancel
// and Done buttons. It follows the session's changed() signal.

#include <QPointer>
#include <QWidget>

#include <optional>

class QButtonGroup;
class QLabel;
class QPushButton;

namespace pictova {

class ScrollingSession;

class ScrollPanelView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 360;
    static constexpr int kInset = 14;
    static constexpr int kRadius = 12;

    explicit ScrollPanelView(ScrollingSession* session);

    // The status line's colour for warnings, and otherwise.
    static QColor warningColor();
    static QColor secondaryColor();

    // Reads the session's state into the panel.
    void sync();

    // The parts, for the tests.
    QLabel* sizeLabel() const { return size_; }
    QLabel* messageLabel() const { return message_; }
    QPushButton* autoButton() const { return auto_; }
    QPushButton* downButton() const { return down_; }
    QPushButton* rightButton() const { return right_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* doneButton() const { return done_; }

Q_SIGNALS:
    // The panel grew or shrank by `delta` rows to fit its text.
    void heightChanged(int delta);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Dragging the background moves the panel.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointer<ScrollingSession> session_;
    QLabel* size_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* down_ = nullptr;
    QPushButton* right_ = nullptr;
    QPushButton* auto_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* done_ = nullptr;
    std::optional<QPoint> dragOffset_;
};

}  // namespace pictova
