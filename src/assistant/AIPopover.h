#pragma once
// A popover: a pop-up window that holds one view and opens under the button
// it belongs to, centred on it and kept on the button's screen (above the
// button when there is no room below). It closes on a click elsewhere or on
// Escape, and is deleted then. A click on its own button closes it without
// opening it again. Its height follows the view's.

#include <QPointer>
#include <QWidget>

namespace pictova {

class AIPopover : public QWidget {
public:
    // Shows `content` in a new popover under `anchor`; the popover takes the content.
    static AIPopover* open(QWidget* content, QWidget* anchor);
    // The open popover of `anchor`, if any.
    static AIPopover* shownAt(QWidget* anchor);

    QWidget* content() const { return content_; }
    // Where the popover goes for its present size.
    QRect placement() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    AIPopover(QWidget* content, QWidget* anchor);
    void fit();

    QPointer<QWidget> anchor_;
    QWidget* content_;
};

}  // namespace pictova
