#pragma once
// The application delegate: made by the shell, it decides at the end of
// launching what this process is for, and in a normal launch owns the
// capture engine, the global hot keys, the tray icon and the update timer. It
// runs the capture commands (AppDelegateCommands.cpp) and hands the capturer's
// results to the capture road. Captures and guides that are to open in an
// editor are asked for through editorRequested.

#include "app/ShortcutRecorder.h"
#include "shell/CaptureRoad.h"
#include "shell/HotKeys.h"
#include "shell/TrayPicture.h"
#include "capture/StepRecorder.h"
#include "core/AssistantServices.h"
#include "core/CaptureMode.h"
#include "core/KeyCombo.h"
#include "model/CaptureDoc.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QWidget;
class QSystemTrayIcon;

namespace pictova {

class AppCommands;
class Capturer;
class Desktop;
class ScreenAccess;
class Library;
class Settings;
class SingleInstance;

class AppDelegate : public QObject, public ShortcutRecorder::HotKeyControl {
    Q_OBJECT

public:
    // The runs that can replace a normal launch, handed in by the entry
    // point (the documentation runs exist only in pictova-docs). Each answers true when it ran
    // (the self-test) or has started (a documentation run, which ends the
    // process itself).
    struct Runs {
        std::function<bool()> selfTest;
        std::function<bool()> recipes;
        std::function<bool()> uiShots;
    };

    // The application's windows, as the shell shows them.
    class Windows {
    public:
        virtual ~Windows() = default;
        virtual void showLibrary() = 0;           // shows the library window, made the first time
        virtual bool editorsOpen() const = 0;     // an editor window is open
        virtual bool libraryVisible() const = 0;  // the library window exists and is visible
        virtual void closeAllEditors() = 0;       // runs each open editor's close sequence
        virtual void showSettings() = 0;          // the settings window
    };

    // A step recording, as the tray menu and the hot key start and finish it.
    class Steps {
    public:
        virtual ~Steps() = default;
        virtual bool recording() const = 0;  // a step recording is running
        virtual void start() = 0;
        virtual void finish() = 0;
    };

    // The panel that holds the tray icon.
    class Tray {
    public:
        virtual ~Tray() = default;
        virtual bool available() const = 0;  // a tray runs now
        // The foreground colour the tray advertises for icons, if any.
        virtual std::optional<QColor> ink() const = 0;
    };

    // The session the application runs in. The shell gives the real ones;
    // tests give fakes. All outlive the delegate.
    struct Session {
        Desktop& desktop;  // the capture road's and the capturer's clipboard, preview and messages
        ScreenAccess& screenAccess;
        Tray& tray;
        HotKeyBackend& keys;  // where the global hot keys are grabbed
    };

    // What the delegate takes from the rest of the application besides its
    // library, settings and session. The update check and the guides are
    // required; other members left empty take the process's own (see
    // withDefaults).
    struct Services {
        // Starts a capture; by default the capturer's start().
        std::function<void(CaptureMode, int delay, std::optional<CaptureOptions>)> startCapture;
        Steps* steps = nullptr;  // else the delegate's own, on the step recorder
        // Drops the text passes queued in the background and stops the one
        // under way; called as the application quits.
        std::function<void()> stopBackgroundReading;
        // The update check itself (userInitiated).
        std::function<void(bool)> checkForUpdates;
        std::function<void()> openGuides;  // the guides page in the browser
        std::function<void()> showAbout;
        std::function<double()> now;  // seconds since 1970
        // Finds private details and gives the blur marks over them; nothing
        // when the check can't run (no text recognition). Runs off the main
        // thread.
        CaptureRoad::PrivateFinder findPrivate;
        // The assistant that writes the captions of step guides; members left
        // empty are those of a system without one.
        AssistantServices assistant;
        // The single-instance socket; empty path: none is used.
        std::optional<QString> instancePath;
        int debounceMs = 300;
        int menuDelayMs = 150;
        int updateIntervalMs = 4 * 60 * 60 * 1000;
        int prepareAfterMs = 1000;  // from launch to preparing the first capture
        // How long what follows the tray icon waits for the tray to paint it
        // before it goes on regardless.
        int iconPatienceMs = 300;
    };
    // What a step recording started by the delegate takes: the guide is made
    // in the delegate's library, asked to open through editorRequested, and
    // announced on the delegate's desktop.
    StepRecorder::Services stepServices();
    // Whether the screen can be read, asked through the session's access.
    ScreenAccess& screenAccess() const { return session_.screenAccess; }

    // Makes the capturer and the hot keys and queues finishLaunching() for
    // the first turn of the event loop. The application's commands (shared
    // by the menu bars) run the delegate's own, and the tray menu shows them.
    // The capture road and the capturer reach the clipboard, the preview and
    // the messages through the session's desktop. `library`, `settings`,
    // the session, `windows` and `commands` outlive the delegate.
    AppDelegate(Runs runs, Library& library, Settings& settings, Session session, Services services,
                Windows& windows, AppCommands& commands, QObject* parent = nullptr);
    ~AppDelegate() override;

