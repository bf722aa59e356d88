// Tools, styles, quick styles and stamps of the editing model.

#include "editing/EditorModel.h"

#include "editing/Settings.h"
#include "editing/TextLines.h"

#include <algorithm>
#include <limits>

namespace pictova {

namespace {
constexpr int kRecentStamps = 12;
}  // namespace

void EditorModel::setStyleValue(const Style& style) {
    if (style_ == style) return;
    style_ = style;
    Q_EMIT styleChanged();
}

void EditorModel::setTool(Tool tool) {
    const Tool previous = tool_;
    tool_ = tool;
    if (tool != previous) {
        Q_EMIT toolChanged();
        if (!selection_) setStyleValue(rememberedStyle(tool));
    }
    if (tool == Tool::editText) textLines_->scan();
    notify();
}

Style EditorModel::rememberedStyle(Tool tool) const {
    const auto stored = settings_->toolStyles().constFind(Tools::rawValue(tool));
    if (stored != settings_->toolStyles().constEnd()) return *stored;
    return defaultStyle(tool, baseLineWidth_, baseFontSize_);
}

Tool EditorModel::styleTool() const {
    const std::optional<Annotation> mark = selected();
    if (!mark) return tool_;
    if (mark->kind == Annotation::Kind::text) return mark->filled ? Tool::callout : Tool::text;
    for (Tool t : Tools::allCases())
        if (Tools::annotationKind(t) == mark->kind) return t;
    return tool_;
}

void EditorModel::setStyle(const std::function<void(Style&)>& change) {
    Style next = style_;
    change(next);
    setStyleValue(next);

    // Remembered under the tool of the mark as it was selected, before the
    // change reaches it (a text mark made filled is remembered as text).
    QMap<QString, Style> styles = settings_->toolStyles();
    styles.insert(Tools::rawValue(styleTool()), style_);
    settings_->setToolStyles(styles);

    if (selectedIDs_.isEmpty()) return;
    checkpoint(QStringLiteral("Style"));
    for (Annotation& a : doc_.annotations) {
        if (!selectedIDs_.contains(a.id)) continue;
        a.color = style_.color;
        a.lineWidth = style_.lineWidth;
        a.fontSize = style_.fontSize;
        a.filled = style_.filled;
    }
    changed();
}

void EditorModel::applyQuickStyle(const QuickStyle& quick) {
    setStyle([&quick](Style& s) { s = quick.style; });
}

QList<QuickStyle> EditorModel::quickStyles() const {
    const Tool tool = styleTool();
    QList<QuickStyle> out;
    for (const QuickStyle& q : settings_->quickStyles())
        if (q.tool == tool) out.append(q);
    return out;
}

void EditorModel::saveQuickStyle() {
    const Tool tool = styleTool();
    QList<QuickStyle> all = settings_->quickStyles();
    if (std::any_of(all.cbegin(), all.cend(), [&](const QuickStyle& q) { return q.tool == tool && q.style == style_; }))
        return;
    QuickStyle quick;
    quick.tool = tool;
    quick.style = style_;
    all.append(quick);
    settings_->setQuickStyles(all);
    Q_EMIT quickStylesChanged();
}

void EditorModel::deleteQuickStyle(const QuickStyle& quick) {
    QList<QuickStyle> all = settings_->quickStyles();
    all.removeIf([&](const QuickStyle& q) { return q.id == quick.id; });
    settings_->setQuickStyles(all);
    Q_EMIT quickStylesChanged();
}

void EditorModel::chooseStamp(const QString& ref) {
    if (stamp_ != ref) {
        stamp_ = ref;
        Q_EMIT stampChanged();
    }
    rememberStamp(ref);

    const std::optional<Annotation> mark = selected();
    if (!mark || mark->kind != Annotation::Kind::stamp) return;
    checkpoint(QStringLiteral("Change Stamp"));
    for (Annotation& a : doc_.annotations) {
        if (a.id == mark->id) {
            a.text = ref;
            break;
        }
    }
    changed();
}

void EditorModel::rememberStamp(const QString& ref) {
    QStringList recent{ref};
    for (const QString& s : settings_->recentStamps())
        if (s != ref) recent.append(s);
    settings_->setRecentStamps(recent.mid(0, kRecentStamps));
}

int EditorModel::nextStep() const {
    int highest = 0;
    bool any = false;
    for (const Annotation& a : doc_.annotations) {
        if (a.kind != Annotation::Kind::step) continue;
        highest = any ? std::max(highest, a.number) : a.number;
        any = true;
    }
    if (!any) return 1;
    return highest < std::numeric_limits<int>::max() ? highest + 1 : highest;
}

}  // namespace pictova
