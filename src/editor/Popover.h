#pragma once
// A panel that opens below the button it belongs to, as a popup: a click
// outside it, or Escape, closes it; Return presses its default button. It is
// deleted once closed, so every opening builds its content afresh.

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

Q_SIGNALS:
    // Emitted once, when the popover closes by any road.
    void closed();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // The panel's outline: a rounded rectangle with an arrow towards the
    // anchor on its top edge (none when it had to open above the anchor).
    QPainterPath outline() const;

    int arrowX_ = -1;
    QPointer<QWidget> anchor_;
    QPointer<QAbstractButton> default_;
    QVBoxLayout* layout_;
    bool closedSent_ = false;
    bool anchorPressCloses_ = true;
};

// A bar button that owns a popover while it is open: `shown` is true from
// the opening until the popover closes. A click toggles it (a click on the
// button while the popover is open closes the popover) unless the button is
// set not to toggle; then a click only ever opens it.
class PopoverButton;

}  // namespace pictova

#include "editor/BarControls.h"

namespace pictova {

class PopoverButton : public BarButton {
    Q_OBJECT

public:
    PopoverButton(const QString& symbol, const QString& title, QWidget* parent = nullptr);

    bool shown() const { return popover_ != nullptr; }
    Popover* popover() const { return popover_; }
    // Opens the popover unless it is open already.
    void openPopover();
    void closePopover();
    void setToggles(bool toggles) { toggles_ = toggles; }
    bool toggles() const { return toggles_; }

Q_SIGNALS:
    void shownChanged(bool shown);

protected:
    // Fills a new popover with its content.
    virtual void fill(Popover& popover) = 0;
    // What a press does; by default opens the popover.
    virtual void pressed();

private:
    QPointer<Popover> popover_;
    bool toggles_ = true;
};

}  // namespace pictova
