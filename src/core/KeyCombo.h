#pragma once
// A global shortcut as a stored value, and the actions that can have one.
// Key codes are the classic virtual key codes (0 = the A key on a US layout);
// the platform layer maps them to X key codes.

#include <QJsonObject>
#include <QMap>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QKeyEvent;

namespace pictova {

struct KeyCombo {
    // What the keyboard layout in force prints on the key with an X key code
    // (not case-mapped); empty for a key that prints nothing. The layout is
    // the display's business: the program hands in KeyNames::name.
    using Printed = std::function<QString(int xKeycode)>;

    static constexpr uint32_t command = 0x100;
    static constexpr uint32_t shift = 0x200;
    static constexpr uint32_t option = 0x800;
    static constexpr uint32_t control = 0x1000;

    qint64 keyCode = -1;  // negative: turned off
    uint32_t modifiers = 0;

    bool isOff() const { return keyCode < 0; }

    // From a key press: the key's stored code (-1 for a key that has none)
    // and control, option (Alt), shift and command (Super); every other flag,
    // Caps Lock and the keypad among them, is left out.
    static KeyCombo fromEvent(const QKeyEvent& event);

    // "None" when turned off; else modifierNames(modifiers) and then
    // keyName(keyCode, printed): "Ctrl+Shift+A", "Ctrl+Alt+Return", "Super+Space".
    QString label(const Printed& printed) const;
    // The names of the set modifiers, each followed by "+", in the order
    // Ctrl (control), Alt (option), Shift, Super (command); other bits add
    // nothing.
    static QString modifierNames(uint32_t modifiers);

    // The name of one key: its fixed name for Return, Tab, Space, the
    // deleting, arrow and page keys, the function keys, Print, Scroll Lock
    // and Pause (specialName), else what the
    // keyboard layout in force prints on it (`printed`), upper-cased; "#" and
    // the code when the layout prints nothing there.
    static QString keyName(qint64 keyCode, const Printed& printed);
    static std::optional<QString> specialName(qint64 keyCode);

    QJsonObject toJson() const;
    // Both keys required; modifiers must fit in 32 unsigned bits.
    static std::optional<KeyCombo> fromJson(const QJsonValue& v);

    bool operator==(const KeyCombo&) const = default;
};
size_t qHash(const KeyCombo& k, size_t seed = 0) noexcept;

enum class ShortcutAction { area, screen, scrolling, steps, delayed, text, library };

namespace ShortcutActions {
const std::array<ShortcutAction, 7>& allCases();
QString rawValue(ShortcutAction a);
std::optional<ShortcutAction> fromRawValue(const QString& raw);  // exact match only
QString title(ShortcutAction a);
KeyCombo defaultCombo(ShortcutAction a);
// The combination in force: the stored entry for the action, a turned-off
// one included, else the default.
KeyCombo combo(ShortcutAction a, const QMap<QString, KeyCombo>& stored);
}  // namespace ShortcutActions

}  // namespace pictova
