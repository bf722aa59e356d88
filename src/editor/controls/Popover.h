#pragma once
// A panel that opens below the button it belongs to, as a popup: a click
// outside it, or Escape, closes it; Return presses its default button. It is
// deleted once closed, so every opening builds its content afresh.
//
// A popup takes every click of the application while it is shown, so a
// dialog opened from it would close it (and die with it) at its first click.
// Dialogs opened from a popover therefore belong to the window under it
// (dialogParent), and hold the popover open while they are up: it then stays
// where it is as a plain window above that window, and turns back into a popup
// when the last dialog has gone.

#include <QFrame>
#include <QPainterPath>
#include <QPointer>

#include <functional>

class QAbstractButton;
class QVBoxLayout;

namespace pictova {

class Popover : public QFrame {
    Q_OBJECT

public:
    // A popover for `anchor`, which also parents it.
    explicit Popover(QWidget* anchor);
    ~Popover() override;

    QWidget* anchor() const { return anchor_; }
    // Places the popover under its anchor (centred on it, kept on the screen)
    // and shows it.
    void open();
    // Return presses this button while it is visible and enabled.
    void setDefaultButton(QAbstractButton* button) { default_ = button; }
    QAbstractButton* defaultButton() const { return default_; }
    // Where the content goes.
    QVBoxLayout* content() const { return layout_; }
    // The space between the edge and the content (16 unless set).
    void setInset(int inset);
    // Whether a press on the anchor closes the popover (it does unless set);
    // when not, such a press leaves it open and does nothing else.
    void setAnchorPressCloses(bool closes) { anchorPressCloses_ = closes; }
    bool anchorPressCloses() const { return anchorPressCloses_; }

    // Holds the popover open while `dialog` is shown (until it hides or goes).
    void keepOpenWhile(QWidget* dialog);
    // Holds it open around a dialog that runs in place, for as long as it lives.
    class Hold {
    public:
        explicit Hold(QWidget* inside);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        QPointer<Popover> popover_;
    };
    // Whether a dialog holds the popover open (while shown, it is then a
    // plain window, not a popup).
    bool held() const { return holds_ > 0; }

    // The panel's outline: a rounded rectangle with an arrow towards the
    // anchor on its top edge (none when it had to open above the anchor).
    QPainterPath outline() const;
    // Puts the arrow at `x` of the top edge, as opening below the anchor
    // does, for a popover that is pictured without being opened.
    void pointAt(int x);

    // The popover `w` is in, if any.
    static Popover* of(QWidget* w);
    // The window a dialog opened from `w` belongs to: w's window, or when
    // that is a popover, the window the popover hangs from.
    static QWidget* dialogParent(QWidget* w);

Q_SIGNALS:
    // Emitted once, when the popover closes by any road.
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void hold();
    void release();
    void letGo(QObject* dialog);
    // Turns the popover into a popup or back into a plain window in place.
    void setHeldLook(bool held);

    int arrowX_ = -1;
    int holds_ = 0;
    // The dialogs that hold the popover open (for identity only).
    QList<QObject*> holders_;
    bool heldLook_ = false;
    bool switching_ = false;
    QPointer<QWidget> anchor_;
    QPointer<QAbstractButton> default_;
    QVBoxLayout* layout_;
    bool closedSent_ = false;
    bool anchorPressCloses_ = true;
};

}  // namespace pictova
