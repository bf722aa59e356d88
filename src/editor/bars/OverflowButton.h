#pragma once
// The "More" button at the end of a bar. The groups of the bar that don't fit
// in its width wait on a shelf, out of sight, and the button's popover shows
// that shelf: every control stays within reach however narrow the window.
// The bar decides what goes on the shelf; the button only shows it.

#include "editor/controls/PopoverButton.h"

class QVBoxLayout;

namespace pictova {

class OverflowButton : public PopoverButton {
    Q_OBJECT

public:
    // A button for `bar`, which also parents it and holds the shelf while the
    // popover is closed.
    explicit OverflowButton(QWidget* bar);

    // Where the groups that don't fit go, one under the other.
    QWidget* shelf() const { return shelf_; }
    QVBoxLayout* shelfLayout() const { return shelfLayout_; }
    // The shelf's content changed: an open popover takes its new size, or
    // closes when nothing shows on the shelf any more.
    void refit(bool anythingShelved);

protected:
    void fill(Popover& popover) override;

private:
    // Takes the shelf back from a closing popover, so that it outlives it.
    void takeBack();

    QWidget* bar_;
    QWidget* shelf_;
    QVBoxLayout* shelfLayout_;
};

}  // namespace pictova
