/*
 * Maps each template to its raw name, its display title and the title of a document made from it.
 * fromRawValue() compares the text with rawValue() of every entry in allCases(), so a template
 * left out of that list can't be read back.
 */
#include "core/Template.h"

namespace pictova::Templates {

const std::array<Template, 5>& allCases() {
    static const std::array<Template, 5> all = {Template::sideBySide, Template::stacked,
                                                Template::grid, Template::stepGuide,
                                                Template::beforeAfter};
    return all;
}

QString rawValue(Template t) {
    // Indexed by the enum's integer value, so the order must match the declaration: Template::grid
    // is 2 and gives "grid".
    static const char* const names[] = {"sideBySide", "stacked", "grid", "stepGuide",
                                        "beforeAfter"};
    return QString::fromLatin1(names[int(t)]);
}

std::optional<Template> fromRawValue(const QString& raw) {
    for (Template t : allCases())
        if (rawValue(t) == raw) return t;
    return std::nullopt;
}

QString displayTitle(Template t) {
    switch (t) {
    case Template::sideBySide: return QStringLiteral("Side by side");
    case Template::stacked: return QStringLiteral("Stacked");
    case Template::grid: return QStringLiteral("Grid");
    case Template::stepGuide: return QStringLiteral("Step-by-step guide");
    case Template::beforeAfter: return QStringLiteral("Before / after");
    }
    return {};
}

QString documentTitle(Template t, const QString& title) {
    if (t == Template::stepGuide && !title.isEmpty()) return title;
    return displayTitle(t);
}

}  // namespace pictova::Templates
