// Tools, styles, quick styles and stamps of the editing model.

#include "editing/EditorModel.h"

#include "editing/TextLines.h"
#include "model/MarkList.h"

namespace pictova {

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
        // A selected mark keeps its own style on display; without one, the style last remembered
        // for the new tool returns.
        if (!selection_.primary()) setStyleValue(rememberedStyle(tool));
    }
    // Outside the check above, so choosing the same tool again also asks for a scan.
    if (tool == Tool::editText) textLines_->scan();
    notify();
}

// The tool that styles are filed under: that of the selected mark, or the current tool when there
// is no such mark or its kind maps to no tool.
Tool EditorModel::styleTool() const {
    const std::optional<Annotation> mark = selected();
    return mark ? Tools::forMark(*mark).value_or(tool_) : tool_;
}

void EditorModel::setStyle(const std::function<void(Style&)>& change) {
    // Changed on a copy, so that setStyleValue() can still compare with the old style and announce
    // a real difference.
    Style next = style_;
    change(next);
    setStyleValue(next);

    // Remembered under the tool of the mark as it was selected, before the
    // change reaches it (a text mark made filled is remembered as text).
    styles_.remember(styleTool(), style_);

    // With nothing selected the style is only remembered for later marks, and no undo step is
    // made.
    if (selection_.ids().isEmpty()) return;
    checkpoint(QStringLiteral("Style"));
    for (Annotation& a : doc_.annotations)
        if (selection_.ids().contains(a.id)) style_.applyTo(a);
    changed();
}

void EditorModel::applyQuickStyle(const QuickStyle& quick) {
    setStyle([&quick](Style& s) { s = quick.style; });
}

void EditorModel::saveQuickStyle() {
    if (styles_.saveQuickStyle(styleTool(), style_)) Q_EMIT quickStylesChanged();
}

void EditorModel::deleteQuickStyle(const QuickStyle& quick) {
    styles_.deleteQuickStyle(quick);
    Q_EMIT quickStylesChanged();
}

void EditorModel::chooseStamp(const QString& ref) {
    if (stamp_ != ref) {
        stamp_ = ref;
        Q_EMIT stampChanged();
    }
    rememberStamp(ref);

    const std::optional<Annotation> mark = selected();
    // Without a selected stamp mark, the choice only sets the current stamp and makes no undo
    // step.
    if (!mark || mark->kind != Annotation::Kind::stamp) return;
    checkpoint(QStringLiteral("Change Stamp"));
    doc_.annotations = MarkList::withTexts(doc_.annotations, {{mark->id, ref}});
    changed();
}

}  // namespace pictova
