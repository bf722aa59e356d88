#pragma once
// A global shortcut as a stored value, and the actions that can have one.
// Key codes are the classic virtual key codes (0 = the A key on a US layout);
// the platform layer maps them to X key codes.

#include <QJsonObject>

#include <array>
#include <cstdint>
#include <optional>

namespace pictova {

struct KeyCombo {
    static constexpr uint32_t command = 0x100;
    static constexpr uint32_t shift = 0x200;
    static constexpr uint32_t option = 0x800;
    static constexpr uint32_t control = 0x1000;

    qint64 keyCode = -1;  // negative: turned off
    uint32_t modifiers = 0;

    bool isOff() const { return keyCode < 0; }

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
}  // namespace ShortcutActions

}  // namespace pictova
