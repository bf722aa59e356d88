#include "editing/KeyCombo.h"

#include "model/Json.h"

#include <QHashFunctions>

namespace pictova {

QJsonObject KeyCombo::toJson() const {
    return QJsonObject{{QStringLiteral("keyCode"), double(keyCode)},
                       {QStringLiteral("modifiers"), double(modifiers)}};
}

std::optional<KeyCombo> KeyCombo::fromJson(const QJsonValue& v) {
    if (!v.isObject()) return std::nullopt;
    const QJsonObject o = v.toObject();
    auto code = json::whole(o[QLatin1String("keyCode")]);
    auto mods = json::whole(o[QLatin1String("modifiers")]);
    if (!code || !mods || *mods < 0 || *mods > qint64(UINT32_MAX)) return std::nullopt;
    return KeyCombo{*code, uint32_t(*mods)};
}

size_t qHash(const KeyCombo& k, size_t seed) noexcept { return qHashMulti(seed, k.keyCode, k.modifiers); }

namespace ShortcutActions {

namespace {
struct Row {
    const char* raw;
    const char* title;
    int keyCode;
};
const std::array<Row, 7> rows = {{
    {"area", "Capture area or window", 0},
    {"screen", "Capture full screen", 3},
    {"scrolling", "Scrolling capture", 1},
    {"steps", "Step Capture (start / finish)", 15},
    {"delayed", "Delayed capture", 2},
    {"text", "Grab text", 17},
    {"library", "Open library", 37},
}};
}  // namespace

const std::array<ShortcutAction, 7>& allCases() {
    static const std::array<ShortcutAction, 7> all = {
        ShortcutAction::area,    ShortcutAction::screen, ShortcutAction::scrolling,
        ShortcutAction::steps,   ShortcutAction::delayed, ShortcutAction::text,
        ShortcutAction::library};
    return all;
}

QString rawValue(ShortcutAction a) { return QString::fromLatin1(rows[size_t(a)].raw); }

std::optional<ShortcutAction> fromRawValue(const QString& raw) {
    for (ShortcutAction a : allCases())
        if (rawValue(a) == raw) return a;
    return std::nullopt;
}

QString title(ShortcutAction a) { return QString::fromLatin1(rows[size_t(a)].title); }

KeyCombo defaultCombo(ShortcutAction a) {
    return KeyCombo{rows[size_t(a)].keyCode, KeyCombo::control | KeyCombo::shift};
}

}  // namespace ShortcutActions

}  // namespace pictova
