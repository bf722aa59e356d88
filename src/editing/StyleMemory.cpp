/*
 * Answers what style or stamp to start with by reading the settings on each call, holding no copy
 * of its own. Changes follow one pattern: copy the stored list or map, alter the copy, and give it
 * back to the settings whole.
 */
#include "editing/StyleMemory.h"

#include "core/Settings.h"

#include <algorithm>

namespace pictova {

namespace {
constexpr int kRecentStamps = 12;
const QString kDefaultStamp = QStringLiteral("sf:checkmark.circle.fill");
}  // namespace

Style StyleMemory::remembered(Tool tool) const {
    // The iterator and the end come from separate toolStyles() calls; comparing them relies on
    // both calls reaching the same map.
    const auto stored = settings_->toolStyles().constFind(Tools::rawValue(tool));
    if (stored != settings_->toolStyles().constEnd()) return *stored;
    return defaultStyle(tool, baseLineWidth_, baseFontSize_);
}

void StyleMemory::remember(Tool tool, const Style& style) {
    QMap<QString, Style> styles = settings_->toolStyles();
    styles.insert(Tools::rawValue(tool), style);
    settings_->setToolStyles(styles);
}

QList<QuickStyle> StyleMemory::quickStyles(Tool tool) const {
    QList<QuickStyle> out;
    for (const QuickStyle& q : settings_->quickStyles())
        if (q.tool == tool) out.append(q);
    return out;
}

bool StyleMemory::saveQuickStyle(Tool tool, const Style& style) {
    QList<QuickStyle> all = settings_->quickStyles();
    // Equality counts within one tool only, so the same style can be saved for two tools.
    if (std::any_of(all.cbegin(), all.cend(), [&](const QuickStyle& q) { return q.tool == tool && q.style == style; }))
        return false;
    QuickStyle quick;
    quick.tool = tool;
    quick.style = style;
    all.append(quick);
    settings_->setQuickStyles(all);
    return true;
}

void StyleMemory::deleteQuickStyle(const QuickStyle& quick) {
    QList<QuickStyle> all = settings_->quickStyles();
    // Matches by id, so the passed style may differ from the stored one.
    all.removeIf([&](const QuickStyle& q) { return q.id == quick.id; });
    settings_->setQuickStyles(all);
}

QString StyleMemory::lastStamp() const {
    return settings_->recentStamps().isEmpty() ? kDefaultStamp : settings_->recentStamps().first();
}

void StyleMemory::rememberStamp(const QString& ref) {
    // Skipping `ref` in the old list prevents a duplicate: a, b, c with b used again becomes b, a,
    // c.
    QStringList recent{ref};
    for (const QString& s : settings_->recentStamps())
        if (s != ref) recent.append(s);
    settings_->setRecentStamps(recent.mid(0, kRecentStamps));
}

}  // namespace pictova
