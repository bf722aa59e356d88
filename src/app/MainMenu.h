#pragma once
// The menu bar of every editor and library window: Pictova, File, Edit,
// Window and Help. The application's commands are the shell's own actions; the
// document and editing commands go through Commands to the window's focused
// text field, its canvas or the window; Undo and Redo to the editors' undo
// group when there is one. An item is enabled exactly when something takes
// its command now; states are brought up to date when a menu opens and
// before a key that may be a shortcut is matched against the shortcuts.
// Nothing here waits on another program: Paste knows the clipboard's
// content from ClipboardOffer, and the window's text fields paste through
// TextFieldPaste.

#include "app/Commands.h"

#include <QMenuBar>
#include <QPointer>

#include <functional>
#include <optional>

namespace pictova {

class AppCommands;

class MainMenu : public QMenuBar {
    Q_OBJECT

public:
    MainMenu(QWidget* window, AppCommands& commands);
    ~MainMenu() override;

    // Gives `window` its menu bar (as a QMainWindow's menu bar, else at the
    // top of its layout) and answers it.
    static MainMenu* install(QWidget* window, AppCommands& commands);

    // The item with this title (as made, without a step's name) in the menu
    // with this title; null when none.
    QAction* item(const QString& menu, const QString& title) const;
    // Enables each item by what it would do now, and names the step that
    // Undo and Redo would take.
    void refresh();
    // "Undo" with the step "Add Arrow": "Undo Add Arrow"; the title alone
    // without a step. An "&" of the step shows as it stands.
    static QString stepTitle(const QString& title, const QString& step);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Item;
    QMenu* addMenuWith(const QString& title, const QList<Item>& items);

    QPointer<QWidget> window_;
    QList<std::pair<QAction*, std::function<bool()>>> validators_;
    QList<std::pair<QAction*, Command>> named_;
};

}  // namespace pictova
