#pragma once
// The tray icon's menu: every capture mode with its shortcut, the presets,
// the library and its five newest captures, the update check, the settings,
// the guides and Quit. It is rebuilt whenever it is about to open and
// whenever what it shows changes (the library, the settings, a shortcut
// being recorded), since a menu exported to the tray host may be shown
// without announcing it.

#include "core/KeyCombo.h"

#include <QKeySequence>
#include <QSizeF>

class QMenu;
class QSystemTrayIcon;

namespace pictova {

class AppDelegate;

namespace StatusMenu {

// Empties `menu` and fills it for `delegate`.
void fill(QMenu& menu, AppDelegate& delegate);

// Keeps `menu` filled: now, before each opening and after each change. With
// an icon, a left click on it opens the menu too.
void attach(QMenu& menu, AppDelegate& delegate, QSystemTrayIcon* icon = nullptr);

// The key sequence shown beside a capture item: none for a turned-off
// shortcut, for the keys with fixed names (Return, Space, the arrows, F1 to
// F15 and so on) and for a key the layout doesn't name.
QKeySequence keyEquivalent(const KeyCombo& combo);

// The size of a recent capture's picture: 40 high unless that makes it
// wider than 80, the aspect ratio kept.
QSizeF recentPictureSize(const QSizeF& thumbnail);

// A title from outside (a capture's name, a preset's name) as a menu shows it.
QString itemTitle(QString text);

}  // namespace StatusMenu

}  // namespace pictova
