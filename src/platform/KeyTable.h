#pragma once
// Stored key codes (the classic virtual key codes: 0 is the key that types A
// on a US layout) and X key codes (evdev codes plus 8), both ways, for every
// key a shortcut can be recorded on: letters, digits, punctuation, the
// keypad, the function keys F1 to F12 and F16 to F20, Print Screen, Scroll
// Lock and Pause (stored as F13 to F15), and the editing and navigation keys.
// Modifier and lock keys have no entry.

#include <optional>

namespace pictova::KeyTable {

// The X key code of a stored key code; nothing for a code without a key.
std::optional<int> xKeycode(long long keyCode);

// A second X key that stands for the same stored code (Print Screen comes as
// SysRq from most boards, as Print from some); nothing for most codes.
std::optional<int> alternateXKeycode(long long keyCode);

// The stored key code of an X key code (an alternate key included); nothing
// for a key without a code.
std::optional<int> keyCode(int xKeycode);

}  // namespace pictova::KeyTable
