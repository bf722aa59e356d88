/*
 * Supplies the bars with factories instead of finished buttons: nothing is made until a factory is
 * called with a model and the bar that becomes the button's parent.
 */
#include "editor/EditorPanels.h"

#include "editing/EditorModel.h"
#include "editor/popovers/BackgroundPanel.h"
#include "editor/popovers/EffectsPopover.h"
#include "editor/popovers/RedactPanel.h"
#include "editor/popovers/SimplifyPopover.h"
#include "editor/popovers/StampPicker.h"

namespace pictova::EditorPanels {

ToolBar::Panels toolBar() {
    // The factories are matched to their places by position. They share one signature, so two in
    // the wrong order would still compile.
    return {
        [](EditorModel& model, QWidget* bar) -> PopoverButton* { return new SimplifyButton(model.simplifyRun(), bar); },
        [](EditorModel& model, QWidget* bar) -> PopoverButton* {
            return new BackgroundButton(model.backgroundRemoval(), bar);
        },
        [](EditorModel& model, QWidget* bar) -> PopoverButton* { return new RedactButton(model.review(), bar); },
    };
}

StyleBar::Panels styleBar() {
    return {
        [](EditorModel& model, QWidget* bar) -> PopoverButton* { return new StampPickerButton(model, bar); },
        [](EditorModel& model, QWidget* bar) -> PopoverButton* { return new EffectsMenu(model, bar); },
    };
}

}  // namespace pictova::EditorPanels
