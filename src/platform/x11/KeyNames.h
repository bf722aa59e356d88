#pragma once
// What the keyboard layout in force prints on a key: the character of level
// 0 (no modifiers) of the current group, or of the first Latin group when the
// current one writes another script, so that names stay readable on a
// Cyrillic or Greek layout. Follows layout and key-mapping changes on the X
// server; without a display, the system's default layout answers. Main thread.

#include <QString>

struct xkb_keymap;

namespace pictova::KeyNames {

// The character of the key with this X key code, as the layout gives it (not
// case-mapped); empty for a key that prints nothing (a dead key, a modifier)
// or an unknown code.
QString name(int xKeycode);

// The same in a given keymap whose current group is `layout`.
QString nameIn(xkb_keymap* keymap, unsigned layout, int xKeycode);

}  // namespace pictova::KeyNames
