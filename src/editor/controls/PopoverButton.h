#pragma once
// A bar button that owns a popover while it is open: `shown` is true from
// the opening until the popover closes. A click toggles it (a click on the
// button while the popover is open closes the popover) unless the button is
// set not to toggle; then a click only ever opens it.

#include "editor/controls/BarControls.h"
#include "editor/controls/Popover.h"

#include <QPointer>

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

public:
    // Fills a new popover with its content.
    virtual void fill(Popover& popover) = 0;

protected:
    // What a press does; by default opens the popover.
    virtual void pressed();

private:
    QPointer<Popover> popover_;
    bool toggles_ = true;
};

}  // namespace pictova
