#include "shell/Shell.h"

#include "app/AppCommands.h"
#include "app/SettingsWindow.h"
#include "app/TextFieldPaste.h"
#include "assistant/AIEngine.h"
#include "assistant/AIPanel.h"
#include "assistant/Assistant.h"
#include "editing/Library.h"
#include "editing/Settings.h"
#include "editor/EditorWindows.h"
#include "library/LibraryWindowController.h"
#include "platform/Opener.h"
#include "platform/widgets/HUD.h"
#include "shell/HotKeys.h"
#include "shell/Product.h"
#include "shell/SystemDesktop.h"
#include "shell/UpdateChecker.h"

#include <QAction>

namespace pictova {

Shell::Shell(AppDelegate::Runs runs, AppDelegate::Services services, QObject* parent)
    : QObject(parent),
      library_(services.library ? *services.library : Library::shared()),
      settings_(services.settings ? *services.settings : Settings::shared()),
      commands_(new AppCommands(this)),
      editors_(new EditorWindows(library_, settings_, *commands_,
                                 [](EditorModel& model, QWidget* anchor) { AIPanel::open(model, anchor); },
                                 Assistant::services(AIEngine::shared()), this)),
      desktop_(new SystemDesktop(library_, this)) {
    // The application's faces are registered by the delegate once the tray
    // icon shows (the headless runs have them from the start).

    // Every text field, in whatever window or dialog, pastes without
    // waiting on the program that holds the clipboard.
    TextFieldPaste::install();
    services.assistant = Assistant::services(AIEngine::shared());

    services.library = &library_;
    services.settings = &settings_;
    if (!services.checkForUpdates) services.checkForUpdates = [](bool userInitiated) { UpdateChecker::check(userInitiated); };
    if (!services.openGuides) {
        services.openGuides = [this] {
            Opener::open(Product::guides(), this, [] {
                HUD::show(Opener::failureMessage(QStringLiteral("the guides")),
                          QStringLiteral("exclamationmark.triangle.fill"), 3);
            });
        };
    }

    delegate_ = new AppDelegate(std::move(runs), std::move(services), *this, *desktop_, *commands_, this);
    connect(editors_, &EditorWindows::openChanged, delegate_, &AppDelegate::updateDockIcon);
    connect(delegate_, &AppDelegate::editorRequested, this, &Shell::openEditor);
    connect(desktop_, &SystemDesktop::editorRequested, this, &Shell::openEditor);
    connect(&library_, &Library::saveFailed, desktop_, [desktop = desktop_] {
        desktop->message(QStringLiteral("Couldn't save the capture"), QStringLiteral("exclamationmark.triangle.fill"), 1.4);
    });
    // A settings file that can't be used has been left alone: say so once
    // the application runs.
    if (const QString problem = settings_.problem(); !problem.isEmpty())
        QMetaObject::invokeMethod(
            desktop_, [desktop = desktop_, problem] { desktop->message(problem, QStringLiteral("exclamationmark.triangle.fill"), 4); },
            Qt::QueuedConnection);
}

Shell::~Shell() {
    // Windows go before the delegate whose services they may still call.
    delete settingsWindow_.data();
    delete libraryWindow_.data();
    delete editors_;
    editors_ = nullptr;
}

void Shell::openEditor(const QUuid& id) { editors_->show(id); }

bool Shell::editorsOpen() const { return editors_ && !editors_->open().isEmpty(); }

bool Shell::libraryVisible() const { return libraryWindow_ && libraryWindow_->windowVisible(); }

void Shell::closeAllEditors() {
    if (editors_) editors_->closeAll();
}

void Shell::showLibrary() {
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
        services.hotKeys = delegate_;
        services.screenAccess = &delegate_->screenAccess();
        settingsWindow_ = new SettingsWindowController(std::move(services), this);
    }
    settingsWindow_->show();
}

}  // namespace pictova
