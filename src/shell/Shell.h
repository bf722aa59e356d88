#pragma once
// The application as one object: the shell builds every part of a normal
// launch and hands each what it needs: the application's commands, the
// editor windows, the library and settings windows (made when first shown),
// the desktop the capture road shows its results on, and the delegate with
// its capturer, hot keys, tray and update check. It owns them all and shows
// the windows the delegate asks for. The entry point makes one on the run's
// library and settings and runs the event loop; tests make one on a
// temporary library and settings, and mostly on fakes of the session.

#include "app/SettingsWindow.h"
#include "library/LibraryWindowController.h"
#include "shell/AppDelegate.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

namespace pictova {

class AppCommands;
class EditorWindows;
class Library;
class Settings;

class Shell : public QObject, private AppDelegate::Windows {
    Q_OBJECT

public:
    // On the session's own desktop, screen access, tray and hot keys.
    // `services`: what the delegate takes, as far as the caller gives it
    // (tests give an instance path of their own, say); the shell adds the
    // rest. `library` and `settings` outlive the shell.
    Shell(AppDelegate::Runs runs, Library& library, Settings& settings, AppDelegate::Services services = {},
          QObject* parent = nullptr);
    // The same on the session given, which outlives the shell.
    Shell(AppDelegate::Runs runs, Library& library, Settings& settings, AppDelegate::Session session,
          AppDelegate::Services services = {}, QObject* parent = nullptr);
    ~Shell() override;

    AppDelegate& delegate() const { return *delegate_; }
    AppCommands& commands() const { return *commands_; }
    EditorWindows& editors() const { return *editors_; }
    // The library window, made the first time it is shown; null until then.
    LibraryWindowController* libraryWindow() const { return libraryWindow_; }
    SettingsWindowController* settingsWindow() const { return settingsWindow_; }

    void showLibrary() override;
    void showSettings() override;
    void openEditor(const QUuid& id);

private:
    class SystemSession;
    Shell(AppDelegate::Runs runs, Library& library, Settings& settings, std::unique_ptr<SystemSession> own,
          std::optional<AppDelegate::Session> given, AppDelegate::Services services, QObject* parent);

    bool editorsOpen() const override;
    bool libraryVisible() const override;
    void closeAllEditors() override;

    // The session's own desktop, tray and hot keys, when none was given.
    std::unique_ptr<SystemSession> own_;
    AppDelegate::Session session_;
    Library& library_;
    Settings& settings_;
    AppCommands* commands_;
    EditorWindows* editors_;
    AppDelegate* delegate_;
    QPointer<LibraryWindowController> libraryWindow_;
    QPointer<SettingsWindowController> settingsWindow_;
};

}  // namespace pictova
