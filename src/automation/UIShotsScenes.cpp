/*
 * Joins the editor, capture and settings scenes into one list, built on first use.
 */
#include "automation/UIScenes.h"

namespace pictova::UIShots {

const QList<Scene>& scenes() {
    static const QList<Scene> list = UIScenes::editorScenes() + UIScenes::captureScenes() + UIScenes::settingsScenes();
    return list;
}

}  // namespace pictova::UIShots
