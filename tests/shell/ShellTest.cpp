// The application as the program builds it: the real shell on a library and
// settings of a temporary folder, offscreen, with only the hot keys, the
// screen and the tray standing in. Each case follows a road from the part
// the user touches to what they get, through the shell's own wiring.

#include "shell/Shell.h"

#include "app/AppCommands.h"
#include "app/MainMenu.h"
#include "app/SettingsWindow.h"
#include "assistant/AIPanel.h"
#include "capture/Capturer.h"
#include "capture/ThumbnailPanel.h"
#include "capture/ThumbView.h"
#include "shell/CaptureRoad.h"
#include "shell/SystemDesktop.h"
#include "core/Library.h"
#include "core/Settings.h"
#include "platform/widgets/HUD.h"
#include "platform/widgets/ScreenPermission.h"
#include "editor/bars/AIButton.h"
#include "editor/EditorRoot.h"
#include "editor/EditorWindowController.h"
#include "editor/EditorWindows.h"
#include "editor/bars/ToolBar.h"
#include "library/LibraryGridView.h"
#include "library/LibraryView.h"
#include "library/LibraryWindowController.h"
#include "library/ThumbnailLoader.h"
#include "support/ShellRig.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace pictova;
using namespace pictova::testing;

namespace {

QImage solid(int w, int h, QColor c) {
    QImage i(w, h, QImage::Format_RGBA8888_Premultiplied);
    i.fill(c);
    return i;
}

QAction* action(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text) return a;
    return nullptr;
}

// A shell on its own folder, launched: no tray, so the library window shows.
// The settings file of a launched shell: a plain one, or a pipe in its place.
QString settingsFile(const QTemporaryDir& dir, bool pipe) {
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    if (pipe) ::mkfifo(QFile::encodeName(path).constData(), 0600);
    return path;
}

struct Launched {
    QTemporaryDir dir;
    bool settingsPipe = false;
    Settings settings{settingsFile(dir, settingsPipe)};
    Library library{dir.filePath(QStringLiteral("library"))};
    // The session's own desktop; hot keys, the screen (readable unless the
    // test says otherwise; asking allows it) and no tray of the test's.
    SystemDesktop desktop{library};
    FakeKeys keys;
    FakeScreenAccess access;
    FakeTray tray;
    std::unique_ptr<Shell> shell;

    explicit Launched(bool settingsPipe = false) : settingsPipe(settingsPipe) {
        settings.setPresets({});
        AppDelegate::Services s;
        s.checkForUpdates = [](bool) {};
        s.instancePath = QString();
        shell = std::make_unique<Shell>(
            AppDelegate::Runs{.selfTest = [] { return false; }, .recipes = {}, .uiShots = {}}, library, settings,
            AppDelegate::Session{desktop, access, tray, keys}, s);
    }
    ~Launched() { shell.reset(); }

    QUuid add(const QString& title) {
        const auto doc = library.add(solid(320, 200, QColor(40, 90, 160)), QStringLiteral("Files"), title,
                                     QStringLiteral("Window"), {});
        return doc ? doc->id : QUuid();
    }
};

}  // namespace

class ShellTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A settings file that must be left alone: the application runs on its
    // defaults, and the user is told, in the log and on screen.
    void aSettingsFileLeftAloneIsToldOf() {
        const QPointer<QWidget> before = HUD::panel();
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^Pictova: The settings file settings\\.ini is a pipe")));
        Launched app(true);
        QTRY_COMPARE(app.shell->delegate().mode(), AppDelegate::Mode::normal);
        QVERIFY(!app.settings.problem().isEmpty());
        QTRY_VERIFY(HUD::panel() && HUD::panel() != before.data() && HUD::panel()->isVisible());
        struct stat st {};
        QCOMPARE(::lstat(QFile::encodeName(app.dir.filePath(QStringLiteral("settings.ini"))).constData(), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));
    }

    // A capture that ends in the preview: its picture opens the capture in
    // an editor of the shell's.
    void thePreviewOfACaptureOpensItInAnEditor() {
        Launched app;
        QTRY_COMPARE(app.shell->delegate().mode(), AppDelegate::Mode::normal);
        app.settings.setShowThumbnail(true);
        CaptureOptions options;
        options.openEditor = false;
        options.copy = false;
        app.shell->delegate().road()->handleCapture(solid(320, 200, QColor(200, 90, 40)), QStringLiteral("Files"),
                                                    QStringLiteral("Preview"), QStringLiteral("Area"), options);
        QTRY_VERIFY(ThumbnailPanel::current());
        QCOMPARE(app.library.docs().size(), 1);
        const QUuid id = app.library.docs().first().id;
        QCOMPARE(ThumbnailPanel::current()->id(), id);
        QVERIFY(app.shell->editors().open().isEmpty());
        ThumbnailPanel::current()->view()->open();
        QCOMPARE(app.shell->editors().open().keys(), QList<QUuid>{id});
        QVERIFY(!ThumbnailPanel::current());
    }

    void launchingShowsTheLibraryWithoutATray() {
        Launched app;
        QTRY_COMPARE(app.shell->delegate().mode(), AppDelegate::Mode::normal);
        QVERIFY(app.shell->libraryWindow());
        QVERIFY(app.shell->libraryWindow()->windowVisible());
        QVERIFY(app.keys.held() > 0);
    }

    // A finished step recording, with the services the delegate gives every
    // recording it starts, leaves the steps and a guide, and opens the guide.
    void aStepRecordingEndsInItsGuideOpenInAnEditor() {
        Launched app;
        QTRY_COMPARE(app.shell->delegate().mode(), AppDelegate::Mode::normal);
        const StepRecorder::Services steps = app.shell->delegate().stepServices();
        QVERIFY(steps.makeGuide);
        QList<StepRecorder::Step> recorded;
        for (int i = 0; i < 3; ++i) {
            StepRecorder::Step step;
            step.image = solid(400, 260, QColor(200, 60 * i, 40));
            step.click = QPointF(100 + 40 * i, 120);
            step.app = QStringLiteral("Files");
            step.window = QStringLiteral("Documents");
            step.caption = QStringLiteral("Click here in Files.");
            recorded.append(step);
        }
        steps.makeGuide(recorded);
        QTRY_COMPARE(app.shell->editors().open().size(), 1);
        const QUuid guide = app.shell->editors().open().keys().first();
        const auto doc = app.library.doc(guide);
        QVERIFY(doc);
        QCOMPARE(doc->kind, QStringLiteral("Template"));
        QVERIFY(doc->tags.contains(QStringLiteral("Step Capture")));
        QCOMPARE(app.library.docs().size(), 4);
        EditorWindowController* editor = app.shell->editors().open().value(guide);
        QVERIFY(editor->window()->isVisible());
    }

    // A cell's menu in the library window prints and exports, and opens its
    // capture in an editor of the shell's.
    void aLibraryCellPrintsExportsAndOpens() {
        Launched app;
        QTRY_COMPARE(app.shell->delegate().mode(), AppDelegate::Mode::normal);
        const QUuid id = app.add(QStringLiteral("Quarterly report"));
        LibraryView* view = app.shell->libraryWindow()->view();
        std::unique_ptr<QMenu> menu(view->menu(*app.library.doc(id)));
        for (const char* item : {"Print…", "Export as PDF…", "Open in Editor"}) {
            QAction* a = action(menu.get(), QString::fromUtf8(item));
            QVERIFY2(a, item);
            QVERIFY2(a->isEnabled(), item);
        }
        action(menu.get(), QStringLiteral("Open in Editor"))->trigger();
        QCOMPARE(app.shell->editors().open().size(), 1);
        QVERIFY(app.shell->editors().open().contains(id));
    }

    // Many editors closed one after another, each writing its thumbnail as
    // it goes, while the library window repaints every capture it shows.
    void closingManyEditorsQuicklyWithTheLibraryOpen() {
        Launched app;
        QTRY_COMPARE(app.shell->delegate().mode(), AppDelegate::Mode::normal);
        QList<QUuid> ids;
        for (int i = 0; i < 48; ++i) ids.append(app.add(QStringLiteral("Capture %1").arg(i)));
        LibraryView* view = app.shell->libraryWindow()->view();
        view->setThumbSize(80);  // every cell in view
        for (const QUuid& id : ids) app.shell->openEditor(id);
        QCOMPARE(app.shell->editors().open().size(), ids.size());
        app.shell->showLibrary();
        QVERIFY(app.shell->libraryWindow()->windowVisible());

        for (const QUuid& id : ids) {
            EditorWindowController* editor = app.shell->editors().open().value(id);
            QVERIFY(editor);
            editor->window()->close();
            for (int pass = 0; pass < 4; ++pass) {
                view->grid()->viewport()->repaint();
                QCoreApplication::processEvents();
            }
        }
        QVERIFY(app.shell->editors().open().isEmpty());
        QTRY_VERIFY(!view->thumbnails()->busy());
        view->grid()->viewport()->repaint();
        QTRY_VERIFY(!view->thumbnails()->busy());
        QVERIFY(view->thumbnails()->cachedCount() > 0);
        QCOMPARE(app.library.docs().size(), ids.size());
        for (const QUuid& id : ids) QVERIFY(QFile::exists(app.library.folder() + "/" + uuidText(id) + "-thumb.png"));
    }

    // The assistant's button of a real editor opens the assistant's panel.
    void theEditorsAssistantButtonOpensThePanel() {
        Launched app;
        QTRY_COMPARE(app.shell->delegate().mode(), AppDelegate::Mode::normal);
        const QUuid id = app.add(QStringLiteral("Settings page"));
        app.shell->openEditor(id);
        EditorWindowController* editor = app.shell->editors().open().value(id);
        QVERIFY(editor);
        auto* tools = qobject_cast<ToolBar*>(editor->root()->toolBar());
        QVERIFY(tools);
        QVERIFY(tools->aiButton()->isEnabled());
        tools->aiButton()->click();
        QTRY_VERIFY(editor->window()->findChild<AIPanel*>() || [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->findChild<AIPanel*>()) return true;
            return false;
        }());
    }

    // The menu bar of every window holds the shell's own commands, which do
    // what the tray's items do.
    void theApplicationCommandsReachTheShell() {
        Launched app;
        QTRY_COMPARE(app.shell->delegate().mode(), AppDelegate::Mode::normal);
        const QUuid id = app.add(QStringLiteral("Dashboard"));
        app.shell->openEditor(id);
        EditorWindowController* editor = app.shell->editors().open().value(id);
        auto* bar = editor->window()->findChild<MainMenu*>();
        QVERIFY(bar);
        QCOMPARE(bar->item(QStringLiteral("Pictova"), QStringLiteral("Settings…")), app.shell->commands().settings);
        QCOMPARE(bar->item(QStringLiteral("File"), QStringLiteral("Open Library")), app.shell->commands().openLibrary);
        auto* libraryBar = app.shell->libraryWindow()->window()->findChild<MainMenu*>();
        QVERIFY(libraryBar);
        QCOMPARE(libraryBar->item(QStringLiteral("Pictova"), QStringLiteral("Settings…")), app.shell->commands().settings);

        // The settings window asks about the screen through the same access
        // as the rest of the shell.
        QCOMPARE(app.access.asks, 0);
        app.access.allowed = false;
        QVERIFY(!app.shell->settingsWindow());
        bar->item(QStringLiteral("Pictova"), QStringLiteral("Settings…"))->trigger();
        QVERIFY(app.shell->settingsWindow());
        QVERIFY(app.shell->settingsWindow()->window()->isVisible());
        SettingsView* view = app.shell->settingsWindow()->view();
        QVERIFY(!view->hasPermission());
        auto* allow = view->findChild<QPushButton*>(QStringLiteral("settingsAllow"));
        QVERIFY(allow);
        allow->click();
        QCOMPARE(app.access.asks, 1);
        QVERIFY(view->hasPermission());

        app.shell->libraryWindow()->window()->close();
        QTRY_VERIFY(!app.shell->libraryWindow()->windowVisible());
        bar->item(QStringLiteral("File"), QStringLiteral("Open Library"))->trigger();
        QVERIFY(app.shell->libraryWindow()->windowVisible());
    }
};

QTEST_MAIN(ShellTest)
#include "ShellTest.moc"
