/*
 * Puts the running application together from the session, the editors, the capture delegate and
 * the library and settings windows. The constructor fills in the update check and guides services
 * when the caller left them out, hands everything to the delegate, then connects editor requests
 * to openEditor() and editor changes to the delegate's updateDockIcon(). The library and settings
 * windows are built on first request and shown again after that. Destruction takes the windows
 * first and the delegate after them.
 */
#include "shell/Shell.h"

#include "app/AppCommands.h"
#include "app/SettingsWindow.h"
#include "app/TextFieldPaste.h"
#include "assistant/AIEngine.h"
#include "assistant/AIPanel.h"
#include "assistant/Assistant.h"
#include "core/Library.h"
#include "core/Settings.h"
#include "editor/EditorWindows.h"
#include "library/LibraryWindowController.h"
#include "platform/Opener.h"
#include "platform/widgets/GlobalKeys.h"
#include "platform/widgets/HUD.h"
#include "platform/widgets/ScreenPermission.h"
#include "platform/x11/TrayColors.h"
#include "shell/HotKeys.h"
#include "shell/Product.h"
#include "shell/SystemDesktop.h"
#include "shell/UpdateChecker.h"

#include <QAction>
#include <QSystemTrayIcon>

namespace pictova {

namespace {

class SystemTray final : public AppDelegate::Tray {
public:
    bool available() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
    std::optional<QColor> ink() const override { return TrayColors::foreground(); }
};

}  // namespace

// The desktop, screen access, tray and hot keys of the session the
// application runs in.
class Shell::SystemSession {
public:
    explicit SystemSession(Library& library) : desktop(library) {}

    // The desktop and tray are members, so this object must outlive the session built on them;
    // screen access and the hot key backend come from elsewhere.
    AppDelegate::Session session() { return {desktop, ScreenPermission::system(), tray, GlobalKeys::session()}; }

    SystemDesktop desktop;
    SystemTray tray;
};

Shell::Shell(AppDelegate::Runs runs, Library& library, Settings& settings, AppDelegate::Services services,
             QObject* parent)
    : Shell(std::move(runs), library, settings, std::make_unique<SystemSession>(library), std::nullopt,
            std::move(services), parent) {}

Shell::Shell(AppDelegate::Runs runs, Library& library, Settings& settings, AppDelegate::Session session,
             AppDelegate::Services services, QObject* parent)
    : Shell(std::move(runs), library, settings, nullptr, session, std::move(services), parent) {}

// The two constructors above end here, with either own or given set. own_ must be declared before
// session_ in the class, since session_ may be built from it and members are initialised in
// declaration order.
Shell::Shell(AppDelegate::Runs runs, Library& library, Settings& settings, std::unique_ptr<SystemSession> own,
             std::optional<AppDelegate::Session> given, AppDelegate::Services services, QObject* parent)
    : QObject(parent),
      own_(std::move(own)),
      session_(given ? *given : own_->session()),
      library_(library),
      settings_(settings),
      commands_(new AppCommands(this)),
      editors_(new EditorWindows(library_, settings_, *commands_,
                                 [](EditorModel& model, QWidget* anchor) { AIPanel::open(model, anchor); },
                                 Assistant::services(AIEngine::shared()), this)) {
    // The application's faces are registered by the delegate once the tray
    // icon shows (the headless runs have them from the start).

    // Every text field, in whatever window or dialog, pastes without
    // waiting on the program that holds the clipboard.
    TextFieldPaste::install();
    // Set whatever the caller passed, unlike the two services below, which are filled in just when
    // empty.
    services.assistant = Assistant::services(AIEngine::shared());

    if (!services.checkForUpdates)
        services.checkForUpdates = [&settings = settings_](bool userInitiated) {
            UpdateChecker::Environment environment;
            // Holds the settings by reference, so they must outlive a check that records its time
            // later.
            environment.recordCheck = [&settings](double time) { settings.setLastUpdateCheck(time); };
            UpdateChecker::check(userInitiated, std::move(environment));
        };
    if (!services.openGuides) {
        services.openGuides = [this] {
            Opener::open(Product::guides(), this, [] {
                HUD::show(Opener::failureMessage(QStringLiteral("the guides")),
                          QStringLiteral("exclamationmark.triangle.fill"), 3);
            });
        };
    }

    // Made once the services are complete, because they are moved into it here, and before the
    // connections that need it.
    delegate_ = new AppDelegate(std::move(runs), library_, settings_, session_, std::move(services), *this, *commands_,
                                this);
    connect(editors_, &EditorWindows::openChanged, delegate_, &AppDelegate::updateDockIcon);
    connect(delegate_, &AppDelegate::editorRequested, this, &Shell::openEditor);
    // Passing this as the context drops the connection with the shell, so a library that lives
    // longer doesn't reach a desktop that is gone.
    connect(&library_, &Library::saveFailed, this, [desktop = &session_.desktop] {
        desktop->message(QStringLiteral("Couldn't save the capture"), QStringLiteral("exclamationmark.triangle.fill"), 1.4);
    });
    // A settings file that can't be used has been left alone: say so once
    // the application runs.
    if (const QString problem = settings_.problem(); !problem.isEmpty())
        QMetaObject::invokeMethod(
            this, [desktop = &session_.desktop, problem] { desktop->message(problem, QStringLiteral("exclamationmark.triangle.fill"), 4); },
            Qt::QueuedConnection);
}

// Children left to the QObject base would be deleted after own_ and the other members are gone, so
// they are deleted here instead.
Shell::~Shell() {
    // Windows go before the delegate whose services they may still call, and
    // the delegate before the session it was given.
    delete settingsWindow_.data();
    delete libraryWindow_.data();
    delete editors_;
    // Cleared because editorsOpen() and closeAllEditors() test it, and the delegate deleted next
    // was given this shell and may call them.
    editors_ = nullptr;
    delete delegate_;
}

void Shell::openEditor(const QUuid& id) { editors_->show(id); }

bool Shell::editorsOpen() const { return editors_ && !editors_->open().isEmpty(); }

bool Shell::libraryVisible() const { return libraryWindow_ && libraryWindow_->windowVisible(); }

void Shell::closeAllEditors() {
    if (editors_) editors_->closeAll();
}

void Shell::showLibrary() {
    // The connections are made inside this branch so that a second call doesn't add them again and
    // handle each editor request twice.
    if (!libraryWindow_) {
        libraryWindow_ = new LibraryWindowController(library_, settings_.store(), *commands_, this);
        connect(libraryWindow_, &LibraryWindowController::editorRequested, this, &Shell::openEditor);
        connect(libraryWindow_, &LibraryWindowController::visibilityChanged, delegate_, &AppDelegate::updateDockIcon);
    }
    libraryWindow_->showWindow();
}

void Shell::showSettings() {
    if (!settingsWindow_) {
        SettingsServices services;
        services.settings = &settings_;
        services.libraryFolder = library_.folder();
        services.modelStatus = [] { return AIEngine::shared().status(); };
        // The window is handed the delegate itself, so it has to go before the delegate does, as
        // the destructor arranges.
        services.hotKeys = delegate_;
        services.screenAccess = &delegate_->screenAccess();
        settingsWindow_ = new SettingsWindowController(std::move(services), this);
    }
    settingsWindow_->show();
}

}  // namespace pictova
