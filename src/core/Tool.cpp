/*
 * Describes the editor's tools with one constant table, indexed directly by a tool's enum value,
 * so its rows must stand in the order of the Tool enumerators. Lookups the other way, from a raw
 * value or from a mark, walk the tools in that same order and return the first match. The rest
 * converts a Style to and from JSON, copies it onto a mark and picks the style a tool starts with.
 */
#include "core/Tool.h"

#include "model/Json.h"

namespace pictova {

namespace {

struct ToolInfo {
    const char* raw;
    const char* name;
    const char* key;
    const char* symbol;
    // Empty for tools that have no mark kind, such as select and crop.
    std::optional<Annotation::Kind> kind;
};

using K = Annotation::Kind;

// Row i belongs to the enumerator with value i: Tool::rect is 3 and finds the "rect" row. A new
// tool needs its row at the matching position, and the 21 raised here and in allCases().
const std::array<ToolInfo, 21>& table() {
    static const std::array<ToolInfo, 21> rows = {{
        {"select", "Select", "v", "cursorarrow", std::nullopt},
        {"arrow", "Arrow", "a", "arrow.up.right", K::arrow},
        {"line", "Line", "l", "line.diagonal", K::line},
        {"rect", "Rectangle", "r", "rectangle", K::rect},
        {"ellipse", "Ellipse", "o", "circle", K::ellipse},
        {"highlight", "Highlighter", "h", "highlighter", K::highlight},
        {"pen", "Pen", "p", "pencil.tip", K::pen},
        {"text", "Text", "t", "textformat", K::text},
        {"callout", "Callout", "c", "text.bubble", K::text},
        {"step", "Step", "s", "1.circle", K::step},
        {"stamp", "Stamp", "e", "face.smiling", K::stamp},
        {"blur", "Blur", "b", "square.grid.3x3.fill", K::blur},
        {"spotlight", "Spotlight", "g", "light.max", K::spotlight},
        {"magnify", "Magnify", "m", "plus.magnifyingglass", K::magnify},
        {"crop", "Crop", "k", "crop", std::nullopt},
        {"cutout", "Cut Out", "x", "scissors", std::nullopt},
        {"eyedropper", "Eyedropper", "i", "eyedropper", std::nullopt},
        {"fill", "Fill", "f", "drop.fill", K::fill},
        {"eraser", "Eraser", "u", "eraser", K::erase},
        {"movePixels", "Move Pixels", "j", "arrow.up.and.down.and.arrow.left.and.right", std::nullopt},
        {"editText", "Edit Text in Picture", "y", "character.cursor.ibeam", std::nullopt},
    }};
    return rows;
}

}  // namespace

namespace Tools {

const std::array<Tool, 21>& allCases() {
    static const std::array<Tool, 21> all = [] {
        std::array<Tool, 21> a{};
        // Holds only while the enumerators count up from 0 without gaps.
        for (size_t i = 0; i < a.size(); ++i) a[i] = Tool(i);
        return a;
    }();
    return all;
}

QString rawValue(Tool t) { return QString::fromLatin1(table()[size_t(t)].raw); }

std::optional<Tool> fromRawValue(const QString& raw) {
    for (Tool t : allCases())
        if (rawValue(t) == raw) return t;
    return std::nullopt;
}

QString name(Tool t) { return QString::fromLatin1(table()[size_t(t)].name); }
QString key(Tool t) { return QString::fromLatin1(table()[size_t(t)].key); }
QString symbol(Tool t) { return QString::fromLatin1(table()[size_t(t)].symbol); }
std::optional<Annotation::Kind> annotationKind(Tool t) { return table()[size_t(t)].kind; }

// Text and callout share one kind, so the loop alone would answer Tool::text for both; the filled
// flag has to decide first.
std::optional<Tool> forMark(const Annotation& mark) {
    if (mark.kind == Annotation::Kind::text) return mark.filled ? Tool::callout : Tool::text;
    // A tool without a kind compares unequal to any mark, so select or crop is never returned.
    for (Tool t : allCases())
        if (annotationKind(t) == mark.kind) return t;
    return std::nullopt;
}

}  // namespace Tools

QJsonObject Style::toJson() const {
    return QJsonObject{{QStringLiteral("color"), json::fromColor(color)},
                       {QStringLiteral("lineWidth"), lineWidth},
                       {QStringLiteral("fontSize"), fontSize},
                       {QStringLiteral("filled"), filled}};
}

std::optional<Style> Style::fromJson(const QJsonValue& v) {
    if (!v.isObject()) return std::nullopt;
    const QJsonObject o = v.toObject();
    auto color = json::color(o[QLatin1String("color")]);
    auto lineWidth = json::real(o[QLatin1String("lineWidth")]);
    auto fontSize = json::real(o[QLatin1String("fontSize")]);
    auto filled = json::flag(o[QLatin1String("filled")]);
    if (!color || !lineWidth || !fontSize || !filled) return std::nullopt;
    // The values follow the member order of Style; the two doubles side by side could be swapped
    // without a compile error.
    return Style{*color, *lineWidth, *fontSize, *filled};
}

// The filled flag is copied too, so on a text mark it also decides whether forMark() reports a
// callout.
void Style::applyTo(Annotation& mark) const {
    mark.color = color;
    mark.lineWidth = lineWidth;
    mark.fontSize = fontSize;
    mark.filled = filled;
}

// Tools without a case stay red and open. Callout has to start filled, because forMark()
// recognises it by that flag.
Style defaultStyle(Tool tool, double baseLineWidth, double baseFontSize) {
    Style s{RGBA::bytes(255, 59, 48), baseLineWidth, baseFontSize, false};
    switch (tool) {
    case Tool::highlight: s.color = RGBA::bytes(255, 204, 0); break;
    case Tool::callout:
        s.color = RGBA::bytes(30, 42, 68);
        s.filled = true;
        break;
    case Tool::step: s.color = RGBA::bytes(255, 194, 75); break;
    case Tool::stamp: s.color = RGBA::bytes(52, 199, 89); break;
    case Tool::magnify: s.color = RGBA::bytes(255, 255, 255); break;
    default: break;
    }
    return s;
}

}  // namespace pictova
