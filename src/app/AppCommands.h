#pragma once
// The application's own commands (About, Check for Updates, Settings, Quit,
// New Capture, Open Library, the guides). One action each, made once by the
// shell, which connects each to what it does; the tray menu and the menu bar
// of every window show these same actions.

#include <QObject>

class QAction;

namespace pictova {

class AppCommands : public QObject {
    Q_OBJECT

public:
    explicit AppCommands(QObject* parent = nullptr);

    QAction* const about;
    QAction* const checkForUpdates;
    QAction* const settings;
    QAction* const quit;
    QAction* const newCapture;
    QAction* const openLibrary;
    QAction* const guides;
};

}  // namespace pictova
