/*
 * Converts key combinations between key events, stored JSON and readable labels, and supplies the
 * combination for each shortcut action. An event's scan code is translated to a key code, and that
 * code with its modifier bits is what gets compared, hashed and saved. Labels take the key's name
 * from a fixed table first, then from the platform's key names. For an action, the stored
 * combination is looked up by its raw name, and the table of defaults answers when there is none.
 */
#include "editing/KeyCombo.h"

#include "editing/Settings.h"
#include "model/Json.h"
#include "platform/KeyNames.h"
#include "platform/KeyTable.h"

#include <QHash>
#include <QHashFunctions>
#include <QKeyEvent>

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
    // The range is checked before the cast to 32 bits, which would otherwise wrap: 4294967296
    // would become 0, a combination without modifiers.
    if (!code || !mods || *mods < 0 || *mods > qint64(UINT32_MAX)) return std::nullopt;
    return KeyCombo{*code, uint32_t(*mods)};
}

KeyCombo KeyCombo::fromEvent(const QKeyEvent& event) {
    KeyCombo k;
    // A scan code the table doesn't know gives -1, while the modifiers are still recorded.
    k.keyCode = KeyTable::keyCode(int(event.nativeScanCode())).value_or(-1);
    const Qt::KeyboardModifiers m = event.modifiers();
    if (m & Qt::ControlModifier) k.modifiers |= control;
    if (m & Qt::AltModifier) k.modifiers |= option;
    if (m & Qt::ShiftModifier) k.modifiers |= shift;
    if (m & Qt::MetaModifier) k.modifiers |= command;
    return k;
}

QString KeyCombo::label() const {
    if (isOff()) return QStringLiteral("None");
    QString out;
    // Symbols are added in a fixed order, control, option, shift, command, whatever order the keys
    // were pressed in.
    if (modifiers & control) out += QChar(0x2303);
    if (modifiers & option) out += QChar(0x2325);
    if (modifiers & shift) out += QChar(0x21E7);
    if (modifiers & command) out += QChar(0x2318);
    return out + keyName(keyCode);
}

std::optional<QString> KeyCombo::specialName(qint64 keyCode) {
    // Built at the first call and kept, since labels may be asked for often.
    static const QHash<qint64, QString> specials = [] {
        QHash<qint64, QString> t;
        const auto glyph = [](char16_t c) { return QString(QChar(c)); };
        t.insert(36, glyph(0x21A9));
        t.insert(48, glyph(0x21E5));
        t.insert(49, QStringLiteral("Space"));
        t.insert(51, glyph(0x232B));
        t.insert(53, glyph(0x238B));
        t.insert(117, glyph(0x2326));
        t.insert(123, glyph(0x2190));
        t.insert(124, glyph(0x2192));
        t.insert(125, glyph(0x2193));
        t.insert(126, glyph(0x2191));
        t.insert(115, glyph(0x2196));
        t.insert(119, glyph(0x2198));
        t.insert(116, glyph(0x21DE));
        t.insert(121, glyph(0x21DF));
        // The position gives the number: 122 comes first and is F1, 113 comes last and is F15.
        const int fkeys[15] = {122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111, 105, 107, 113};
        for (int i = 0; i < 15; ++i) t.insert(fkeys[i], QStringLiteral("F%1").arg(i + 1));
        return t;
    }();
    auto it = specials.constFind(keyCode);
    if (it == specials.constEnd()) return std::nullopt;
    return *it;
}

// Fixed names win over the platform's. A key with no X keycode or no printed name is shown by
// number, so code 200 without one reads "#200".
QString KeyCombo::keyName(qint64 keyCode) {
    if (auto special = specialName(keyCode)) return *special;
    const QString unknown = QLatin1Char('#') + QString::number(keyCode);
    const std::optional<int> x = KeyTable::xKeycode(keyCode);
    if (!x) return unknown;
    const QString printed = KeyNames::name(*x);
    return printed.isEmpty() ? unknown : printed.toUpper();
}

// Covers both fields, so equal combinations hash alike for the same seed.
size_t qHash(const KeyCombo& k, size_t seed) noexcept { return qHashMulti(seed, k.keyCode, k.modifiers); }

namespace ShortcutActions {

namespace {
struct Row {
    const char* raw;
    const char* title;
    int keyCode;
};
// Indexed by the numeric value of ShortcutAction, without a bounds check: the rows must stay in
// the enum's order, or actions take each other's names and defaults. The first column is also the
// key under which a combination is stored, so changing it orphans saved shortcuts.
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

// fromRawValue() searches this list, so an action left out of it could not be read back from its
// raw name.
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
    // Each default is control and shift with the row's key, so the library gets key code 37 with
    // those two.
    return KeyCombo{rows[size_t(a)].keyCode, KeyCombo::control | KeyCombo::shift};
}

// A stored entry wins whatever it holds, even a combination that is off; only a missing entry
// brings the default back.
KeyCombo combo(ShortcutAction a, const QMap<QString, KeyCombo>& stored) {
    auto it = stored.constFind(rawValue(a));
    return it != stored.constEnd() ? *it : defaultCombo(a);
}

KeyCombo combo(ShortcutAction a) { return combo(a, Settings::shared().shortcuts()); }

}  // namespace ShortcutActions

}  // namespace pictova
