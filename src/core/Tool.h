#pragma once
// The editor's tools and the style of the next mark.

#include "model/CaptureDoc.h"

#include <QJsonObject>

#include <array>
#include <optional>

namespace pictova {

enum class Tool {
    select, arrow, line, rect, ellipse, highlight, pen, text, callout, step, stamp,
    blur, spotlight, magnify, crop, cutout, eyedropper, fill, eraser, movePixels, editText
};

namespace Tools {
const std::array<Tool, 21>& allCases();
QString rawValue(Tool t);
std::optional<Tool> fromRawValue(const QString& raw);  // exact match only
QString name(Tool t);
QString key(Tool t);
QString symbol(Tool t);
std::optional<Annotation::Kind> annotationKind(Tool t);
// The tool that draws marks like `mark` (a filled text mark is a callout, an
// open one text); nothing for a kind that no tool draws.
std::optional<Tool> forMark(const Annotation& mark);
}  // namespace Tools

struct Style {
    RGBA color;
    double lineWidth = 6;
    double fontSize = 32;
    bool filled = false;

    QJsonObject toJson() const;
    // All four keys are required; nothing when one is missing or mistyped.
    static std::optional<Style> fromJson(const QJsonValue& v);

    // The style `mark` is drawn with; `mark` drawn with this style instead.
    static Style of(const Annotation& mark) { return Style{mark.color, mark.lineWidth, mark.fontSize, mark.filled}; }
    void applyTo(Annotation& mark) const;

    bool operator==(const Style&) const = default;
};

// A tool's style before the user changed it, for the given base sizes.
Style defaultStyle(Tool tool, double baseLineWidth, double baseFontSize);

}  // namespace pictova
