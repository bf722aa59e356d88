// Needs an X server with a window manager (Xvfb and openbox) and the trayer
// tray host. The application starts before any tray, as it may at login; a
// tray then comes, light and later dark. The settings window is driven with
// real keys and clicks: Print Screen and a key of no known row in the
// shortcut recorder, the hot keys staying off while it listens, and closing
// the window from the keyboard. PICTOVA_TEST_SHOTS=<folder> keeps screenshots.

#include "app/SettingsWindow.h"
#include "app/ShortcutRecorder.h"
#include "core/KeyCombo.h"
#include "core/Library.h"
#include "core/Settings.h"
#include "platform/Fonts.h"
#include "shell/AppDelegate.h"
#include "shell/Shell.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSystemTrayIcon>
#include <QTest>

#include <map>

#include "support/X11Drive.h"

using namespace pictova;
using x11drive::shot;
using x11drive::spin;
using x11drive::xdotool;

namespace {

// Scrolls the form to the widget, as a person would, and clicks it.
void click(QWidget* w) {
    // The walk goes up through all ancestors, so with nested scroll areas each one is asked to
    // bring the widget into view.
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p)) area->ensureWidgetVisible(w);
    // The global point is worked out once, so scrolling has to settle first; a widget that moved
    // afterwards would leave the click on something else.
    spin(200);
    const QPoint at = w->mapToGlobal(w->rect().center());
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    spin(100);
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

}  // namespace

// The slots run in the order they are declared and share one Shell and one tray process. The first
// test needs a display with no tray and leaves its tray running. The shortcut tests put the
// settings back to an empty map, so that the next one starts from the default keys.
class TrayX11Test : public QObject {
    Q_OBJECT

    QProcess tray_;
    std::unique_ptr<Shell> shell_;
    // Points into shell_, which owns the delegate; it is set after shell_ is made and cleared
    // before shell_ goes.
    AppDelegate* delegate_ = nullptr;
    // Modes that hot keys asked for, in order. The startCapture service in initTestCase only
    // appends here, so a key press shows up as an entry and takes no picture.
    QList<CaptureMode> starts_;

    void startTray(const QString& tint) {
        tray_.start(QStringLiteral("trayer"),
                    {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
                     QStringLiteral("--widthtype"), QStringLiteral("request"), QStringLiteral("--height"),
                     QStringLiteral("28"), QStringLiteral("--tint"), tint, QStringLiteral("--transparent"),
                     QStringLiteral("true"), QStringLiteral("--alpha"), QStringLiteral("0")});
        // A failure here returns from this helper only; the calling test runs on to its own wait
        // for the icon.
        QVERIFY2(tray_.waitForStarted(5000), "trayer is needed for this test");
    }
    // Waiting after the kill matters because a QProcess that is still running refuses a new start.
    // With no process running, both calls do nothing of note, so cleanup can call this at any
    // point.
    void stopTray() {
        tray_.kill();
        tray_.waitForFinished(3000);
    }

    // Opens the settings through the menu action and returns the top-level window, or null if it
    // never becomes active. Callers must check the result: xdotool sends its keys to the focused
    // window, so they would go elsewhere.
    QWidget* settingsWindow() {
        delegate_->menuSettings();
        QWidget* window = shell_->settingsWindow()->window();
        if (!QTest::qWaitForWindowActive(window, pictova::testing::kStateWaitMs)) return nullptr;
        spin(200);
        return window;
    }
    // Finds a row's recorder by object name, "screen" giving "recorder-screen"; the result is null
    // when no such child exists.
    ShortcutRecorder* recorder(const char* action) {
        return shell_->settingsWindow()->window()->findChild<ShortcutRecorder*>(QStringLiteral("recorder-") +
                                                                               QLatin1String(action));
    }

private Q_SLOTS:
    void initTestCase() {
        // With a tray already running, the icon could dock at once and the first test could not
        // see it wait.
        QVERIFY2(!QSystemTrayIcon::isSystemTrayAvailable(), "another tray runs on this display");
        Settings::shared().setShortcuts({});
        AppDelegate::Services s;
        s.startCapture = [this](CaptureMode mode, int, std::optional<CaptureOptions>) { starts_.append(mode); };
        shell_ = std::make_unique<Shell>(AppDelegate::Runs{}, Library::shared(), Settings::shared(), s);
        delegate_ = &shell_->delegate();
        QTRY_COMPARE(delegate_->mode(), AppDelegate::Mode::normal);
    }

