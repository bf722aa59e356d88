// The scenes that need no sample page: the settings window, the preset
// editor and the tray menu.

#include "app/PresetEditor.h"
#include "app/SettingsWindow.h"
#include "automation/MenuMock.h"
#include "automation/UIScenes.h"
#include "core/Preset.h"
#include "core/Settings.h"

#include <QLayout>

namespace pictova::UIScenes {

namespace {

void settingsScene(UIShots::Stage& stage) {
    constexpr int kWidth = 520;
    SettingsServices services;
    services.settings = &Settings::shared();
    // The form's own height, so that the window shows all of it and no scroll bar.
    int height = 0;
    {
        SettingsView measured(services);
        height = measured.fittingHeight(kWidth);
    }
    UIShots::windowShot(stage, new SettingsView(services), QSizeF(kWidth, height + 10), QStringLiteral("Pictova Settings"),
                        false, [&stage](QImage picture) { stage.finish(picture); });
}

void presetEditorScene(UIShots::Stage& stage) {
    Preset preset = Preset::defaults().at(1);
    preset.redact = true;
    auto* editor = stage.keep(new PresetEditor(preset, {1, 3}, [](std::optional<Preset>) {}));
    // The sheet keeps itself at its natural size; here it is held to 520 points.
    editor->layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    editor->setMinimumSize(0, 0);
    editor->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    editor->setFixedWidth(520);
    const UIShots::Outcome shot = UIShots::shot(editor);
    editor->hide();
    stage.then(shot, [&stage](QImage picture) { stage.finish(UIShots::finish(picture, 24)); });
}

void menuScene(UIShots::Stage& stage) {
    auto* menu = stage.keep(new MenuMock);
    const UIShots::Outcome shot = UIShots::shot(menu);
    menu->hide();
    stage.then(shot, [&stage](QImage picture) { stage.finish(UIShots::finish(picture, 20)); });
}

}  // namespace

QList<UIShots::Scene> settingsScenes() {
    return {
        {QStringLiteral("ui-settings"), settingsScene},
        {QStringLiteral("ui-preset-editor"), presetEditorScene},
        {QStringLiteral("ui-menu"), menuScene},
    };
}

}  // namespace pictova::UIScenes
