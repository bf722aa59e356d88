#pragma once
// The buttons that open the editor's panels, made for the bars that hold
// them: the bars place the buttons, the popovers make them, so neither
// folder includes the other.

#include "editor/bars/StyleBar.h"
#include "editor/bars/ToolBar.h"

namespace pictova::EditorPanels {

// Simplify, background removal and smart redaction.
ToolBar::Panels toolBar();
// The stamp picker and the effects.
StyleBar::Panels styleBar();

}  // namespace pictova::EditorPanels
