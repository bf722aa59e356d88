#pragma once
// The open editor windows, one per capture document, keyed by its id. The
// shell makes one of these on its library, with the application's commands
// for every window's menu bar and the assistant's opener for every tool bar,
// and asks it to show documents; it owns the controllers until their windows
// close.

#include "core/AssistantServices.h"
#include "editor/bars/AIButton.h"

#include <QHash>
#include <QObject>
#include <QTimer>
#include <QUuid>

#include <memory>

namespace pictova {

class AppCommands;
class EditorModel;
class EditorWindowController;
class Library;
class Settings;

class EditorWindows : public QObject {
    Q_OBJECT

public:
    // `assistant`: what the documents' requests and descriptions go to.
    EditorWindows(Library& library, Settings& settings, AppCommands& commands, AIButton::Opener openAssistant,
                  AssistantServices assistant, QObject* parent = nullptr);
    ~EditorWindows() override;

    // Opens the library document with that id in an editor window, or brings
    // its open window to the front. Nothing when the library lacks the record
    // or its picture.
    void show(const QUuid& id);
    // Opens a window for a model made by the caller (or raises the window of
    // the same document, dropping the model) and answers its controller.
    EditorWindowController* present(std::unique_ptr<EditorModel> model);
    // The open editors by document id.
    const QHash<QUuid, EditorWindowController*>& open() const { return open_; }
    // Runs the close sequence of every open editor (for Quit) and waits until
    // their saves are on disk; true when none stays open.
    bool closeAll();

Q_SIGNALS:
    // An editor window opened or closed.
    void openChanged();

private:
    Library& library_;
    Settings& settings_;
    AppCommands& commands_;
    AIButton::Opener openAssistant_;
    AssistantServices assistant_;
    QHash<QUuid, EditorWindowController*> open_;
    QTimer trim_;
};

}  // namespace pictova
