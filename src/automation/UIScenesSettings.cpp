// The scenes that need no sample page: the tray menu.

#include "automation/MenuMock.h"
#include "automation/UIScenes.h"

namespace pictova::UIScenes {

namespace {

void menuScene(UIShots::Stage& stage) {
    auto* menu = stage.keep(new MenuMock);
    const UIShots::Outcome shot = UIShots::shot(menu);
    menu->hide();
    stage.then(shot, [&stage](QImage picture) { stage.finish(UIShots::finish(picture, 20)); });
}

}  // namespace

QList<UIShots::Scene> settingsScenes() {
    return {
        {QStringLiteral("ui-menu"), menuScene},
    };
}

}  // namespace pictova::UIScenes
