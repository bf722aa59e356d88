#pragma once
// What the editor remembers of styles and stamps from one capture to the
// next, kept in the settings: the style last used with each tool, the quick
// styles saved for each tool, and the stamps used most recently. It never
// touches a document.

#include "core/QuickStyle.h"
#include "core/Tool.h"

#include <QList>
#include <QString>

namespace pictova {

class Settings;

class StyleMemory {
public:
    // Reads and writes `settings`, which must outlive it; the default styles
    // have the given base line width and font size (those of the picture).
    StyleMemory(Settings& settings, double baseLineWidth, double baseFontSize)
        : settings_(&settings), baseLineWidth_(baseLineWidth), baseFontSize_(baseFontSize) {}

    // The style remembered for `tool`, else its default style.
    Style remembered(Tool tool) const;
    // Remembers `style` as the one last used with `tool`.
    void remember(Tool tool, const Style& style);

    // The quick styles of `tool`, in stored order.
    QList<QuickStyle> quickStyles(Tool tool) const;
    // Saves `style` for `tool` unless an equal one is saved; whether it did.
    bool saveQuickStyle(Tool tool, const Style& style);
    void deleteQuickStyle(const QuickStyle& quick);

    // The most recent stamp, else the one a new user starts with.
    QString lastStamp() const;
    // Moves `ref` to the front of the recent stamps (at most 12).
    void rememberStamp(const QString& ref);

private:
    Settings* settings_;
    double baseLineWidth_;
    double baseFontSize_;
};

}  // namespace pictova
