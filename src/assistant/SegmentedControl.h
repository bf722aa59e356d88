#pragma once
// A row of equal segments of which one is chosen, like tabs drawn as one
// rounded control. Click a segment, or use Left and Right when it has the
// focus (it takes it from Tab only).

#include <QStringList>
#include <QWidget>

namespace pictova {

class SegmentedControl : public QWidget {
    Q_OBJECT

public:
    explicit SegmentedControl(const QStringList& titles, QWidget* parent = nullptr);

    int current() const { return current_; }
    // Chooses a segment; announces it when it changes.
    void setCurrent(int index);
    const QStringList& titles() const { return titles_; }
    // The rectangle of a segment, in the control's coordinates.
    QRect segmentRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QStringList titles_;
    int current_ = 0;
};

}  // namespace pictova