    AppCommands& commands() const { return commands_; }
    Library& library() const { return library_; }
    Settings& settings() const { return settings_; }

    // Runs the self-test (and ends the application when it ran) or a documentation run when one is asked for;
    // otherwise, unless another instance runs (which is asked to show its
    // library, and this process ends with 0; with 1 and a line on stderr
    // when it doesn't answer), starts the tray icon, the
    // capture callbacks, the hot keys, their re-registration after changes,
    // the update check and its timer, and the screen-access check.
    void finishLaunching();
    // What launching chose.
    enum class Mode { pending, selfTest, documentation, handedOff, normal };
    Mode mode() const { return mode_; }
    // A normal launch shows the tray icon first, with the capturer and the
    // hot keys set up while the tray takes it in; the faces, the filled tray
    // menu, the update check and its timer and the screen-access check
    // follow once the icon has been painted. True from then on, and ready()
    // is emitted.
    bool isReady() const { return ready_; }

    // The application was opened again: shows the library window; answers
    // false (nothing else is to happen).
    bool handleReopen();
    // Closing the last window never ends the application.
    static bool shouldTerminateAfterLastWindowClosed() { return false; }

    // Makes the application a tray-only accessory while no editor window is
    // open and the library window is hidden, and a regular application
    // otherwise. The shell calls it when those windows open and close.
    void updateDockIcon();

    // True when an automatic update check is due: more than a day since the
    // last one, or the last one lies in the future (a clock set back).
    static bool updateCheckDue(double lastCheck, double now);
    // Checks for updates when the setting allows and a check is due.
    void checkForUpdatesIfDue();

    // Runs every open editor's close sequence, then ends the application.
    void quit();

    // Global shortcuts and commands.
    QList<HotKeys::Shortcut> shortcutTable();
    void registerShortcuts();
    // While a shortcut recorder listens: every hot key is released and
    // nothing registers them (not even a change of the settings) until
    // releaseShortcuts(), which registers them from the settings as they are.
    void holdShortcuts() override;
    void releaseShortcuts() override;
    bool shortcutsHeld() const { return held_; }
    const QStringList& failedShortcuts() const override { return failedShortcuts_; }
    void perform(ShortcutAction action);
    void run(const QUuid& presetID);
    void menuCapture();
    void menuScreen();
    void menuScrolling();
    void menuText();
    void menuDelayed();
    void menuSteps();
    void menuLibrary();
    void menuSettings();
    void menuUpdates();
    void menuGuides();
    void showAbout();
    // "Pictova" and this build's version.
    static QString aboutText();

    // Where finished captures and grabbed text go; made at a normal launch.
    CaptureRoad* road() const { return road_; }

    Capturer& capturer() const { return *capturer_; }
    HotKeys& hotKeys() const { return *hotKeys_; }
    QSystemTrayIcon* statusItem() const { return statusItem_; }
    // The tray icon's menu (empty until its items are filled in); null without a tray.
    QMenu* statusMenu() const { return statusMenu_.get(); }
    const QTimer* updateTimer() const { return updateTimer_; }
    const QTimer& registerDebounce() const { return debounce_; }
    const Services& services() const { return s_; }

Q_SIGNALS:
    // A capture, a step guide or a recent capture of the tray menu is to open
    // in an editor.
    void editorRequested(const QUuid& id);
    // A normal launch has set up everything behind the tray icon.
    void ready();

private:
    // Fills the members left empty with the process's own.
    Services withDefaults(Services services);
    void launchNormally();
    void finishSetUp();
    // Makes and shows the tray icon; answers the icon's own window, if it has one.
    QWidget* makeStatusItem();
    void refreshTrayPicture();
    void startCapture(CaptureMode mode, int delay);
    void later(std::function<void()> work);
    void toggleSteps();

    Runs runs_;
    Library& library_;
    Settings& settings_;
    Session session_;
    Services s_;
    Windows& windows_;
    AppCommands& commands_;
    Mode mode_ = Mode::pending;
    Capturer* capturer_;
    CaptureRoad* road_ = nullptr;
    std::unique_ptr<HotKeys> hotKeys_;
    std::unique_ptr<Steps> ownSteps_;
    QSystemTrayIcon* statusItem_ = nullptr;
    std::unique_ptr<QMenu> statusMenu_;
    QStringList failedShortcuts_;
    bool held_ = false;
    TrayPicture::Look trayLook_;
    QTimer debounce_;
    QTimer* updateTimer_ = nullptr;
    SingleInstance* instance_ = nullptr;
    bool editorsClosed_ = false;
    bool ready_ = false;
};

}  // namespace pictova
