#pragma once
// The application as one object: the shell builds every part of a normal
// launch and hands each what it needs: the application's commands, the
// editor windows, the library and settings windows (made when first shown),
// and the delegate with its capturer, hot keys, tray and update check. It
// owns them all. The entry point makes one and runs the event loop; tests
// make one on a temporary library and settings.

#include "app/SettingsWindow.h"
#include "library/LibraryWindowController.h"
#include "shell/AppDelegate.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace pictova {

class AppCommands;
class EditorWindows;
class Library;
class Settings;

class Shell : public QObject {
    Q_OBJECT

public:
    // `services`: what the delegate takes, as far as the caller gives it
    // (tests give a library, settings, hot keys and an instance path of
    // their own); the shell adds the rest.
    explicit Shell(AppDelegate::Runs runs, AppDelegate::Services services = {}, QObject* parent = nullptr);
    ~Shell() override;

    AppDelegate& delegate() const { return *delegate_; }
    AppCommands& commands() const { return *commands_; }
    EditorWindows& editors() const { return *editors_; }
    // The library window, made the first time it is shown; null until then.
    LibraryWindowController* libraryWindow() const { return libraryWindow_; }
    SettingsWindowController* settingsWindow() const { return settingsWindow_; }

    void showLibrary();
    void showSettings();
    void openEditor(const QUuid& id);

private:
    Library& library_;
    Settings& settings_;
    AppCommands* commands_;
    EditorWindows* editors_;
    AppDelegate* delegate_;
    QPointer<LibraryWindowController> libraryWindow_;
    QPointer<SettingsWindowController> settingsWindow_;
};

}  // namespace pictova
