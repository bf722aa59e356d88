#include "editor/EditorWindows.h"

#include "editing/AssistantRequests.h"
#include "core/Library.h"
#include "editor/canvas/CanvasView.h"
#include "editor/EditorWindowController.h"
#include "platform/Memory.h"
#include "platform/Required.h"

#include <QPixmapCache>
#include <QTimer>

namespace pictova {

EditorWindows::EditorWindows(Library& library, Settings& settings, AppCommands& commands,
                             AIButton::Opener openAssistant, AssistantServices assistant, QObject* parent)
    : QObject(parent),
      library_(library),
      settings_(settings),
      commands_(commands),
      openAssistant_(std::move(openAssistant)),
      assistant_(std::move(assistant)) {
    require(openAssistant_, "EditorWindows", "openAssistant");
    // A closed editor's pictures leave holes in the heaps that malloc keeps;
    // once the closing is over (the controllers are gone by then) they go
    // back to the system.
    // With the last editor gone, the pictures that painting its bars and
    // canvas kept for reuse go too.
    trim_.setSingleShot(true);
    trim_.setInterval(1000);
    connect(&trim_, &QTimer::timeout, this, [this] {
        if (open_.isEmpty()) QPixmapCache::clear();
        Memory::trim();
    });
}

EditorWindows::~EditorWindows() {
    const QList<EditorWindowController*> left = open_.values();
    open_.clear();
    qDeleteAll(left);
}

void EditorWindows::show(const QUuid& id) {
    if (EditorWindowController* existing = open_.value(id)) {
        existing->raiseWindow();
        return;
    }
    const std::optional<CaptureDoc> doc = library_.doc(id);
    const std::optional<QImage> base = library_.baseImage(id);
    if (!doc || !base) return;
    auto model = std::make_unique<EditorModel>(*doc, *base, library_, settings_);
    model->requests().setAssistant(assistant_);
    present(std::move(model));
}

EditorWindowController* EditorWindows::present(std::unique_ptr<EditorModel> model) {
    if (!model) return nullptr;
    const QUuid id = model->doc().id;
    if (EditorWindowController* existing = open_.value(id)) {
        existing->raiseWindow();
        return existing;
    }
    auto* controller = new EditorWindowController(std::move(model), commands_, openAssistant_);
    open_.insert(id, controller);
    connect(controller, &EditorWindowController::closed, this, [this, id, controller] {
        if (open_.value(id) == controller) open_.remove(id);
        trim_.start();
        Q_EMIT openChanged();
    });
    Q_EMIT openChanged();
    controller->raiseWindow();
    controller->windowActivated();
    // The first fit runs once the window is shown and laid out; it never
    // enlarges the picture beyond 100 %.
    QTimer::singleShot(0, controller, [controller] {
        controller->zoomToFit(1 / controller->pixelRatio());
        controller->canvas()->setFocus(Qt::OtherFocusReason);
    });
    return controller;
}

bool EditorWindows::closeAll() {
    const QList<EditorWindowController*> controllers = open_.values();
    for (EditorWindowController* c : controllers)
        if (open_.values().contains(c)) c->window()->close();
    // The process is about to end: what the editors handed over is written
    // before this returns.
    library_.finishSaves();
    return open_.isEmpty();
}

}  // namespace pictova
