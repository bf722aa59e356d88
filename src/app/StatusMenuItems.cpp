/*
 * Supplies the contents of the tray menu's rows as plain values and creates no menu or action
 * itself. Capture rows name a ShortcutAction, not a key, while command rows point at actions that
 * AppCommands already holds. Shortcut text is made in two steps: keyEquivalent() turns a key
 * combination into a QKeySequence, and keyText() turns such a sequence into the words to display.
 * Nothing is kept between calls, so a changed delay or recording state shows only after asking
 * again.
 */
#include "app/StatusMenuItems.h"

#include "app/AppCommands.h"
#include "platform/x11/KeyNames.h"

#include <QAction>

namespace pictova::StatusMenuItems {

// Only two titles depend on the arguments: a delay of 5 gives "Capture in 5 Seconds", and
// `recording` swaps the step row's title while its object name, symbol and shortcut stay the same.
QList<Capture> captures(int delaySeconds, bool recording) {
    return {
        {"menuCapture", QStringLiteral("Capture Area or Window"), QStringLiteral("viewfinder"), ShortcutAction::area},
        {"menuScreen", QStringLiteral("Capture Full Screen"), QStringLiteral("display"), ShortcutAction::screen},
        {"menuScrolling", QStringLiteral("Scrolling Capture"), QStringLiteral("arrow.up.and.down.text.horizontal"),
         ShortcutAction::scrolling},
        {"menuSteps", recording ? QStringLiteral("Finish Step Capture") : QStringLiteral("Step Capture"),
         QStringLiteral("list.number"), ShortcutAction::steps},
        {"menuDelayed", QStringLiteral("Capture in %1 Seconds").arg(delaySeconds), QStringLiteral("timer"),
         ShortcutAction::delayed},
        {"menuText", QStringLiteral("Grab Text"), QStringLiteral("text.viewfinder"), ShortcutAction::text},
    };
}

QString presetsTitle() { return QStringLiteral("Presets"); }
QString presetsSymbol() { return QStringLiteral("star.square.on.square"); }
QString recentTitle() { return QStringLiteral("Recent Captures"); }
QString recentSymbol() { return QStringLiteral("clock"); }
QString librarySymbol() { return QStringLiteral("photo.on.rectangle"); }

// The rows hold plain pointers to the actions and don't own them. Quit alone has no symbol and
// shows its key.
QList<Command> commands(const AppCommands& c) {
    return {
        {c.checkForUpdates, QStringLiteral("arrow.triangle.2.circlepath"), "menuUpdates", false},
        {c.settings, QStringLiteral("gearshape"), "menuSettings", false},
        {c.guides, QStringLiteral("book"), "menuGuides", false},
        {c.quit, QString(), "quit", true},
    };
}

QKeySequence keyEquivalent(const KeyCombo& combo) {
    if (combo.isOff() || KeyCombo::specialName(combo.keyCode)) return {};
    const QString name = KeyCombo::keyName(combo.keyCode, KeyNames::name);
    // This comes before any modifier is added, so a key without a usable name gives no sequence at
    // all instead of a bare "Ctrl+".
    if (name.isEmpty() || name.startsWith(QLatin1Char('#'))) return {};
    QString text;
    if (combo.modifiers & KeyCombo::control) text += QStringLiteral("Ctrl+");
    if (combo.modifiers & KeyCombo::option) text += QStringLiteral("Alt+");
    if (combo.modifiers & KeyCombo::shift) text += QStringLiteral("Shift+");
    if (combo.modifiers & KeyCombo::command) text += QStringLiteral("Meta+");
    // Control and shift with the key "a" give "Ctrl+Shift+A". PortableText matches the fixed
    // English modifier words above, whatever language the desktop uses.
    return QKeySequence(text + name.toUpper(), QKeySequence::PortableText);
}

QString keyText(const QKeySequence& key) {
    // key[0] below needs at least one key in the sequence.
    if (key.isEmpty()) return {};
    // Qt calls the Super key Meta and writes it first; the desktop writes
    // Ctrl, Alt, Shift, Super, then the key.
    const Qt::KeyboardModifiers mods = key[0].keyboardModifiers();
    QString text;
    if (mods & Qt::ControlModifier) text += QStringLiteral("Ctrl+");
    if (mods & Qt::AltModifier) text += QStringLiteral("Alt+");
    if (mods & Qt::ShiftModifier) text += QStringLiteral("Shift+");
    if (mods & Qt::MetaModifier) text += QStringLiteral("Super+");
    // The bare key is converted without its modifiers, which would otherwise appear twice.
    // Meta+Ctrl+S comes out as "Ctrl+Super+S"; only the first chord of a sequence is written.
    return text + QKeySequence(key[0].key()).toString(QKeySequence::NativeText);
}

}  // namespace pictova::StatusMenuItems
