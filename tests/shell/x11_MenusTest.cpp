// Needs an X server with a window manager (Xvfb and openbox) and the trayer
// tray host. Drives the tray menu, the settings window, the preset editor and
// the shortcut recorder of the launched application as a person would.
// PICTOVA_TEST_SHOTS=<folder> keeps screenshots of the way.

#include "shell/AppDelegate.h"
#include "shell/Shell.h"
#include "app/SettingsWindow.h"
#include "app/ShortcutRecorder.h"
#include "core/Library.h"
#include "core/Settings.h"
#include "platform/Fonts.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSystemTrayIcon>
#include <QTest>

#include <cstdlib>

#include "support/X11Drive.h"

using namespace pictova;

namespace {

using x11drive::clickAt;
using x11drive::shot;
using x11drive::spin;
using x11drive::xdotool;

// Takes screen coordinates from the widget's middle, so the widget must be laid out, scrolled into
// view and uncovered when this runs.
void click(QWidget* w) { clickAt(w->mapToGlobal(w->rect().center())); }

// Compares the raw action text, mnemonic ampersands included, and looks only at this menu's own
// entries, not into submenus. Gives nullptr when nothing matches, so callers check before use.
QAction* find(const QMenu& menu, const QString& title) {
    for (QAction* a : menu.actions())
        if (a->text() == title) return a;
    return nullptr;
}

// actionGeometry() is relative to the menu, so this is a screen position only while the menu
// stands open where it will be clicked.
QPoint centreOf(QMenu* menu, QAction* action) { return menu->mapToGlobal(menu->actionGeometry(action).center()); }

}  // namespace

// The slots run in the order declared and share one launched Shell. The "Docs & notes" preset
// stored by initTestCase is chosen in the tray menu test and counted again in the settings test,
// so changing it touches both.
class MenusX11Test : public QObject {
    Q_OBJECT

