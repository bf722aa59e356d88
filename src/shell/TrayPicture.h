#pragma once
// The tray icon's picture: four corner brackets around a four-pointed star,
// drawn on an 18-unit grid in an ink that reads on the panel it sits on.

#include <QColor>
#include <QIcon>

#include <optional>

class QPalette;

namespace pictova::TrayPicture {

struct Look {
    QColor ink;
    std::optional<QColor> outline;  // a rim of contrast around every stroke
    bool operator==(const Look&) const = default;
};

// The tray's advertised foreground colour when it has one (the tray then
// knows its panel and no rim is needed); else the palette's text colour with
// a rim of the opposite lightness, so the icon shows on light and dark panels
// alike whatever colour they are.
Look lookFor(const std::optional<QColor>& advertised, const QPalette& palette);

// The picture at the sizes trays ask for.
QIcon icon(const Look& look);

}  // namespace pictova::TrayPicture
