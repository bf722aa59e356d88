// The scenes of the capture tools and the library window: the selection
// overlay mid-drag, the step recorder's panel, a scrolling capture in
// progress, the corner thumbnail and a filled library.

#include "automation/UIScenes.h"

#include "capture/ScrollPanelView.h"
#include "capture/ScrollingSession.h"
#include "capture/SelectionView.h"
#include "capture/StepPanelView.h"
#include "capture/StepRecorder.h"
#include "capture/ThumbView.h"
#include "core/Library.h"
#include "core/Settings.h"
#include "library/LibraryView.h"
#include "library/ThumbnailLoader.h"
#include "model/Renderer.h"

namespace pictova::UIScenes {

namespace {

using UIShots::Stage;

// The display the overlay and the scrolling capture are staged on: the size
// of the sample pages, so the pictures do not depend on the machine's screen.
Screen sampleScreen() {
    Screen screen;
    screen.displayID = 1;
    screen.localizedName = QStringLiteral("Sample display");
    screen.frame = QRectF(0, 0, 1440, 900);
    screen.scale = 2;
    screen.nativeRect = QRect(0, 0, 2880, 1800);
    return screen;
}

// The back end of a staged scrolling capture: it never starts, so nothing
// can be captured, scrolled or waited for.
class StillBackend final : public ScrollingSession::Backend {
public:
    bool canCapture(const Screen&) override { return false; }
    std::optional<QImage> grab(const Screen&, const QRect&) override { return std::nullopt; }
    bool canScroll() override { return false; }
    int scroll(int, Qt::Orientation) override { return 0; }
    void warpPointer(const Screen&, QPointF) override {}
    void after(int, QObject*, std::function<void()>) override {}
};

void overlayScene(Stage& stage) {
    stage.page(QStringLiteral("#/dashboard"), std::nullopt, [&stage](QImage page) {
        auto* view = stage.keep(new SelectionView(sampleScreen(), page, {}, [](std::optional<Selection>) {}));
        view->setGeometry(0, 0, 1440, 900);
        // Shown before the pointer is staged: showing takes the real one.
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->show();
        // As a capture shows it: with the loupe when the settings ask for it,
        // as they do by default.
        view->setShowMagnifier(Settings::shared().showMagnifier());
        view->setDragRect(QRectF(318, 262, 790, 180));
        view->setMouse(QPointF(1108, 442));
        view->update();
        const UIShots::Outcome shot = UIShots::shot(view, QSizeF(1440, 900));
        view->hide();
        stage.then(shot, [&stage](QImage picture) { stage.finish(picture); });
    });
}

StepRecorder::Step step(const QImage& page, const QRect& crop, const QString& caption) {
    StepRecorder::Step s;
    s.image = page.copy(crop);
    s.click = QPointF(0, 0);
    s.app = sampleApp();
    s.window = QStringLiteral("Orbitask");
    s.caption = caption;
    if (auto small = Renderer::thumbnail(s.image, 120)) {
        s.thumbnail = *small;
        s.thumbnail.setDevicePixelRatio(2);  // shown at half its pixel size
    }
    return s;
}

void stepScene(Stage& stage) {
    stage.page(QStringLiteral("#/settings/notifications"), std::nullopt, [&stage](QImage page) {
        QList<StepRecorder::Step> steps = {
            step(page, QRect(0, 0, 900, 560), QStringLiteral("Click \u201CSettings\u201D.")),
            step(page, QRect(420, 160, 900, 560), QStringLiteral("Open the \u201CNotifications\u201D tab.")),
            // The notification rows around "Weekly summary" (the sample page
            // keeps the space between a row's text and its switch empty).
            step(page, QRect(560, 990, 900, 560), QStringLiteral("Turn \u201CWeekly summary\u201D on or off.")),
        };
        auto* recorder = stage.keep(new StepRecorder(steps));
        auto* panel = stage.keep(new StepPanelView(recorder));
        panel->sync();
        const UIShots::Outcome shot = UIShots::shot(panel);
        panel->hide();
        stage.then(shot, [&stage, page](QImage picture) {
            stage.finish(UIShots::overlay(picture, page, UIShots::Place::topCenter, 24));
        });
    });
}

void scrollingScene(Stage& stage) {
    stage.page(QStringLiteral("#/reports"), std::nullopt, [&stage](QImage page) {
        static StillBackend still;
        auto* session =
            stage.keep(new ScrollingSession(sampleScreen(), QRectF(), [](std::optional<QImage>) {}, still));
        session->setProgress(2232, 4120, QStringLiteral("Capturing… keep scrolling, or click Done."));
        auto* panel = stage.keep(new ScrollPanelView(session));
        panel->sync();
        const UIShots::Outcome shot = UIShots::shot(panel);
        panel->hide();
        stage.then(shot, [&stage, page](QImage picture) {
            const QImage outlined = UIShots::dashedOutline(page, QRectF(600, 128, 2280, 1672));
            stage.finish(UIShots::overlay(picture, outlined, UIShots::Place::bottomCenter, 40));
        });
    });
}

void thumbnailScene(Stage& stage) {
    stage.pages({QStringLiteral("#/board"), QStringLiteral("#/team")}, [&stage](QList<QImage> pages) {
        auto* state = stage.keep(new ThumbState);
        auto* view = stage.keep(new ThumbView(pages.at(1), QSizeF(240, 150), state));
        view->open = [] {};
        view->copy = [] {};
        view->close = [] {};
        view->hover = [](bool) {};
        view->dragURL = [] { return std::optional<QString>(); };
        const UIShots::Outcome shot = UIShots::shot(view, QSizeF(240, 150));
        view->hide();
        stage.then(shot, [&stage, board = pages.at(0)](QImage picture) {
            stage.finish(UIShots::overlay(picture, board, UIShots::Place::bottomRight, 16));
        });
    });
}

void libraryScene(Stage& stage) {
    QStringList routes;
    for (const LibraryRow& row : libraryRows()) routes.append(row.route);
    stage.pages(routes, [&stage](QList<QImage> pages) {
        fillLibrary(pages);
        auto* view = new LibraryView(Library::shared());
        // A cell asks for its thumbnail when it is drawn, at the size it is
        // drawn: a first picture, thrown away, asks for all of them at the
        // picture's size, and the window is photographed once every capture's
        // has been read. Not until the loader is idle: each capture's text
        // pass, still running in the background, stores its record again and
        // has the same thumbnail read anew.
        view->resize(QSize(1180, 760));
        (void)UIShots::shot(view, QSizeF(1180, 760));
        UIShots::windowShot(
            stage, view, QSizeF(1180, 760), QStringLiteral("Pictova Library"), true,
            [&stage](QImage picture) { stage.finish(picture); },
            [view] { return view->thumbnails()->cachedCount() < Library::shared().docs().size(); });
    });
}

}  // namespace

const QList<LibraryRow>& libraryRows() {
    static const QList<LibraryRow> rows = {
        {QStringLiteral("#/dashboard"), QStringLiteral("Dashboard · Orbitask"), {QStringLiteral("Docs")}, true},
        {QStringLiteral("#/team"), QStringLiteral("Team · Orbitask"), {QStringLiteral("Onboarding")}, false},
        {QStringLiteral("#/board"), QStringLiteral("Q4 launch · Orbitask"), {QStringLiteral("Docs")}, false},
        {QStringLiteral("#/settings/billing"), QStringLiteral("Billing · Orbitask"), {QStringLiteral("Support")},
         true},
        {QStringLiteral("#/projects"), QStringLiteral("Projects · Orbitask"), {}, false},
        {QStringLiteral("#/tasks/SC-114"), QStringLiteral("SC-114 · Orbitask"), {QStringLiteral("Docs")}, false},
        {QStringLiteral("#/timeline"), QStringLiteral("Timeline · Orbitask"), {}, false},
        {QStringLiteral("#/signin"), QStringLiteral("Sign in · Orbitask"), {QStringLiteral("Onboarding")}, false},
    };
    return rows;
}

void fillLibrary(const QList<QImage>& pages) {
    Library& library = Library::shared();
    library.docsReset();
    const QList<LibraryRow>& rows = libraryRows();
    for (int i = 0; i < rows.size() && i < pages.size(); ++i) {
        auto doc = library.add(pages.at(i), sampleApp(), rows.at(i).title, QStringLiteral("Window"), {});
        if (!doc) continue;  // left out of the picture
        doc->tags = rows.at(i).tags;
        doc->favorite = rows.at(i).favorite;
        library.save(*doc, pages.at(i), false, true);
    }
}

QList<UIShots::Scene> captureScenes() {
    return {
        {QStringLiteral("ui-capture-overlay"), overlayScene},
        {QStringLiteral("ui-step-capture"), stepScene},
        {QStringLiteral("ui-scrolling"), scrollingScene},
        {QStringLiteral("ui-thumbnail"), thumbnailScene},
        {QStringLiteral("ui-library"), libraryScene},
    };
}

}  // namespace pictova::UIScenes
