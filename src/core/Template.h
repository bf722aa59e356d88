#pragma once
// The layouts that compose several captures into one picture. The step
// guide maker asks for the step guide; the library window offers them all.

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <array>
#include <functional>
#include <optional>

namespace pictova {

enum class Template { sideBySide, stacked, grid, stepGuide, beforeAfter };

namespace Templates {
// In declaration order, which is also the order of the picker's cards.
const std::array<Template, 5>& allCases();
QString rawValue(Template t);
std::optional<Template> fromRawValue(const QString& raw);  // exact match only
// "Side by side", "Stacked", "Grid", "Step-by-step guide", "Before / after".
QString displayTitle(Template t);
// The title of the document a template makes: the display title, except that
// the step guide takes the given title when it is not empty.
QString documentTitle(Template t, const QString& title);
}  // namespace Templates

// Builds a template document in the library from the captures with these ids,
// in order; gives the new document's id, or nothing when none could be made.
// The captions are used by the step guide only and may be shorter than ids.
// Tests hand one of these to code that builds templates, in place of the
// template builder.
using TemplateBuild = std::function<std::optional<QUuid>(
    Template layout, const QList<QUuid>& ids, const QString& title,
    const std::optional<QStringList>& captions)>;

}  // namespace pictova
