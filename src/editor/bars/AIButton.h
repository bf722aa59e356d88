#pragma once
// The assistant's button in the tool bar. The assistant's panel lives in a
// layer above the editor, which hands in the opener that shows it (as a
// popover under the button, closing it again when it is open). Without an
// opener the button is there and disabled.

#include "editor/controls/BarControls.h"

#include <functional>

namespace pictova {

class EditorModel;

class AIButton : public BarButton {
    Q_OBJECT

public:
    // Opens (or, when open, closes) the assistant's panel for a model under `anchor`.
    using Opener = std::function<void(EditorModel& model, QWidget* anchor)>;
    AIButton(EditorModel& model, Opener opener, QWidget* parent = nullptr);

private:
    EditorModel& model_;
    Opener opener_;
};

}  // namespace pictova
