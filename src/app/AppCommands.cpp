/*
 * Builds each action through one helper, as a child of the AppCommands object, so that Qt deletes
 * the actions along with it.
 */
#include "app/AppCommands.h"

#include <QAction>
#include <QKeySequence>

namespace pictova {

namespace {
QAction* command(QObject* owner, const char* name, const QString& title, const QString& key = {}) {
    auto* action = new QAction(title, owner);
    action->setObjectName(QLatin1String(name));
    // Without a key the action gets no shortcut at all, as for About.
    if (!key.isEmpty()) action->setShortcut(QKeySequence(key));
    return action;
}
}  // namespace

// The members are const pointers, so they can be set only in this list; by then the QObject base
// exists and can take children.
AppCommands::AppCommands(QObject* parent)
    : QObject(parent),
      about(command(this, "about", QStringLiteral("About Pictova"))),
      checkForUpdates(command(this, "checkForUpdates", QStringLiteral("Check for Updates\u2026"))),
      settings(command(this, "settings", QStringLiteral("Settings\u2026"), QStringLiteral("Ctrl+,"))),
      quit(command(this, "quit", QStringLiteral("Quit Pictova"), QStringLiteral("Ctrl+Q"))),
      newCapture(command(this, "newCapture", QStringLiteral("New Capture"), QStringLiteral("Ctrl+N"))),
      openLibrary(command(this, "openLibrary", QStringLiteral("Open Library"), QStringLiteral("Ctrl+Shift+L"))),
      guides(command(this, "guides", QStringLiteral("Pictova Guides"), QStringLiteral("Ctrl+?"))) {}

}  // namespace pictova
