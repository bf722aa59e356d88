/*
 * Converts key combinations between key presses, JSON and readable labels, and gives each shortcut
 * action its names and default combination. A label is the modifier names followed by the key
 * name, which comes from a fixed table first and from the caller's layout lookup otherwise. The
 * actions' raw names double as the keys under which combo() looks up stored combinations, falling
 * back to the defaults in the rows table.
 */
#include "core/KeyCombo.h"

#include "model/Json.h"
#include "platform/KeyTable.h"

#include <QHash>
#include <QHashFunctions>
#include <QKeyEvent>

#include <utility>

namespace pictova {

QJsonObject KeyCombo::toJson() const {
    // JSON numbers are doubles, which hold every 32-bit modifier value exactly.
    return QJsonObject{{QStringLiteral("keyCode"), double(keyCode)},
                       {QStringLiteral("modifiers"), double(modifiers)}};
}

std::optional<KeyCombo> KeyCombo::fromJson(const QJsonValue& v) {
    if (!v.isObject()) return std::nullopt;
    const QJsonObject o = v.toObject();
    auto code = json::whole(o[QLatin1String("keyCode")]);
    auto mods = json::whole(o[QLatin1String("modifiers")]);
    // The range check comes before the narrowing cast: 4294967296 would otherwise wrap to 0, a
    // combination without modifiers. A negative key code passes, since it stands for a shortcut
    // turned off.
    if (!code || !mods || *mods < 0 || *mods > qint64(UINT32_MAX)) return std::nullopt;
    return KeyCombo{*code, uint32_t(*mods)};
}

KeyCombo KeyCombo::fromEvent(const QKeyEvent& event) {
    KeyCombo k;
    // A key without a stored code gets -1, so the result counts as off even though its modifiers
    // are still filled in below.
    k.keyCode = KeyTable::keyCode(int(event.nativeScanCode())).value_or(-1);
    const Qt::KeyboardModifiers m = event.modifiers();
    if (m & Qt::ControlModifier) k.modifiers |= control;
    if (m & Qt::AltModifier) k.modifiers |= option;
    if (m & Qt::ShiftModifier) k.modifiers |= shift;
    if (m & Qt::MetaModifier) k.modifiers |= command;
    return k;
}

QString KeyCombo::modifierNames(uint32_t modifiers) {
    QString out;
    if (modifiers & control) out += QStringLiteral("Ctrl+");
    if (modifiers & option) out += QStringLiteral("Alt+");
    if (modifiers & shift) out += QStringLiteral("Shift+");
    if (modifiers & command) out += QStringLiteral("Super+");
    return out;
}

QString KeyCombo::label(const Printed& printed) const {
    if (isOff()) return QStringLiteral("None");
    // Modifiers 0x1200 with key code 36 give "Ctrl+Shift+Return".
    return modifierNames(modifiers) + keyName(keyCode, printed);
}

std::optional<QString> KeyCombo::specialName(qint64 keyCode) {
    // Built once, at the first call, and only read afterwards.
    static const QHash<qint64, QString> specials = [] {
        QHash<qint64, QString> t;
        const std::pair<int, const char*> named[] = {
            {36, "Return"},    {48, "Tab"},     {49, "Space"},       {51, "Backspace"}, {53, "Escape"},
            {117, "Delete"},   {123, "Left"},   {124, "Right"},      {125, "Down"},     {126, "Up"},
            {115, "Home"},     {119, "End"},    {116, "Page Up"},    {121, "Page Down"},
            {105, "Print"},    {107, "Scroll Lock"}, {113, "Pause"},
        };
        for (const auto& [code, name] : named) t.insert(code, QString::fromLatin1(name));
        const int fkeys[12] = {122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111};
        // The position in the array gives the number: fkeys[0], code 122, becomes F1.
        for (int i = 0; i < 12; ++i) t.insert(fkeys[i], QStringLiteral("F%1").arg(i + 1));
        const int upper[5] = {106, 64, 79, 80, 90};
        // Numbering resumes at 16, so code 106 is F16 and 90 is F20; F13 to F15 get no entry.
        for (int i = 0; i < 5; ++i) t.insert(upper[i], QStringLiteral("F%1").arg(i + 16));
        return t;
    }();
    auto it = specials.constFind(keyCode);
    if (it == specials.constEnd()) return std::nullopt;
    return *it;
}

QString KeyCombo::keyName(qint64 keyCode, const Printed& printed) {
    if (auto special = specialName(keyCode)) return *special;
    // Used both when the key has no X key code and when the layout prints nothing on it; code 200
    // would read "#200".
    const QString unknown = QLatin1Char('#') + QString::number(keyCode);
    const std::optional<int> x = KeyTable::xKeycode(keyCode);
    if (!x) return unknown;
    const QString name = printed(*x);
    return name.isEmpty() ? unknown : name.toUpper();
}

// Covers the same two fields that equality compares, so equal combinations hash alike.
size_t qHash(const KeyCombo& k, size_t seed) noexcept { return qHashMulti(seed, k.keyCode, k.modifiers); }

namespace ShortcutActions {

namespace {
struct Row {
    const char* raw;
    const char* title;
    int keyCode;
};
// Indexed by the enum's value, so rows must stay in the order of ShortcutAction. Changing a raw
// name makes combo() miss entries stored under the old one.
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

KeyCombo combo(ShortcutAction a, const QMap<QString, KeyCombo>& stored) {
    auto it = stored.constFind(rawValue(a));
    // A stored entry that is turned off is returned as it is, so the default doesn't come back.
    return it != stored.constEnd() ? *it : defaultCombo(a);
}

}  // namespace ShortcutActions

}  // namespace pictova