    void cleanupTestCase() {
        delegate_ = nullptr;
        shell_.reset();
        stopTray();
    }

    void theIconComesWhenTheTrayDoes() {
        // No tray yet: the library window stands in, and the icon waits.
        QVERIFY(shell_->libraryWindow() && shell_->libraryWindow()->windowVisible());
        // The icon object exists even without a tray; an empty geometry is the sign that it has
        // not been docked.
        QSystemTrayIcon* icon = delegate_->statusItem();
        QVERIFY(icon);
        QVERIFY(icon->geometry().isEmpty());
        startTray(QStringLiteral("0xe8e8e8"));
        QTRY_VERIFY_WITH_TIMEOUT(!icon->geometry().isEmpty(), pictova::testing::kStateWaitMs);
    }

    void theIconReadsOnLightAndDarkPanels_data() {
        QTest::addColumn<QString>("tint");
        QTest::newRow("light") << "0xe8e8e8";
        QTest::newRow("dark") << "0x1c1c1e";
    }
    void theIconReadsOnLightAndDarkPanels() {
        QFETCH(QString, tint);
        QSystemTrayIcon* icon = delegate_->statusItem();
        QVERIFY(icon);
        stopTray();
        // Either sign will do that the old tray is gone. Without this wait, the old geometry could
        // satisfy the next check before the new tray has docked the icon.
        QTRY_VERIFY_WITH_TIMEOUT(!QSystemTrayIcon::isSystemTrayAvailable() || icon->geometry().isEmpty(), pictova::testing::kStateWaitMs);
        startTray(tint);
        QTRY_VERIFY_WITH_TIMEOUT(!icon->geometry().isEmpty(), pictova::testing::kStateWaitMs);
        // A geometry can be known before the icon is painted, and the panel may still be moving,
        // so position and pixels are both read after this pause.
        spin(800);
        const QRect at = icon->geometry();
        shot(QStringLiteral("tray-") + QLatin1String(QTest::currentDataTag()));
        // Window 0 is the whole screen, so the grab holds the icon as blended onto the panel.
        // RGB32 gives each pixel the same alpha, so equal colours share one key in the map below.
        const QImage seen = QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), at.width(), at.height())
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32);
        QVERIFY(!seen.isNull());
        // The panel is the colour seen most; the icon must stand out from it.
        std::map<QRgb, int> counts;
        for (int y = 0; y < seen.height(); ++y)
            for (int x = 0; x < seen.width(); ++x) ++counts[seen.pixel(x, y)];
        QRgb panel = 0;
        int most = 0;
        // The strict comparison keeps the first colour on a tie, which is the lowest value in the
        // map's order.
        for (const auto& [rgb, n] : counts)
            if (n > most) most = n, panel = rgb;
        // A pixel stands out when its grey differs by more than 110. If the panel shows its tint
        // exactly, light is grey 232 and needs pixels below 122, while dark is grey 28 and needs
        // pixels above 138.
        const int panelGrey = qGray(panel);
        int standing = 0;
        for (int y = 0; y < seen.height(); ++y)
            for (int x = 0; x < seen.width(); ++x) standing += std::abs(qGray(seen.pixel(x, y)) - panelGrey) > 110;
        // At least a twentieth of the area must stand out; for a 24 by 24 icon that is 576 / 20,
        // or 28 pixels.
        QVERIFY2(standing >= seen.width() * seen.height() / 20,
                 qPrintable(QStringLiteral("panel grey %1, %2 pixels stand out").arg(panelGrey).arg(standing)));
    }

    void printScreenBecomesAShortcut() {
        QWidget* window = settingsWindow();
        QVERIFY(window);
        ShortcutRecorder* screen = recorder("screen");
        QVERIFY(screen);
        click(screen->button());
        QTRY_VERIFY(screen->recording());
        // The window manager keeps plain Print for its own screenshot tool,
        // as desktops do; Ctrl+Print reaches the application.
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+Print")});
        QTRY_VERIFY(!screen->recording());
        QCOMPARE(ShortcutActions::combo(ShortcutAction::screen, Settings::shared().shortcuts()),
                 (KeyCombo{105, KeyCombo::control}));
        QCOMPARE(screen->button()->text(), QStringLiteral("Ctrl+Print"));
        spin(300);
        shot(QStringLiteral("settings-print"));
        // And it is a hot key now.
        QVERIFY(delegate_->failedShortcuts().isEmpty());
        // The same keys are pressed again with the recorder closed. The list is emptied first
        // because the comparison expects exactly one entry.
        starts_.clear();
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+Print")});
        QTRY_COMPARE(starts_, QList<CaptureMode>{CaptureMode::screen});
        // Waiting for the debounce timer keeps a pending registration from running into the next
        // test.
        Settings::shared().setShortcuts({});
        QTRY_VERIFY(!delegate_->registerDebounce().isActive());
    }

    void aKeyWithoutARowGetsAMessage() {
        QVERIFY(settingsWindow());
        ShortcutRecorder* text = recorder("text");
        QVERIFY(text);
        click(text->button());
        QTRY_VERIFY(text->recording());
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+XF86Calculator")});
        QTRY_COMPARE(text->message(), ShortcutRecorder::cantStore());
        // A refused key does not end the recording, so Escape is needed to leave it, and the
        // stored shortcut must still be the default.
        QVERIFY(text->recording());
        xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        QTRY_VERIFY(!text->recording());
        QCOMPARE(ShortcutActions::combo(ShortcutAction::text, Settings::shared().shortcuts()),
                 ShortcutActions::defaultCombo(ShortcutAction::text));
    }

    void hotKeysStayOffWhileARecorderListens() {
        // Another row with a reset arrow to click.
        QMap<QString, KeyCombo> changed;
        // A combination other than the default makes the library row show its reset arrow.
        changed.insert(QStringLiteral("library"), KeyCombo{5, KeyCombo::control | KeyCombo::option});
        Settings::shared().setShortcuts(changed);
        QTRY_VERIFY(!delegate_->registerDebounce().isActive());
        QVERIFY(settingsWindow());
        ShortcutRecorder* screen = recorder("screen");
        ShortcutRecorder* library = recorder("library");
        QVERIFY(screen && library);
        QTRY_VERIFY(library->resetButton()->isVisible());
        click(screen->button());
        QTRY_VERIFY(screen->recording());
        // The reset changes the settings while the other recorder listens, which leads to the hot
        // keys being registered again. That must neither end the recording nor switch the hot keys
        // back on.
        click(library->resetButton());
        QTRY_VERIFY(Settings::shared().shortcuts().isEmpty());
        QTRY_VERIFY(!delegate_->registerDebounce().isActive());
        spin(500);
        QVERIFY(screen->recording());
        // The area capture's keys reach the recorder, not the hot key.
        starts_.clear();
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+a")});
        QTRY_COMPARE(screen->message(), QStringLiteral("Used by Capture area or window"));
        // Leaves time for a late hot key to reach starts_, so that the empty list means something.
        spin(300);
        QVERIFY(starts_.isEmpty());
        // Recording ends: the hot keys are back.
        xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        QTRY_VERIFY(!screen->recording());
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+a")});
        // The same keys that only gave a message before now start a capture; the area shortcut
        // arrives as the allInOne mode.
        QTRY_COMPARE(starts_, QList<CaptureMode>{CaptureMode::allInOne});
    }

    void theSettingsWindowClosesFromTheKeyboard_data() {
        QTest::addColumn<QString>("keys");
        QTest::newRow("Ctrl+W") << "ctrl+w";
        QTest::newRow("Escape") << "Escape";
    }
    // Each row opens the window anew through settingsWindow. The pointer is used again after
    // closing, so the test relies on the window being hidden and not deleted.
    void theSettingsWindowClosesFromTheKeyboard() {
        QFETCH(QString, keys);
        QWidget* window = settingsWindow();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        xdotool({QStringLiteral("key"), keys});
        QTRY_VERIFY(!window->isVisible());
    }
};

int main(int argc, char** argv) {
    return x11drive::runInOwnHome<TrayX11Test>("pictova-tray", argc, argv);
}

#include "x11_TrayTest.moc"
