// The scenes of the editor window: a sample page as the capture, prepared
// marks and, for some, one of the editor's popovers hanging below its button;
// and the "New from template" sheet made for three sample captures.

#include "automation/UIScenes.h"
#include "model/Marks.h"

#include "app/AppCommands.h"
#include "assistant/AIPanel.h"
#include "assistant/Assistant.h"
#include "capture/StepGuideMaker.h"
#include "editing/AssistantRequests.h"
#include "editing/EditorModel.h"
#include "editing/BackgroundRemoval.h"
#include "editing/RedactionReview.h"
#include "editing/TextLines.h"
#include "core/Library.h"
#include "core/Settings.h"
#include "editor/popovers/BackgroundPanel.h"
#include "editor/canvas/CenteringScrollArea.h"
#include "editor/EditorWindowController.h"
#include "editor/controls/PopoverButton.h"
#include "editor/popovers/RedactPanel.h"
#include "editor/popovers/StampPicker.h"
#include "library/TemplatePicker.h"
#include "model/CaptureDoc.h"
#include "model/Redactor.h"

#include <QPainterPath>
#include <QPointer>
#include <QWidget>

namespace pictova::UIScenes {

namespace {

using UIShots::PageCrop;
using UIShots::Stage;

// Turns a list of scene descriptions into pictures of the editor. editorScenes() only describes;
// when a scene runs, editorScene() fetches its page, builds a document and model from it, lets the
// scene prepare the model, then opens a window that stays off the screen, waits for it to rest,
// photographs it and hangs a popover over the picture if the scene has one. The steps are chained
// as callbacks, so what must outlive a step is handed to the stage with keep(), and a scene ends
// in stage.finish() or stage.fail(). Widgets are measured in points, pictures in pixels, two to a
// point.
const QString kCard = QStringLiteral("css:.page .card");
// Points between a button and the popover that opens below it.
constexpr double kPopoverGap = 2;

}  // namespace

// Built on the first call and kept until the process ends, so the returned reference stays valid.
// The editor documents and the library captures take their application name from here and
// therefore agree.
const QString& sampleApp() {
    static const QString name = QStringLiteral("Web Browser");
    return name;
}

namespace {

// The popover `button` opens, filled as an opening fills it and hanging from
// `anchor` (window points) over the window picture with its arrow at the
// anchor; nothing when the scene failed.
std::optional<QImage> buttonPopover(Stage& stage, PopoverButton& button, const QImage& window, QPointF anchor) {
    // On screen the popover keeps a small gap below its button.
    anchor.ry() += kPopoverGap;
    // A child of the button, which the window owns; pictured as a plain
    // window that never shows on screen, not opened as a popup.
    auto* popover = new Popover(&button);
    // Both settings must come before the first shot: the flags make it a frameless tool window and
    // the attribute keeps it off the display while it is laid out and drawn.
    popover->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    popover->setAttribute(Qt::WA_DontShowOnScreen);
    // Filled before the first shot, because the size measured there depends on the content.
    button.fill(*popover);
    // A first picture lays it out at its own size; the second has the arrow
    // where the anchor is.
    UIShots::Outcome shot = UIShots::shot(popover);
    // A shot holds either a picture or an error text, and the second shot below overwrites the
    // first.
    if (std::holds_alternative<QImage>(shot)) {
        // The left edge of the popover in pixels of the window picture, hence the doubled width
        // and anchor. The arrow is set in the popover's own points, so x is halved again: with the
        // anchor at 600 points and x at 1000 pixels, the arrow goes to 600 - 500 = 100.
        const double x = UIShots::popoverX(window.width(), 2 * popover->width(), 2 * anchor.x());
        popover->pointAt(int(std::lround(anchor.x() - x / 2)));
        // Taken at the size the popover already has, so that x, worked out from that width, still
        // holds.
        shot = UIShots::shot(popover, popover->size());
        if (const auto* picture = std::get_if<QImage>(&shot)) {
            // Read after pointAt(), so that it belongs to the same arrow position as the second
            // picture.
            const QPainterPath outline = popover->outline();
            popover->hide();
            return UIShots::placePopover(*picture, outline, window, QPointF(x, 2 * anchor.y()));
        }
    }
    // Reached only when one of the two shots failed, so the variant holds the error text and
    // std::get cannot throw. The stage is told here; a caller that gets nothing back must just
    // stop.
    popover->hide();
    stage.fail(std::get<QString>(shot));
    return std::nullopt;
}

}  // namespace

// Gives (0, 0) when either widget is null, as for a scene without an anchor. The width is halved
// as a double to keep half points: a button 27 wide and 28 high at (100, 10) gives (113.5, 38).
QPointF popoverAnchor(const QWidget* button, const QWidget* window) {
    if (!button || !window) return {};
    return QPointF(button->mapTo(window, QPoint(0, 0))) + QPointF(button->width() / 2.0, button->height());
}

// The callbacks take the scene by copy, since they may run after this call has returned, and the
// stage by reference, so the stage has to outlive them.
void editorScene(Stage& stage, EditorScene scene) {
    stage.page(scene.route, scene.crop, [&stage, scene](QImage page) {
        CaptureDoc doc;
        // The document is as large as the page picture in pixels, which is why the staged marks
        // further down use pixel positions, beyond 1440 across.
        doc.width = page.width();
        doc.height = page.height();
        doc.app = sampleApp();
        doc.title = scene.title;
        // Held by the stage until the window takes it, so that a dropped
        // attempt takes the model with it.
        auto* model = stage.keep(new std::unique_ptr<EditorModel>(std::make_unique<EditorModel>(doc, page, Library::shared(), Settings::shared())));
        (*model)->requests().setAssistant(Assistant::services(AIEngine::shared()));
        // Opens the window and takes the picture. It may run only once, because it moves the model
        // out of its holder and leaves that empty; from then on the model is reached through the
        // controller.
        auto show = [&stage, scene, model] {
            auto* commands = stage.keep(new AppCommands);
            auto* controller = stage.keep(new EditorWindowController(
                std::move(*model), *commands, [](EditorModel& m, QWidget* anchor) { AIPanel::open(m, anchor); }));
            EditorModel& m = controller->model();
            QWidget* window = controller->window();
            // Set before show(), or the window would appear on the display. It still has to be
            // shown: the check of the button's visibility further down fails in a window that was
            // never shown.
            window->setAttribute(Qt::WA_DontShowOnScreen);
            window->setGeometry(-20000, -20000, 1280, 800);
            window->show();
            window->activateWindow();
            window->raise();
            // With both bars off, none can show up in the picture or take room from the canvas
            // while it is being fitted.
            controller->scroll()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            controller->scroll()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            // Laid out, fitted, and fitted again once the fit's own changes
            // have settled, each step waiting for the window to be at rest.
            stage.settle([&stage, scene, controller, window, &m] {
                controller->zoomToFit(8);
                stage.settle([&stage, scene, controller, window, &m] {
                    controller->zoomToFit(8);
                    // The model is captured by reference, which holds because the stage keeps the
                    // controller that now owns it.
                    stage.settle([&stage, scene, window, &m] {
                        stage.then(UIShots::shot(window, window->size()), [&stage, scene, window, &m](QImage picture) {
                            QWidget* button = scene.anchor ? scene.anchor(window) : nullptr;
                            // A scene that names a button needs it on show, since the popover is
                            // placed by the button's position. A missing or hidden one fails the
                            // scene instead of giving a picture with a popover hanging from
                            // nowhere.
                            if (scene.anchor && (!button || !button->isVisible()))
                                return stage.fail(QStringLiteral("no popover button"));
                            // A panel given by the scene wins even if the button has a popover of
                            // its own. Without a panel, the cast decides: it gives null for a null
                            // button or one of another class, and the window is then pictured
                            // alone.
                            if (scene.popover) {
                                QWidget* popover = stage.keep(scene.popover(m));
                                const UIShots::Outcome shot = UIShots::shot(popover);
                                popover->hide();
                                if (const auto* error = std::get_if<QString>(&shot)) return stage.fail(*error);
                                picture = UIShots::attachPopover(std::get<QImage>(shot), picture,
                                                                 popoverAnchor(button, window));
                            } else if (auto* own = qobject_cast<PopoverButton*>(button)) {
                                const std::optional<QImage> hung =
                                    buttonPopover(stage, *own, picture, popoverAnchor(button, window));
                                // buttonPopover() has already reported the failure, so nothing
                                // more may be sent to the stage.
                                if (!hung) return;
                                picture = *hung;
                            }
                            window->hide();
                            stage.finish(UIShots::chrome(picture, scene.title, true, 12));
                        });
                    });
                });
            });
        };
        // Prepares the model while the holder still owns it and no window exists. The scene must
        // call `show` itself, at once or when a request has been answered; if it never does, no
        // picture is taken.
        if (scene.prepare) scene.prepare(**model, stage, show);
        else show();
    });
}

namespace {

// The annotation of a scene, with the fields a scene gives.
Annotation mark(Annotation::Kind kind, QPointF start, QPointF end, RGBA color, bool filled, const QString& text,
                double fontSize) {
    // stroke() supplies the fields that no scene sets; the three given here are written over its
    // result. The style of the model plays no part, so callers repeat the font size they want.
    Annotation a = Marks::stroke(kind, start, end, color);
    a.filled = filled;
    a.text = text;
    a.fontSize = fontSize;
    return a;
}

// The caller takes ownership of the panel; editorScene() hands it to the stage.
QWidget* assistant(EditorModel& model, AIPanel::Tab tab, const QString& request = {}) {
    return new AIPanel(model, tab, request);
}

// The tool bar's assistant button, which opens the assistant's popover.
QWidget* assistantButton(QWidget* window) { return window->findChild<AIButton*>(); }

}  // namespace

// Used twice: one scene shows it as the request in the assistant's panel, the other sends it and
// pictures the outcome, so the two pictures belong together.
const QString& askRequest() {
    static const QString text = QStringLiteral("Blur the emails and point to \u201CInvite people\u201D");
    return text;
}

const QString& describeText() {
    static const QString text = QStringLiteral(
        "The Orbitask dashboard for Copperleaf Design: seven active projects, eighteen open tasks, a weekly "
        "progress chart and tasks by status, with the New project button pointed out.");
    return text;
}

// Stages an arrow with a note and the first step mark. The text line is written by hand, with only
// a box and colors, so neither text recognition nor the assistant has to run, yet the arrow comes
// from the same annotations() call that takes a planned mark. Its box spans x 2008 to 2200 and y
// 428 to 504.
void stageEditor(EditorModel& model) {
    model.setStyle([](Style& s) {
        s.lineWidth = 7;
        s.fontSize = 30;
    });
    PlannedMark planned;
    planned.action = PlannedMark::Action::arrow;
    planned.line = 0;
    planned.note = QStringLiteral("Start here");
    TextLine line{QRectF(2008, 428, 192, 76), QString(), RGBA(0, 0, 0), RGBA(1, 1, 1)};
    model.addMarks(model.requests().annotations(planned, line) + StepGuideMaker::marks(QPointF(330, 542), 1, model.doc().width));
    model.setTool(Tool::arrow);
}

void stageDescribe(EditorModel& model) {
    model.setAltText(describeText());
}

// The findings are searched for in the page picture itself, so they follow the sample page when it
// changes, unlike the marks with fixed positions.
void stageRedact(EditorModel& model) {
    model.review().setFindings(Redactor::find(model.base()));
}

void stageStamps(EditorModel& model) {
    model.setTool(Tool::stamp);
    // The text of a stamp carries the name of its symbol. The two corners make a square of 80 by
    // 80 pixels.
    model.addMarks({mark(Annotation::Kind::stamp, QPointF(2270, 470), QPointF(2350, 550), RGBA::bytes(52, 199, 89),
                         false, QStringLiteral("sf:checkmark.circle.fill"), 32)});
}

void stageTranslate(EditorModel& model) {
    // Sets the size for the model's style; the two marks below do not read it and give 30 once
    // more. They are placed by their start point, with (0, 0) passed as the end.
    model.setStyle([](Style& s) { s.fontSize = 30; });
    model.addMarks({mark(Annotation::Kind::text, QPointF(1990, 1236), QPointF(0, 0), RGBA::bytes(30, 42, 68), true,
                         QStringLiteral("Turn on the weekly summary"), 30),
                    mark(Annotation::Kind::step, QPointF(2706, 1271), QPointF(0, 0), RGBA::bytes(255, 194, 75), false,
                         {}, 30)});
}

// Works without an editor window. The library is emptied first, so it holds just the captures
// added here.
void templatesScene(Stage& stage) {
    Library::shared().docsReset();
    const QStringList routes = {QStringLiteral("#/settings/profile"), QStringLiteral("#/settings/notifications"),
                                QStringLiteral("#/settings/billing")};
    stage.pages(routes, [&stage, routes](QList<QImage> pictures) {
        QList<QUuid> ids;
        // Ids are collected in the order of the routes. A capture the library does not take is
        // skipped, and the picker gets the remaining ones.
        for (int i = 0; i < pictures.size(); ++i)
            if (auto doc = Library::shared().add(pictures.at(i), sampleApp(), routes.at(i),
                                                 QStringLiteral("Window"), {}))
                ids.append(doc->id);
        auto* picker = stage.keep(new TemplatePicker(Library::shared(), ids, [] {}));
        // Chosen before the shot, so the sheet is pictured with the step guide selected.
        picker->choose(Template::stepGuide);
        const UIShots::Outcome shot = UIShots::shot(picker);
        picker->hide();
        stage.then(shot, [&stage](QImage picture) { stage.finish(UIShots::finish(picture, 24)); });
    });
}

// Builds the list without drawing anything. The fields of each scene go by position: route, crop,
// title, prepare, popover, anchor. An empty popover followed by an anchor asks for the button's
// own popover; with both empty the window is pictured alone.
QList<UIShots::Scene> editorScenes() {
    const PageCrop card{kCard, 16};
    const QString team = QStringLiteral("Team · Orbitask");
    const QString dashboard = QStringLiteral("Dashboard · Orbitask");
    QList<UIShots::Scene> list;
    // The scene is copied into the function stored in the list, as that runs long after this local
    // `add` and its arguments are gone.
    auto add = [&list](const QString& name, EditorScene scene) {
        list.append({name, [scene](Stage& stage) { editorScene(stage, scene); }});
    };
    add(QStringLiteral("ui-editor"),
        {QStringLiteral("#/dashboard"), std::nullopt, QStringLiteral("Orbitask"),
         [](EditorModel& m, Stage&, std::function<void()> next) {
             stageEditor(m);
             next();
         },
         {}});
    add(QStringLiteral("ui-smart-redact"),
        {QStringLiteral("#/team"), card, team,
         [](EditorModel& m, Stage&, std::function<void()> next) {
             stageRedact(m);
             next();
         },
         {}, [](QWidget* w) -> QWidget* { return w->findChild<RedactButton*>(); }});
    // Nothing to prepare, so the window opens directly and the request is visible only in the
    // panel.
    add(QStringLiteral("ui-ask"),
        {QStringLiteral("#/team"), card, team, {},
         [](EditorModel& m) { return assistant(m, AIPanel::Tab::ask, askRequest()); }, assistantButton});
    add(QStringLiteral("ui-ask-result"),
        {QStringLiteral("#/team"), card, team,
         [](EditorModel& m, Stage& stage, std::function<void()> next) {
             m.setStyle([](Style& s) { s.lineWidth = 7; });
             // The answer may arrive after the stage is gone or has already ended. The guard turns
             // null in the first case and settled() covers the second, so a late answer does not
             // open a window. Otherwise the scene goes on whatever the result says.
             QPointer<Stage> guard(&stage);
             m.requests().ask(askRequest(), [guard, next](AssistantRequests::AskResult) {
                 if (guard && !guard->settled()) next();
             });
         },
         {}});
    add(QStringLiteral("ui-describe"),
        {QStringLiteral("#/dashboard"), std::nullopt, dashboard,
         [](EditorModel& m, Stage&, std::function<void()> next) {
             stageDescribe(m);
             next();
         },
         [](EditorModel& m) { return assistant(m, AIPanel::Tab::describe); }, assistantButton});
    add(QStringLiteral("ui-translate"),
        {QStringLiteral("#/settings/notifications"), std::nullopt, QStringLiteral("Notifications · Orbitask"),
         [](EditorModel& m, Stage&, std::function<void()> next) {
             stageTranslate(m);
             next();
         },
         [](EditorModel& m) { return assistant(m, AIPanel::Tab::translate); }, assistantButton});
    add(QStringLiteral("ui-remove-background"),
        {QStringLiteral("#/dashboard"), std::nullopt, dashboard,
         [](EditorModel& m, Stage&, std::function<void()> next) {
             // Set on the model before the window exists, so the button's popover is filled from a
             // model that already has the color.
             m.backgroundRemoval().setColor(RGBA::bytes(246, 247, 249));
             next();
         },
         {}, [](QWidget* w) -> QWidget* { return w->findChild<BackgroundButton*>(); }});
    add(QStringLiteral("ui-stamps"),
        {QStringLiteral("#/board"), std::nullopt, QStringLiteral("Q4 launch · Orbitask"),
         [](EditorModel& m, Stage&, std::function<void()> next) {
             stageStamps(m);
             next();
         },
         {}, [](QWidget* w) -> QWidget* { return w->findChild<StampPickerButton*>(); }});
    // Added directly, since this scene has no page, model or popover for editorScene() to handle.
    list.append({QStringLiteral("ui-templates"), [](Stage& stage) { templatesScene(stage); }});
    return list;
}

}  // namespace pictova::UIScenes
