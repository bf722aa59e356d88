/*
 * Turns a saved way of capturing into the options of a capture, into a line of text for people,
 * and into JSON and back. Reading starts from a preset holding its default values and overwrites
 * the members that are present, each through lenient(). One unreadable member rejects the whole
 * preset, and Settings then falls back to defaults() for its whole list. The keys written by
 * toJson() and read by fromJson() must stay the same, or a stored value silently turns into its
 * default.
 */
#include "core/Preset.h"

#include "model/Json.h"

#include <QFileInfo>

namespace pictova {

CaptureOptions Preset::options() const {
    CaptureOptions o;
    o.openEditor = openEditor;
    o.copy = copy;
    o.border = border;
    o.shadow = shadow;
    o.redact = redact;
    if (!saveFolder.isEmpty()) {
        QString path = saveFolder;
        // The slash marks the last part as a folder when a name is resolved against the URL:
        // "a.png" against "/x/shots/" gives "/x/shots/a.png", but against "/x/shots" it gives
        // "/x/a.png".
        if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
        o.saveFolder = QUrl::fromLocalFile(path);
    }
    o.saveFormat = saveFormat;
    o.preset = name;
    return o;
}

// The default preset "Menu (5 s delay)" gives "Area or window · 5 s delay · editor · copy".
QString Preset::summary() const {
    QStringList parts;
    switch (mode) {
    case CaptureMode::allInOne: parts << QStringLiteral("Area or window"); break;
    case CaptureMode::screen: parts << QStringLiteral("Full screen"); break;
    case CaptureMode::scrolling: parts << QStringLiteral("Scrolling"); break;
    case CaptureMode::grabText: parts << QStringLiteral("Grab text"); break;
    }
    if (delay >= 1) parts << QStringLiteral("%1 s delay").arg(delay);
    // Grabbing text lists none of these choices, even where they are set.
    if (mode != CaptureMode::grabText) {
        if (openEditor) parts << QStringLiteral("editor");
        if (copy) parts << QStringLiteral("copy");
        if (border) parts << QStringLiteral("border");
        if (shadow) parts << QStringLiteral("shadow");
        if (redact) parts << QStringLiteral("redact");
        if (!saveFolder.isEmpty()) {
            // fileName() is empty for a path that ends in a slash, so "/x/Shots/" is cut to
            // "/x/Shots" to show "Shots".
            QString path = saveFolder;
            while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
            parts << QStringLiteral("save to ") + QFileInfo(path).fileName();
        }
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

QJsonObject Preset::toJson() const {
    return QJsonObject{
        {QStringLiteral("id"), json::fromUuid(id)},
        {QStringLiteral("name"), name},
        {QStringLiteral("mode"), CaptureModes::rawValue(mode)},
        {QStringLiteral("delay"), delay},
        {QStringLiteral("openEditor"), openEditor},
        {QStringLiteral("copy"), copy},
        {QStringLiteral("border"), border},
        {QStringLiteral("shadow"), shadow},
        {QStringLiteral("redact"), redact},
        {QStringLiteral("key"), key},
        {QStringLiteral("saveFolder"), saveFolder},
        {QStringLiteral("saveFormat"), saveFormat},
    };
}

namespace {

// Reads an optional member: absent or null keeps the default.
template <typename T, typename F>
bool lenient(const QJsonObject& o, const char* key, F parse, T& out) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return true;
    auto parsed = parse(v);
    // False means present but unreadable; out then keeps the value it had.
    if (!parsed) return false;
    out = T(*parsed);
    return true;
}

std::optional<int> smallWhole(const QJsonValue& v) {
    auto w = json::whole(v);
    // Checked before the cast, which would turn a number beyond the range of int into a different
    // one.
    if (!w || *w < INT_MIN || *w > INT_MAX) return std::nullopt;
    return int(*w);
}

std::optional<CaptureMode> modeFromJson(const QJsonValue& v) {
    auto t = json::text(v);
    if (!t) return std::nullopt;
    return CaptureModes::fromRawValue(*t);
}

}  // namespace

std::optional<Preset> Preset::fromJson(const QJsonValue& v) {
    if (!v.isObject()) return std::nullopt;
    const QJsonObject o = v.toObject();
    // A record without an id keeps the random one made here, and so gets another at each reading.
    Preset p;
    if (!lenient(o, "id", json::uuid, p.id) || !lenient(o, "name", json::text, p.name) ||
        !lenient(o, "mode", modeFromJson, p.mode) || !lenient(o, "delay", smallWhole, p.delay) ||
        !lenient(o, "openEditor", json::flag, p.openEditor) || !lenient(o, "copy", json::flag, p.copy) ||
        !lenient(o, "border", json::flag, p.border) || !lenient(o, "shadow", json::flag, p.shadow) ||
        !lenient(o, "redact", json::flag, p.redact) || !lenient(o, "key", smallWhole, p.key) ||
        !lenient(o, "saveFolder", json::text, p.saveFolder) ||
        !lenient(o, "saveFormat", json::text, p.saveFormat))
        return std::nullopt;
    return p;
}

// Built at the first call and then shared, so the random ids stay the same during a run but differ
// in the next.
const QList<Preset>& Preset::defaults() {
    static const QList<Preset> list = [] {
        // Border, redact and the save folder are not parameters and keep the defaults of Preset.
        auto make = [](const char* name, CaptureMode mode, int delay, bool editor, bool copy,
                       bool shadow, int key) {
            Preset p;
            p.name = QString::fromUtf8(name);
            p.mode = mode;
            p.delay = delay;
            p.openEditor = editor;
            p.copy = copy;
            p.shadow = shadow;
            p.key = key;
            return p;
        };
        return QList<Preset>{
            make("Window for docs", CaptureMode::allInOne, 0, false, true, true, 1),
            make("Full page", CaptureMode::scrolling, 0, true, false, false, 2),
            make("Menu (5 s delay)", CaptureMode::allInOne, 5, true, true, false, 3),
        };
    }();
    return list;
}

const std::array<int, 9>& Preset::digitKeyCodes() {
    // The index is the digit less one: digit 5 is codes[4], which is 23. The codes do not rise
    // evenly with the digits, so they cannot be calculated from them.
    static const std::array<int, 9> codes = {18, 19, 20, 21, 23, 22, 26, 28, 25};
    return codes;
}

}  // namespace pictova
