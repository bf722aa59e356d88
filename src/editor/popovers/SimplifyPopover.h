#pragma once
// Simplify: the tool-bar button and its popover, where the user picks the
// variant and the bar colours, runs the operation, removes the shapes of an
// earlier run, or cancels. The popover closes by itself when a run ends.

#include "editor/controls/PopoverButton.h"

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace pictova {

class SimplifyRun;
class Segmented;
class Spinner;

class SimplifyPopover : public QWidget {
    Q_OBJECT

public:
    SimplifyPopover(SimplifyRun& run, std::function<void()> close, QWidget* parent = nullptr);

    Segmented* variant() const { return variant_; }
    QLabel* description() const { return description_; }
    QCheckBox* matchText() const { return matchText_; }
    QPushButton* removeButton() const { return remove_; }
    Spinner* spinner() const { return spinner_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* simplifyButton() const { return simplify_; }

    void sync();

private:
    SimplifyRun& run_;
    std::function<void()> close_;
    Segmented* variant_;
    QLabel* description_;
    QCheckBox* matchText_;
    QPushButton* remove_;
    Spinner* spinner_;
    QPushButton* cancel_;
    QPushButton* simplify_;
};

class SimplifyButton : public PopoverButton {
    Q_OBJECT

public:
    explicit SimplifyButton(SimplifyRun& run, QWidget* parent = nullptr);
    // The content of the open popover.
    SimplifyPopover* panel() const;

protected:
    void fill(Popover& popover) override;

private:
    SimplifyRun& run_;
};

}  // namespace pictova
