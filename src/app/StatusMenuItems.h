#pragma once
// What the tray icon's menu shows in each of its rows: titles, symbols and
// the shortcut text beside them. The tray menu is built from these, and so is
// its picture in the documentation, so that the two can't drift apart.

#include "core/KeyCombo.h"

#include <QKeySequence>
#include <QList>
#include <QString>

class QAction;

namespace pictova {

class AppCommands;

namespace StatusMenuItems {

// One capture item: its object name, title, symbol and the shortcut it
// shows.
struct Capture {
    const char* name;
    QString title;
    QString symbol;
    ShortcutAction shortcut;
};

// The capture items in menu order, for a delay of `delaySeconds` and a step
// capture under way or not.
QList<Capture> captures(int delaySeconds, bool recording);

// The submenus and the library item.
QString presetsTitle();
QString presetsSymbol();
QString recentTitle();
QString recentSymbol();
QString librarySymbol();

// One of the application's own commands at the end of the menu: the shared
// action, its symbol and object name, and whether its key is shown.
struct Command {
    QAction* action;
    QString symbol;
    const char* name;
    bool showsKey;
};
QList<Command> commands(const AppCommands& commands);

// The key sequence shown beside a capture item: none for a turned-off
// shortcut, for the keys with fixed names (Return, Space, the arrows, F1 to
// F15 and so on) and for a key the layout doesn't name.
QKeySequence keyEquivalent(const KeyCombo& combo);
// A key sequence as the menu writes it ("Ctrl+Shift+A", "Super+S"); empty
// for none.
QString keyText(const QKeySequence& key);

}  // namespace StatusMenuItems

}  // namespace pictova
