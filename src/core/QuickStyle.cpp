/*
 * Writes a tool's saved style as a JSON object, reads it back, and supplies the chips that
 * Settings uses when it has no readable list. Reading is strict: unlike a preset, a style with a
 * missing part gets no default but is refused, and Settings then drops the whole stored list.
 */
#include "core/QuickStyle.h"

#include "model/Json.h"

namespace pictova {

QJsonObject QuickStyle::toJson() const {
    return QJsonObject{{QStringLiteral("id"), json::fromUuid(id)},
                       {QStringLiteral("tool"), Tools::rawValue(tool)},
                       {QStringLiteral("style"), style.toJson()}};
}

std::optional<QuickStyle> QuickStyle::fromJson(const QJsonValue& v) {
    if (!v.isObject()) return std::nullopt;
    const QJsonObject o = v.toObject();
    // The object is const, so looking up a missing key gives an undefined value and adds nothing.
    auto id = json::uuid(o[QLatin1String("id")]);
    auto toolName = json::text(o[QLatin1String("tool")]);
    auto style = Style::fromJson(o[QLatin1String("style")]);
    if (!id || !toolName || !style) return std::nullopt;
    auto tool = Tools::fromRawValue(*toolName);
    if (!tool) return std::nullopt;
    return QuickStyle{*id, *tool, *style};
}

// The ids are made once, at the first call, so each chip keeps its id for the run.
const QList<QuickStyle>& QuickStyle::defaults() {
    static const QList<QuickStyle> list = [] {
        const RGBA red = RGBA::bytes(255, 59, 48), navy = RGBA::bytes(30, 42, 68),
                   amber = RGBA::bytes(255, 194, 75), white = RGBA::bytes(255, 255, 255),
                   blue = RGBA::bytes(10, 132, 255), green = RGBA::bytes(52, 199, 89);
        // The second chip, for example, is a navy arrow of width 12 with font 32, not filled.
        auto q = [](Tool t, RGBA c, double width, double font, bool filled) {
            return QuickStyle{QUuid::createUuid(), t, Style{c, width, font, filled}};
        };
        return QList<QuickStyle>{
            q(Tool::arrow, red, 6, 32, false),    q(Tool::arrow, navy, 12, 32, false),
            q(Tool::arrow, amber, 8, 32, false),  q(Tool::arrow, white, 8, 32, false),
            q(Tool::rect, red, 6, 32, false),     q(Tool::rect, blue, 4, 32, false),
            q(Tool::rect, amber, 6, 32, true),    q(Tool::text, red, 6, 32, false),
            q(Tool::text, navy, 6, 40, false),    q(Tool::callout, navy, 6, 30, true),
            q(Tool::callout, red, 6, 30, true),   q(Tool::callout, amber, 6, 30, true),
            q(Tool::step, amber, 6, 32, false),   q(Tool::step, red, 6, 32, false),
            q(Tool::stamp, green, 6, 32, false),  q(Tool::stamp, red, 6, 32, false),
        };
    }();
    return list;
}

}  // namespace pictova
