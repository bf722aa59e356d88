#pragma once
// The assistant's button in the tool bar. The assistant's panel lives in a
// layer above the editor; the application installs the opener that makes it.
// Without an opener the button is there and disabled.

#include "editor/Popover.h"

#include <functional>

namespace pictova {

class EditorModel;

class AIButton : public PopoverButton {
    Q_OBJECT

public:
    // Makes the assistant's panel for a model; `close` closes its popover.
    using Opener = std::function<QWidget*(EditorModel& model, std::function<void()> close)>;
    // Installs the opener for every assistant button made afterwards.
    static void setOpener(Opener opener);
    static const Opener& opener();

    explicit AIButton(EditorModel& model, QWidget* parent = nullptr);

protected:
    void fill(Popover& popover) override;

private:
    EditorModel& model_;
};

}  // namespace pictova
