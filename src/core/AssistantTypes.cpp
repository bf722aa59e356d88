/*
 * Converts mark actions to and from their text names through one table indexed by the enum's
 * value.
 */
#include "core/AssistantTypes.h"

namespace pictova {

namespace {
// The order must follow the enum: Action::blur has the value 3 and so reads entry 3, "blur". A new
// action needs an entry here, one in allActions() and a larger size in both.
constexpr std::array<const char*, 7> actionNames = {
    "arrow", "box", "highlight", "blur", "circle", "step", "callout"};
}

const std::array<PlannedMark::Action, 7>& PlannedMark::allActions() {
    static const std::array<Action, 7> all = {Action::arrow, Action::box,    Action::highlight,
                                              Action::blur,  Action::circle, Action::step,
                                              Action::callout};
    return all;
}

QString PlannedMark::actionName(Action a) { return QString::fromLatin1(actionNames[size_t(a)]); }

// The comparison is case-sensitive, so "circle" gives Action::circle but "Circle" gives nothing.
std::optional<PlannedMark::Action> PlannedMark::actionFromName(const QString& name) {
    for (Action a : allActions())
        if (name == QLatin1String(actionNames[size_t(a)])) return a;
    return std::nullopt;
}

}  // namespace pictova