    QProcess tray_;
    std::unique_ptr<Shell> shell_;
    // Borrowed from shell_, which owns it; it is valid only while shell_ lives.
    AppDelegate* delegate_ = nullptr;
    // One call of the startCapture service, kept for the checks.
    struct Start {
        CaptureMode mode;
        std::optional<CaptureOptions> options;
    };
    // Nothing empties this list, so its size counts the starts since launch.
    QList<Start> starts_;
    // Whether the tray icon's own window has been painted.
    struct IconPaint : QObject {
        bool painted = false;
        bool eventFilter(QObject* watched, QEvent* event) override {
            // QSystemTrayIconSys is a private class of Qt, so it can be recognised only by its
            // class name.
            if (event->type() == QEvent::Paint && qstrcmp(watched->metaObject()->className(), "QSystemTrayIconSys") == 0)
                painted = true;
            // Only watches: returning false lets each event go on to its receiver.
            return false;
        }
    };
    // What had happened when the delegate said it was ready.
    struct {
        bool iconPainted = false, hotKeysHeld = false;
        int menuItems = 0;
    } atReady_;

private Q_SLOTS:
    void initTestCase() {
        QApplication::setFont(Fonts::ui(13));
        // The tray has to be available before the Shell is made, since the launch waits for its
        // icon to be painted there.
        x11drive::startTray(tray_);
        QVERIFY2(tray_.waitForStarted(5000), "trayer is needed for this test");
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), pictova::testing::kStateWaitMs);

        Settings& settings = Settings::shared();
        Preset docs;
        // The ampersand is deliberate: the menu has to show it escaped, while the capture must get
        // the name as typed here.
        docs.name = QStringLiteral("Docs & notes");
        docs.mode = CaptureMode::screen;
        // Leaves key 1 free, which the settings test expects the next new preset to get.
        docs.key = 2;
        docs.copy = false;
        settings.setPresets({docs});
        AppDelegate::Services s;
        // Stands in for the real capture: choosing a preset only adds an entry to starts_. The int
        // is not kept.
        s.startCapture = [this](CaptureMode m, int, std::optional<CaptureOptions> o) { starts_.append({m, o}); };
        s.checkForUpdates = [](bool) {};
        s.instancePath = QString();
        // However slow the tray is, the rest of the launch waits for the
        // icon's first paint here.
        s.iconPatienceMs = pictova::testing::kStateWaitMs;
        IconPaint paint;
        // Installed on the whole application before the Shell exists, because the icon's window is
        // made later and cannot be reached from here.
        qApp->installEventFilter(&paint);
        shell_ = std::make_unique<Shell>(AppDelegate::Runs{}, Library::shared(), Settings::shared(), s);
        delegate_ = &shell_->delegate();
        // Connected before the waits below run the event loop, so a ready signal sent from there
        // is not missed.
        connect(delegate_, &AppDelegate::ready, this, [this, &paint] {
            atReady_ = {paint.painted, !delegate_->hotKeys().ids().isEmpty(),
                        int(delegate_->statusMenu()->actions().size())};
        });
        QTRY_COMPARE(delegate_->mode(), AppDelegate::Mode::normal);
        QTRY_VERIFY(delegate_->isReady());
        qApp->removeEventFilter(&paint);
        // The tray menu test aims the pointer at the centre of this geometry, so it must not be
        // empty.
        QTRY_VERIFY_WITH_TIMEOUT(!delegate_->statusItem()->geometry().isEmpty(), pictova::testing::kStateWaitMs);
        spin(300);
    }

    void cleanupTestCase() {
        // Cleared first, as the next line destroys what it points to. The tray is ended after the
        // Shell.
        delegate_ = nullptr;
        shell_.reset();
        tray_.kill();
        tray_.waitForFinished(3000);
    }

    // The launch paints the tray icon, with the hot keys held, before it
    // fills the menu and sets up the rest.
    void theIconIsPaintedBeforeTheRest() {
        // Reads the snapshot taken in the ready handler; asking the delegate now would tell only
        // how things stand after the launch.
        QVERIFY(atReady_.iconPainted);
        QVERIFY(atReady_.hotKeysHeld);
        QVERIFY(atReady_.menuItems > 0);
    }

    void aPresetRunsFromTheTrayMenu() {
        QSystemTrayIcon* icon = delegate_->statusItem();
        QMenu* menu = icon->contextMenu();
        QVERIFY(menu);
        // The tray host opens the menu on a right click.
        xdotool({QStringLiteral("mousemove"), QString::number(icon->geometry().center().x()),
                 QString::number(icon->geometry().center().y())});
        spin(150);
        xdotool({QStringLiteral("click"), QStringLiteral("3")});
        QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), pictova::testing::kStateWaitMs);
        QAction* presets = find(*menu, QStringLiteral("Presets"));
        QVERIFY(presets);
        // Resting the pointer on the entry opens the submenu after the style's delay, so no click
        // is sent, only a wait.
        xdotool({QStringLiteral("mousemove"), QString::number(centreOf(menu, presets).x()),
                 QString::number(centreOf(menu, presets).y())});
        QTRY_VERIFY_WITH_TIMEOUT(presets->menu()->isVisible(), pictova::testing::kStateWaitMs);
        spin(400);
        shot(QStringLiteral("1-tray-menu"));
        // Qt takes a single & in an action's text as a mnemonic mark, so a literal one is doubled.
        QAction* docs = find(*presets->menu(), QStringLiteral("Docs && notes"));
        QVERIFY(docs);
        clickAt(centreOf(presets->menu(), docs));
        QTRY_COMPARE_WITH_TIMEOUT(starts_.size(), 1, pictova::testing::kStateWaitMs);
        QCOMPARE(starts_.first().mode, CaptureMode::screen);
        // Must come before the lines below, which dereference the optional.
        QVERIFY(starts_.first().options);
        QCOMPARE(starts_.first().options->preset, QStringLiteral("Docs & notes"));
        QVERIFY(!starts_.first().options->copy);
        // An open popup menu grabs the mouse and keyboard and would swallow the next test's input.
        QTRY_VERIFY(!menu->isVisible());
    }

    void theSettingsWindowEditsPresetsAndShortcuts() {
        shell_->showSettings();
        QWidget* window = shell_->settingsWindow()->window();
        QVERIFY(QTest::qWaitForWindowExposed(window, pictova::testing::kStateWaitMs));
        spin(400);
        shot(QStringLiteral("2-settings"));

        // A new preset through the editor sheet.
        auto* add = window->findChild<QPushButton*>(QStringLiteral("presetAdd"));
        QVERIFY(add);
        click(add);
        SettingsView* view = shell_->settingsWindow()->view();
        // editor() can be null until the click has been handled, hence the check before
        // isVisible().
        QTRY_VERIFY_WITH_TIMEOUT(view->editor() && view->editor()->isVisible(), pictova::testing::kStateWaitMs);
        spin(400);
        auto* name = view->editor()->findChild<QLineEdit*>(QStringLiteral("presetName"));
        click(name);
        // Selects whatever name the field holds, so the typing replaces it instead of adding to
        // it.
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
        xdotool({QStringLiteral("type"), QStringLiteral("Bug report")});
        spin(300);
        shot(QStringLiteral("3-preset-editor"));
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        // The preset from initTestCase plus the new one makes 2.
        QTRY_COMPARE_WITH_TIMEOUT(Settings::shared().presets().size(), 2, pictova::testing::kStateWaitMs);
        QCOMPARE(Settings::shared().presets().last().name, QStringLiteral("Bug report"));
        QCOMPARE(Settings::shared().presets().last().key, 1);

        // A new shortcut for the library: hot keys off while recording, on again after.
        auto* recorder = window->findChild<ShortcutRecorder*>(QStringLiteral("recorder-library"));
        QVERIFY(recorder);
        recorder->button()->ensurePolished();
        // The click is a real one at a screen position, so the recorder must first be scrolled
        // into view.
        window->findChild<QScrollArea*>()->ensureWidgetVisible(recorder);
        spin(200);
        click(recorder->button());
        QTRY_VERIFY(recorder->recording());
        // A held hot key is grabbed from the X server, so its keys would go to the hot key and not
        // to the recorder.
        QVERIFY(delegate_->hotKeys().ids().isEmpty());
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+a")});  // the area's own
        // A combination already in use is refused with a message and recording goes on, so the
        // next one is sent without another click on the button.
        QTRY_VERIFY(recorder->message().startsWith(QStringLiteral("Used by ")));
        spin(200);
        shot(QStringLiteral("4-recorder"));
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+k")});
        QTRY_VERIFY(!recorder->recording());
        // Ctrl+Alt+K is expected as control with option: Alt is stored as option.
        QCOMPARE(Settings::shared().shortcuts().value(QStringLiteral("library")),
                 (KeyCombo{40, KeyCombo::control | KeyCombo::option}));
        // Checked without a wait: the hot keys must be back by the time recording() turns false.
        QVERIFY(!delegate_->hotKeys().ids().isEmpty());

        // Hiding the window while recording registers the hot keys again.
        click(recorder->button());
        QTRY_VERIFY(recorder->recording());
        window->hide();
        QTRY_VERIFY(!recorder->recording());
        QVERIFY(!delegate_->hotKeys().ids().isEmpty());
    }
};

int main(int argc, char** argv) {
    // The test writes presets and a shortcut through Settings::shared(), so it is started through
    // this helper rather than by a plain QTest::qExec.
    return x11drive::runInOwnHome<MenusX11Test>("pictova-menus", argc, argv);
}

#include "x11_MenusTest.moc"
